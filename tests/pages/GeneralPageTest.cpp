/*
 * Drives the General tab of the property sheet through its widgets against the simulated board and
 * checks the exact wire requests, the messages shown, the boxes' text and the resolutions stored
 * in `app`. The `GeneralPageTest` fixture opens the sheet for a model variant and clears the
 * records, so each test sees only the traffic of its own clicks. Resolutions are typed in
 * micro-units and stored scaled by 1e-6, so the box "100" is the stored 0.0001. A parameterised
 * suite drops one bus answer at a chosen step of the ADEN and PW2 actions. Two further suites
 * build the sheet with no board at all.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <string>

#include "CQVPropPage_General.h"
#include "SheetFixture.h"
#include "WireText.h"

namespace {

using namespace wire;

// Every box is set to "50" before each resolution case, so only the box under test holds a bad
// value.
constexpr std::initializer_list<const char*> kResolutionBoxes = {
    "vccResolution", "mon1Resolution", "mon2Resolution", "mon3Resolution", "mon4Resolution"};

class GeneralPageTest : public SheetFixture {
  protected:
    // Clearing after `Open` drops the opening traffic and messages, so later checks of
    // `RequestsText` see only the test's own actions.
    void OpenAt(int variant) {
        Open(variant);
        ClearRecords();
    }
    QWidget* Page() { return &sheet->General(); }
    QLineEdit* Box(const char* name) { return Find<QLineEdit>(Page(), name); }
    QCheckBox* Aden() { return Find<QCheckBox>(Page(), "aden"); }
    void Click(const char* name) { Find<QPushButton>(Page(), name)->click(); }
    // Order matches `kResolutionBoxes`, so a refused entry can be checked by comparing the whole
    // vector before and after.
    std::vector<double> Weights() const {
        return {app.VccResolution, app.Mon1Resolution, app.Mon2Resolution, app.Mon3Resolution,
                app.Mon4Resolution};
    }
    // Writes the bytes one by one upward from 60h, the twelve-byte block that the page reads for
    // its converter values.
    void PokeConverters(std::vector<uint8_t> bytes) {
        for (size_t i = 0; i < bytes.size(); ++i) hw.sim.PokeLower(0x60 + i, bytes[i]);
    }
};

TEST_F(GeneralPageTest, OpeningInitialisesSelectsTheSettingsTableAndReads) {
    // Variant 0 selects table 1 and variant 3 selects table 3 before 89h is read. The expected
    // sequence then reads twelve bytes from 60h after a second pair of C2 requests.
    for (auto [variant, table] : {std::pair{0, 1}, std::pair{3, 3}}) {
        hw.sim.ClearTraffic();
        Open(variant);
        EXPECT_EQ(hw.sim.LineLevel(0xF9), std::optional<uint8_t>(0));
        EXPECT_EQ(hw.sim.RequestsText(), "F9 00, C2 00, C2 00, " + Write(0x7F, {uint8_t(table)}) +
                                             ", " + Read(0x89) + ", C2 00, C2 00, " +
                                             Read(0x60, 12))
            << variant;
        EXPECT_TRUE(ui.messages.isEmpty());
    }
    // These checks run after the last opening, so they show what variant 3 left in `app` and on
    // the page.
    EXPECT_EQ(app.AuxDeviceAddress, 0xA0);
    EXPECT_EQ(app.SoftwareSlaveAddress, 0xA2);
    EXPECT_EQ(Box("auxAddress")->text(), "A0");
    EXPECT_EQ(Box("mainAddress")->text(), "A2");
    EXPECT_EQ(Find<QLabel>(Page(), "version")->text(), "V2.0");
    EXPECT_EQ(Box("vccResolution")->text(), "100");
    // The Mon4 box shows its resolution with four decimals, while Vcc shows a plain integer.
    EXPECT_EQ(Box("mon4Resolution")->text(), "38.1475");
}

TEST_F(GeneralPageTest, EachVisitRereadsAdenAndDropsUnreadResolutions) {
    OpenAt(0);
    // Setting bit 5 of the table 1 byte at 89h while the tab is away shows that the ADEN box is
    // read again on each return, not kept from before.
    hw.sim.PokeTable(1, 0x89, 0x20);
    // The typed "5" is never read with the Read button. Leaving and coming back restores the
    // stored 100, and `app` keeps 0.0001.
    Type(Box("vccResolution"), "5");
    ChooseTab("2-wire");
    ASSERT_EQ(ChooseTab("General"), "General");
    EXPECT_TRUE(Aden()->isChecked());
    EXPECT_EQ(Box("vccResolution")->text(), "100");
    EXPECT_EQ(app.VccResolution, 0.0001);
}

struct ResolutionCase {
    const char* box;
    const char* text;
    QString message;  // empty: accepted
};

TEST_F(GeneralPageTest, ResolutionsAreCheckedBeforeAnyTraffic) {
    OpenAt(0);
    // The edges shown are that 0 and 999 pass, 999.5 and negatives are refused with the box's own
    // name, and text that does not parse, including a leading space, gets the generic number
    // message.
    const ResolutionCase cases[] = {
        {"vccResolution", "0", ""},
        {"mon4Resolution", "999", ""},
        {"mon2Resolution", "-1", "Invalid Mon2 resolution."},
        {"vccResolution", "999.5", "Invalid Vcc resolution."},
        {"mon3Resolution", " 12x", "Please enter a number."},
    };
    for (const auto& c : cases) {
        for (const char* name : kResolutionBoxes) Type(Box(name), "50");
        Type(Box(c.box), c.text);
        // The snapshot is taken before `ClearRecords` and the click, so a refused entry must leave
        // all five weights untouched, not only the bad one.
        const std::vector<double> before = Weights();
        ClearRecords();
        Click("read");
        if (c.message.isEmpty()) {
            EXPECT_TRUE(ui.messages.isEmpty()) << c.text;
            EXPECT_EQ(Box(c.box)->text(), c.text);
            // An accepted case sends only the presence check and the twelve-byte read from 60h,
            // and the box keeps the text exactly as typed.
            EXPECT_EQ(hw.sim.RequestsText(), kPresent + (", " + Read(0x60, 12)));
        } else {
            EXPECT_EQ(ui.messages, QStringList{c.message}) << c.text;
            EXPECT_EQ(hw.sim.RequestsText(), "") << c.text;
            EXPECT_EQ(Weights(), before) << c.text;
        }
    }
    // After the loop, the last accepted entry of each box remains: Vcc went back to "50" in the
    // following cases, and Mon4 kept 999 because no later case typed into it.
    EXPECT_EQ(app.VccResolution, 50e-6);
    EXPECT_DOUBLE_EQ(app.Mon4Resolution, 999e-6);
}

// The numeric keypad of a desktop whose language writes a decimal comma types a comma (the
// de_DE and fr_FR runs). Elsewhere a comma groups thousands: "1,000" is refused as any text
// that is not a number, never taken as 1.
TEST_F(GeneralPageTest, ACommaIsReadAsThePointOnlyWhereTheDesktopWritesOne) {
    OpenAt(0);
    // On a point-decimal desktop the test only checks the refusal and returns early, so the comma
    // branch below runs only under a comma locale.
    if (QLocale::system().decimalPoint() != ",") {
        ClearRecords();
        Type(Box("mon1Resolution"), "1,000");
        Click("read");
        EXPECT_EQ(ui.messages, QStringList{"Please enter a number."});
        EXPECT_EQ(Box("mon1Resolution")->text(), "1,000");
        EXPECT_EQ(hw.sim.RequestsText(), "");
        return;
    }
    Type(Box("mon1Resolution"), "38,1475");
    Type(Box("vccResolution"), "0,5");
    Click("read");
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
    // An accepted comma entry is rewritten with a point, so the box always shows the point form
    // after a read.
    EXPECT_EQ(Box("mon1Resolution")->text(), "38.1475");
    EXPECT_EQ(Box("vccResolution")->text(), "0.5");
    EXPECT_DOUBLE_EQ(app.Mon1Resolution, 38.1475e-6);
    EXPECT_DOUBLE_EQ(app.VccResolution, 0.5e-6);
    // A second comma and a point used as a thousands separator are refused even where the comma is
    // the decimal mark.
    for (const char* refused : {"1,2,3", "1.000,5"}) {
        ClearRecords();
        Type(Box("mon2Resolution"), refused);
        Click("read");
        EXPECT_EQ(ui.messages, QStringList{"Please enter a number."}) << refused;
        EXPECT_EQ(Box("mon2Resolution")->text(), refused);
        EXPECT_EQ(hw.sim.RequestsText(), "") << refused;
    }
}

TEST_F(GeneralPageTest, ReadShowsRawMaskedWordsAndConvertedValues) {
    OpenAt(0);  // MON3 and MON4 are hidden on QV7A and still read
    // Pairs of bytes form words: 198Fh is shown as 1980 and 123Fh as 1238, so low bits are cleared
    // before display. 1980h / 256 gives the 25.5 temperature. The word 8000h is 32768, which times
    // the Vcc resolution 100e-6 gives 3.2768 and times Mon1's 38.1475e-6 gives 1.25001728.
    PokeConverters({0x19, 0x8F, 0x80, 0x07, 0x80, 0x00, 0x80, 0x00, 0x12, 0x3F, 0x00, 0x00});
    // A zero resolution turns any raw Mon2 word into a value of 0.
    Type(Box("mon2Resolution"), "0");
    Click("read");
    EXPECT_TRUE(ui.messages.isEmpty());
    const std::pair<const char*, const char*> shown[] = {
        {"temperatureRaw", "1980"}, {"temperature", "25.5"}, {"vccRaw", "8000"},
        {"vccValue", "3.2768"},     {"mon1Raw", "8000"},     {"mon1Value", "1.25001728"},
        {"mon2Value", "0"},         {"mon3Raw", "1238"},
    };
    for (auto [name, text] : shown) EXPECT_EQ(Box(name)->text(), text) << name;
}

TEST_F(GeneralPageTest, FailedConverterReadIsReported) {
    OpenAt(0);
    // With the chip absent, the converter read fails and exactly one message is raised.
    hw.sim.SetChipPresent(false);
    Click("read");
    EXPECT_EQ(ui.messages, QStringList{"Communication Error.  Unable to read from the device."});
}

TEST_F(GeneralPageTest, PweIsWrittenMsbFirstAndNormalised) {
    OpenAt(3);
    // Mixed-case one- and two-digit hex must be accepted, sent as bytes 01 0A 0B FF in a single
    // write at 7Bh, and written back to the boxes as two upper-case digits.
    const char* texts[] = {"1", "a", "0b", "Ff"};
    for (int i = 0; i < 4; ++i) Type(Box(("pwe" + std::to_string(i + 1)).c_str()), texts[i]);
    Click("pweWrite");
    EXPECT_EQ(hw.sim.RequestsText(), kPresent + (", " + Write(0x7B, {0x01, 0x0A, 0x0B, 0xFF})));
    const char* shown[] = {"01", "0A", "0B", "FF"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Box(("pwe" + std::to_string(i + 1)).c_str())->text(), shown[i]);
        EXPECT_EQ(hw.sim.PeekLower(0x7B + i), uint8_t(std::stoi(shown[i], nullptr, 16)));
    }
    // This write is not followed by a pause, unlike the PW2 and ADEN writes.
    EXPECT_TRUE(ui.pauses.empty());
}

TEST_F(GeneralPageTest, BadPasswordBoxesAreRefusedBeforeAnyTraffic) {
    OpenAt(5);
    // Refused entries are an empty box, three digits, a non-hex letter and a negative. Each
    // message names the group the box belongs to.
    const std::tuple<const char*, const char*, QString> cases[] = {
        {"pwe2", "", "Invalid PWE input."},
        {"pwe4", "123", "Invalid PWE input."},
        {"pw13", "g", "Invalid PW1 input."},
        {"pw21", "-1", "Invalid PW2 input."},
    };
    for (const auto& [box, text, message] : cases) {
        for (const char* prefix : {"pwe", "pw1", "pw2"})
            for (int i = 1; i <= 4; ++i) Type(Box((prefix + std::to_string(i)).c_str()), "00");
        Type(Box(box), text);
        ClearRecords();
        // The button name is the box name without its last digit plus "Write", so "pw13" clicks
        // "pw1Write".
        Click((std::string(box, strlen(box) - 1) + "Write").c_str());
        EXPECT_EQ(ui.messages, QStringList{message}) << box;
        EXPECT_EQ(hw.sim.RequestsText(), "") << box;
        EXPECT_EQ(Box(box)->text(), text);
    }
}

TEST_F(GeneralPageTest, Pw2IsWrittenInTable3AndTheSelectionRestoredAfterThePause) {
    OpenAt(0);
    // The table select is 02h beforehand. The action must read it, switch to table 3, write the
    // four bytes at B4h, pause, and then write 02h back.
    hw.sim.PokeLower(0x7F, 0x02);
    const char* texts[] = {"1", "2", "a", "bc"};
    for (int i = 0; i < 4; ++i) Type(Box(("pw2" + std::to_string(i + 1)).c_str()), texts[i]);
    Click("pw2Write");
    const std::string beforePause = std::string(kPresent) + ", " + Read(0x7F) + ", " +
                                    Write(0x7F, {0x03}) + ", " +
                                    Write(0xB4, {0x01, 0x02, 0x0A, 0xBC});
    EXPECT_EQ(hw.sim.RequestsText(), beforePause + ", " + Write(0x7F, {0x02}));
    ASSERT_EQ(ui.pauses.size(), 1u);
    EXPECT_EQ(ui.pauses[0].milliseconds, 20);
    // Counting requests: one for the presence check, seven for reading 7Fh, five for selecting
    // table 3 and eight for the four-byte password write. The pause therefore falls after the
    // password write and before the selection is restored.
    EXPECT_EQ(ui.pauses[0].requestsBefore, 1u + 7 + 5 + 8);
    EXPECT_EQ(hw.sim.PeekTable(3, 0xB7), 0xBC);
    EXPECT_EQ(hw.sim.PeekLower(0x7F), 0x02);
    // Box "pw21" was typed as "1" and is shown normalised to "01" after the write.
    EXPECT_EQ(Box("pw21")->text(), "01");
    EXPECT_TRUE(ui.messages.isEmpty());
}

struct AdenCase {
    bool writeProtected;
    uint8_t stored;  // the Configuration byte before the write
    bool checked;    // the user's choice
    uint8_t after;   // the Configuration byte afterwards
};

TEST_F(GeneralPageTest, AdenWriteKeepsTheOtherBitsAndShowsWhatWasReadBack) {
    OpenAt(0);
    // The cases are: set bit 5 on 05h to give 25h; clear it on FFh to give DFh; and a
    // write-protected byte that stays 05h.
    const AdenCase cases[] = {
        {false, 0x05, true, 0x25},
        {false, 0xFF, false, 0xDF},
        {true, 0x05, true, 0x05},
    };
    for (const auto& c : cases) {
        hw.sim.SetWriteProtected(1, 0x89, c.writeProtected);
        hw.sim.PokeTable(1, 0x89, c.stored);
        Aden()->setChecked(c.checked);
        ClearRecords();
        Click("adenWrite");
        // Only bit 5 (20h) changes. The other seven bits come from the byte read just before the
        // write.
        const uint8_t written = c.checked ? c.stored | 0x20 : c.stored & 0xDF;
        EXPECT_EQ(hw.sim.RequestsText(), std::string(kPresent) + ", " + Write(0x7F, {0x01}) + ", " +
                                             Read(0x89) + ", " + Write(0x89, {written}) + ", " +
                                             Read(0x89));
        ASSERT_EQ(ui.pauses.size(), 1u);
        // One for the presence check, five for selecting table 1, seven for reading 89h and five
        // for writing it. The single pause therefore comes before the read-back.
        EXPECT_EQ(ui.pauses[0].requestsBefore, 1u + 5 + 7 + 5);
        EXPECT_EQ(hw.sim.PeekTable(1, 0x89), c.after);
        // The box follows the byte read back, not the user's choice, so the protected case ends
        // unchecked even though the box was checked.
        EXPECT_EQ(Aden()->isChecked(), (c.after & 0x20) != 0);
        EXPECT_TRUE(ui.messages.isEmpty());
    }
}

// One answer dropped at a chosen step of an action (`after` answers still arrive first). A byte
// whose read failed is never written back; a selection that was read is always put back.
struct DroppedAnswerCase {
    // Used both as the instantiated test's name suffix and in failure output.
    const char* name;
    const char* button;
    // The number of answers delivered before the dropped one, counted from the presence check. For
    // example, 1 + 5 + 5 lets the table select through and drops the sixth answer of the
    // seven-request read of 89h.
    int after;
    std::string requests;
    QString message;
    size_t pauses;
    bool checked;      // the ADEN box afterwards
    uint8_t password;  // table 3 at B4h afterwards (the chip takes bytes whose answer is lost)
    uint8_t selected;  // 7Fh afterwards
};

// Variant 3 keeps its settings in table 3, so the ADEN actions begin by selecting it.
const std::string kSelectSettings = Write(0x7F, {0x03});  // QV7B
// The PW2 action first reads the current selection so that it can write it back later.
const std::string kPasswordTable = Read(0x7F) + ", " + Write(0x7F, {0x03});
const QString kAdenWriteError = "Communication error while writing ADEN bit.";

const DroppedAnswerCase kDroppedAnswerCases[] = {
    {"AdenByteNotRead", "adenWrite", 1 + 5 + 5,
     kSelectSettings + ", " + Read(0x89) + ", " + Read(0x89), kAdenWriteError, 0, false, 0x00,
     0x03},
    {"SettingsTableNotSelected", "adenWrite", 1 + 3,
     kSelectSettings + ", " + Read(0x89) + ", " + Read(0x89), kAdenWriteError, 0, false, 0x00,
     0x03},
    {"AdenByteLost", "adenRead", 1 + 5 + 5, kSelectSettings + ", " + Read(0x89),
     "Communication error while reading ADEN bit.", 0, false, 0x00, 0x03},
    {"TableSelectNotRead", "pw2Write", 1 + 5, Read(0x7F), "Communication Error.", 0, true, 0x00,
     0x02},
    {"Table3NotSelected", "pw2Write", 1 + 7 + 3, kPasswordTable + ", " + Write(0x7F, {0x02}),
     "Communication Error.", 0, true, 0x00, 0x02},
    {"PasswordNotAcknowledged", "pw2Write", 1 + 7 + 5 + 4,
     kPasswordTable + ", " + Write(0xB4, {0x11, 0x22, 0x33, 0x44}) + ", " + Write(0x7F, {0x02}),
     "Communication Error.", 1, true, 0x11, 0x02},
};

class GeneralDroppedAnswerTest : public GeneralPageTest,
                                 public ::testing::WithParamInterface<DroppedAnswerCase> {};

TEST_P(GeneralDroppedAnswerTest, NothingIsWrittenFromAReadThatFailed) {
    const DroppedAnswerCase& c = GetParam();
    // Table 3 holds both the settings byte at 89h and the passwords at B4h, so one table shows
    // whether either was overwritten.
    OpenAt(3);  // settings in table 3, the passwords' table too
    hw.sim.PokeTable(3, 0x89, 0x05);
    hw.sim.PokeTable(3, 0xB4, 0x00);
    hw.sim.PokeLower(0x7F, 0x02);
    // A snapshot of table 2 at B4h, checked afterwards so that a password write that lands in the
    // wrong table would show.
    const uint8_t userTable = hw.sim.PeekTable(2, 0xB4);
    const char* password[] = {"11", "22", "33", "44"};
    for (int i = 0; i < 4; ++i) Type(Box(("pw2" + std::to_string(i + 1)).c_str()), password[i]);
    // With the box checked and 89h holding 05h, a successful write would set bit 5. The byte
    // staying 05h therefore shows that no write took effect.
    Aden()->setChecked(true);
    ClearRecords();
    hw.sim.DropAnswers(1, c.after);
    Click(c.button);
    EXPECT_EQ(hw.sim.RequestsText(), std::string(kPresent) + ", " + c.requests);
    EXPECT_EQ(ui.messages, QStringList{c.message});
    EXPECT_EQ(ui.pauses.size(), c.pauses);
    // The ADEN box ends unchecked in every ADEN case, even though it was checked before the click.
    EXPECT_EQ(Aden()->isChecked(), c.checked);
    EXPECT_EQ(hw.sim.PeekTable(3, 0x89), 0x05);  // the seven other bits are intact
    EXPECT_EQ(hw.sim.PeekTable(3, 0xB4), c.password);
    EXPECT_EQ(hw.sim.PeekTable(2, 0xB4), userTable);  // never into the user's table
    EXPECT_EQ(hw.sim.PeekLower(0x7F), c.selected);
}

INSTANTIATE_TEST_SUITE_P(Cases, GeneralDroppedAnswerTest, ::testing::ValuesIn(kDroppedAnswerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GeneralPageTest, AdenReadShowsBit5OfTheConfigurationByte) {
    OpenAt(3);
    // DFh has every bit set except bit 5, so only that bit decides the box.
    hw.sim.PokeTable(3, 0x89, 0xDF);
    Aden()->setChecked(true);
    Click("adenRead");
    EXPECT_FALSE(Aden()->isChecked());
    EXPECT_EQ(hw.sim.RequestsText(),
              std::string(kPresent) + ", " + Write(0x7F, {0x03}) + ", " + Read(0x89));
}

TEST_F(GeneralPageTest, WithoutBoardOnlyTheAdenButtonsSaySo) {
    OpenAt(3);
    // With this status answer, the page treats the board as absent.
    hw.sim.SetStatusAnswer(std::vector<uint8_t>{0x0A, 0x00, 0xD2});
    for (const char* name : {"pwe1", "pwe2", "pwe3", "pwe4"}) Type(Box(name), "a");
    Type(Box("vccResolution"), "7");
    Click("pweWrite");
    Click("read");
    Click("adenRead");
    Click("adenWrite");
    // Only the two ADEN buttons report the missing board. The PWE write and the converter read end
    // without a message.
    EXPECT_EQ(ui.messages, (QStringList{"EV board not found.", "EV board not found."}));
    // The PWE boxes are not normalised when nothing is sent, so "a" stays as typed.
    EXPECT_EQ(Box("pwe1")->text(), "a");
    // The resolution is still validated and stored before the board is checked, so the typed 7
    // reaches `app` as 7e-6.
    EXPECT_EQ(app.VccResolution, 7e-6);
}

struct Presentation {
    int variant;
    bool mon3, mon4, external, passwords;
    QString pwePreset;
};

TEST_F(GeneralPageTest, EachModelShowsItsOwnControls) {
    // Only variant 3 presets the PWE boxes to "FF". The other variants leave them empty.
    const Presentation cases[] = {
        {0, false, false, false, false, ""}, {1, false, false, true, false, ""},
        {2, true, false, false, false, ""},  {3, true, false, false, true, "FF"},
        {5, true, true, false, true, ""},
    };
    for (const auto& c : cases) {
        Open(c.variant);
        auto shown = [this](const char* name) {
            // `isVisibleTo` the page itself checks the model's own hiding regardless of whether
            // the sheet is shown.
            return Find<QWidget>(Page(), name)->isVisibleTo(Page());
        };
        EXPECT_EQ(shown("mon3Value"), c.mon3) << c.variant;
        EXPECT_EQ(shown("mon3Resolution"), c.mon3) << c.variant;
        EXPECT_EQ(shown("mon4Raw"), c.mon4) << c.variant;
        EXPECT_EQ(shown("externalLabel"), c.external) << c.variant;
        for (const char* name : {"passwordEntry", "programPasswords", "adenPasswordNote", "pw24"})
            EXPECT_EQ(shown(name), c.passwords) << c.variant << name;
        // The ADEN write button stays visible on every model.
        EXPECT_TRUE(shown("adenWrite"));
        EXPECT_EQ(Box("pwe1")->text(), c.pwePreset);
        EXPECT_EQ(Box("pwe4")->text(), c.pwePreset);
    }
}

// A run without any board: every port of the map is missing.
class GeneralPageEmulationTest : public ::testing::Test {
  protected:
    CQVApp app;
    RecordingUi ui;
    // An empty `PortMap` means no port is tried, so the sheet must fall back to emulation as soon
    // as it is shown.
    EvalBoard board{PortMap{}};
};

TEST_F(GeneralPageEmulationTest, OpeningTellsTheUserAboutEmulation) {
    CQVPropertySheet sheet(PageContext{app, board, ui});
    sheet.show();
    EXPECT_EQ(ui.messages,
              QStringList{"No Eval board found. Running emulation. Restart to retry."});
    // Even in emulation, the software slave address still starts at A2h.
    EXPECT_EQ(app.SoftwareSlaveAddress, 0xA2);
}

// A port that cannot be opened, and one named (QV7X_PORTS) that does not exist, are named with
// their causes under the emulation message.
TEST(GeneralPageStartUp, APortThatCannotBeOpenedIsToldWithTheEmulationMessage) {
    CQVApp app;
    RecordingUi ui;
    PortMap map;
    // COM1 is a path that does not exist, and COM2 exists but is not a serial device. Each appears
    // on its own line under the message with its cause.
    map.devices[0] = "/dev/qv7x-no-such-port";
    map.devices[1] = "/dev/null";  // there, but no serial device
    EvalBoard board(map);
    CQVPropertySheet sheet(PageContext{app, board, ui});
    sheet.show();
    EXPECT_EQ(ui.messages, QStringList{"No Eval board found. Running emulation. Restart to "
                                       "retry.\n\nCOM1 (/dev/qv7x-no-such-port): no such device\n"
                                       "COM2 (/dev/null): not a serial device"});
}

}  // namespace
