#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <functional>
#include <string>

#include "CQVPropPage_Resistor.h"
#include "SheetFixture.h"
#include "WireText.h"

namespace {

using namespace wire;

constexpr const char* kTab = "Manual Resistor Control";
const QString kUnableToRead = "Communication Error.  Unable to read from the device.";

// What entering the tab sends when every read succeeds (the 20 ms pause follows the mode write).
std::string EnteringTraffic(uint8_t table, uint8_t modeWritten) {
    return Join({kPresent, Read(0x6E), Read(0x7F), Write(0x7F, {table}), Read(0x80),
                 Write(0x80, {modeWritten}), Read(0x82, 2)});
}

class ResistorPageTest : public SheetFixture {
  protected:
    void Enter(int variant = 0) {
        if (!sheet) Open(variant);
        ClearRecords();
        ASSERT_EQ(ChooseTab(kTab), kTab);
    }
    // Leaves for the 2-wire tab, whose activation sends nothing.
    void Leave() {
        ClearRecords();
        ASSERT_EQ(ChooseTab("2-wire"), "2-wire");
    }
    QWidget* Page() { return &sheet->Resistor(); }
    QLineEdit* Position(int r) {
        return Find<QLineEdit>(Page(), ("position" + std::to_string(r)).c_str());
    }
    QCheckBox* Check(const char* name) { return Find<QCheckBox>(Page(), name); }
    void Click(const char* name) {
        ClearRecords();
        Find<QPushButton>(Page(), name)->click();
    }
    uint8_t Mode() { return hw.sim.PeekTable(1, 0x80); }
};

struct ModeCase {
    uint8_t entering;     // the mode byte found on entry
    uint8_t whileInside;  // TEN cleared, everything else as found
    bool aen;
    uint8_t leaving;  // TEN and AEN set
};

TEST_F(ResistorPageTest, EnteringClearsTenAndLeavingSetsTenAndAen) {
    Open(0);  // the General page selects its table as the sheet opens
    const ModeCase cases[] = {{0x8B, 0x89, true, 0x8B}, {0x80, 0x80, false, 0x83}};
    for (const auto& c : cases) {
        hw.sim.PokeTable(1, 0x80, c.entering);
        hw.sim.PokeLower(0x7F, 0x04);
        hw.sim.PokeLower(0x6E, 0x80);
        hw.sim.PokeTable(1, 0x82, 0x12);
        hw.sim.PokeTable(1, 0x83, 0xFE);
        Enter(0);
        EXPECT_EQ(hw.sim.RequestsText(), EnteringTraffic(0x01, c.whileInside));
        ASSERT_EQ(ui.pauses.size(), 1u);
        EXPECT_EQ(ui.pauses[0].milliseconds, 20);
        EXPECT_EQ(ui.pauses[0].requestsBefore, 1u + 7 + 7 + 5 + 7 + 5);
        EXPECT_EQ(Mode(), c.whileInside);
        EXPECT_FALSE(Check("ten")->isChecked());
        EXPECT_EQ(Check("aen")->isChecked(), c.aen);
        EXPECT_TRUE(Check("hizsta")->isChecked());
        EXPECT_FALSE(Check("hizco")->isChecked());
        EXPECT_EQ(Position(0)->text(), "18");
        EXPECT_EQ(Position(1)->text(), "254");
        EXPECT_TRUE(ui.messages.isEmpty());

        Leave();
        EXPECT_EQ(hw.sim.RequestsText(),
                  Join({kPresent, Write(0x80, {c.leaving}), kPresent, Write(0x7F, {0x04})}));
        EXPECT_EQ(Mode(), c.leaving);
        EXPECT_EQ(hw.sim.PeekLower(0x7F), 0x04);
    }
}

TEST_F(ResistorPageTest, QV7BWorksInTable3) {
    Open(3);
    hw.sim.PokeTable(3, 0x80, 0x03);
    hw.sim.PokeTable(1, 0x80, 0x44);
    hw.sim.PokeLower(0x7F, 0x05);
    Enter(3);
    EXPECT_EQ(Find<QLabel>(Page(), "address0")->text(), "Address: 82h (Table 3)");
    EXPECT_EQ(Find<QLabel>(Page(), "address1")->text(), "Address: 83h (Table 3)");
    EXPECT_EQ(hw.sim.RequestsText(), EnteringTraffic(0x03, 0x01));
    EXPECT_EQ(hw.sim.PeekLower(0x7F), 0x03);

    // Leaving sets TEN and AEN in table 3's mode byte and puts back the table found on entry.
    Leave();
    EXPECT_EQ(hw.sim.RequestsText(),
              Join({kPresent, Write(0x80, {0x03}), kPresent, Write(0x7F, {0x05})}));
    EXPECT_EQ(hw.sim.PeekTable(3, 0x80), 0x03);
    EXPECT_EQ(hw.sim.PeekTable(1, 0x80), 0x44);
    EXPECT_EQ(hw.sim.PeekLower(0x7F), 0x05);
}

TEST_F(ResistorPageTest, OtherModelsWorkInTable1) {
    Enter(2);
    EXPECT_EQ(Find<QLabel>(Page(), "address0")->text(), "Address: 82h (Table 1)");
    EXPECT_EQ(Find<QLabel>(Page(), "address1")->text(), "Address: 83h (Table 1)");
}

struct WriteCase {
    int resistor;
    const char* text;
    std::string traffic;  // empty: nothing sent
    QStringList messages;
};

TEST_F(ResistorPageTest, PositionsAreCheckedThenWritten) {
    Enter(0);
    const WriteCase cases[] = {
        {0, "255", Join({kPresent, Write(0x82, {0xFF})}), {}},
        {1, " 7 ", Join({kPresent, Write(0x83, {0x07})}), {}},
        {0, "256", "", {"Invalid Resistor 0 value."}},
        {1, "-1", "", {"Invalid Resistor 1 value."}},
        {0, "1.5", "", {"Please enter an integer."}},
        {1, "", "", {"Please enter an integer."}},
    };
    for (const auto& c : cases) {
        Type(Position(0), "0");
        Type(Position(1), "0");
        Type(Position(c.resistor), c.text);
        Click(c.resistor == 0 ? "write0" : "write1");
        EXPECT_EQ(hw.sim.RequestsText(), c.traffic) << c.text;
        EXPECT_EQ(ui.messages, c.messages) << c.text;
        EXPECT_EQ(Position(c.resistor)->text(), c.text);  // the boxes are not rewritten
    }
    EXPECT_EQ(hw.sim.PeekTable(1, 0x82), 0xFF);
    EXPECT_EQ(hw.sim.PeekTable(1, 0x83), 0x07);
}

TEST_F(ResistorPageTest, EnterInAPositionBoxWritesThatResistor) {
    Enter(0);
    Type(Position(1), "200");
    ClearRecords();
    PressEnter(Position(1));
    EXPECT_EQ(hw.sim.RequestsText(), Join({kPresent, Write(0x83, {200})}));
    Type(Position(0), "3");
    ClearRecords();
    PressEnter(Position(0));
    EXPECT_EQ(hw.sim.RequestsText(), Join({kPresent, Write(0x82, {3})}));
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(ResistorPageTest, TheArrowsKeepToTheRangeWhileTypingDoesNot) {
    Enter(0);
    Type(Position(0), "254");
    for (int i = 0; i < 3; ++i) Find<QToolButton>(Page(), "position0Up")->click();
    EXPECT_EQ(Position(0)->text(), "255");
    Type(Position(1), "1");
    for (int i = 0; i < 3; ++i) Find<QToolButton>(Page(), "position1Down")->click();
    EXPECT_EQ(Position(1)->text(), "0");
}

TEST_F(ResistorPageTest, ReadButtonsReadOnePositionEach) {
    Open(0);
    hw.sim.PokeTable(1, 0x82, 0x10);
    Enter(0);
    hw.sim.PokeTable(1, 0x82, 0x40);
    hw.sim.PokeTable(1, 0x83, 0x41);
    Click("read1");
    EXPECT_EQ(hw.sim.RequestsText(), Join({kPresent, Read(0x83)}));
    EXPECT_EQ(Position(1)->text(), "65");
    EXPECT_EQ(Position(0)->text(), "16");  // as read on entry
    Click("read0");
    EXPECT_EQ(hw.sim.RequestsText(), Join({kPresent, Read(0x82)}));
    EXPECT_EQ(Position(0)->text(), "64");
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(ResistorPageTest, ReadBitsTakesTheModeAsTheNewSavedByte) {
    Enter(0);
    hw.sim.PokeLower(0x6E, 0x40);
    hw.sim.PokeTable(1, 0x80, 0xF2);
    Click("readBits");
    EXPECT_EQ(hw.sim.RequestsText(), Join({kPresent, Read(0x6E), Read(0x80)}));
    EXPECT_TRUE(Check("ten")->isChecked());
    EXPECT_FALSE(Check("aen")->isChecked());
    EXPECT_FALSE(Check("hizsta")->isChecked());
    EXPECT_TRUE(Check("hizco")->isChecked());
    Leave();
    EXPECT_EQ(Mode(), 0xF3);  // from the byte read by "Read &Bits"
}

TEST_F(ResistorPageTest, WriteBitsKeepsTheOtherBitsOfBothBytes) {
    hw.sim.PokeTable(1, 0x80, 0x8B);
    hw.sim.PokeLower(0x6E, 0x25);
    Enter(0);
    Check("ten")->setChecked(false);
    Check("aen")->setChecked(false);
    Check("hizsta")->setChecked(true);
    Check("hizco")->setChecked(true);
    Click("writeBits");
    // The chip keeps HIZSTA, its own status bit, whatever is written to it.
    EXPECT_EQ(hw.sim.RequestsText(),
              Join({kPresent, Read(0x6E), Write(0x6E, {0xE5}), Write(0x80, {0x88}), Read(0x6E)}));
    EXPECT_EQ(Mode(), 0x88);
    EXPECT_FALSE(Check("hizsta")->isChecked());
    EXPECT_TRUE(Check("hizco")->isChecked());
    EXPECT_TRUE(ui.messages.isEmpty());
    // The saved mode byte is not changed by the write.
    Check("ten")->setChecked(true);
    Click("writeBits");
    EXPECT_EQ(Mode(), 0x8A);
}

TEST_F(ResistorPageTest, TheRemainBoxKeepsManualModeAcrossAVisit) {
    hw.sim.PokeTable(1, 0x80, 0x03);
    Enter(0);
    Check("remain")->setChecked(true);
    Leave();
    EXPECT_EQ(hw.sim.RequestsText(), "");
    EXPECT_EQ(Mode(), 0x01);
    EXPECT_EQ(hw.sim.PeekLower(0x7F), 0x01);

    Enter(0);
    EXPECT_TRUE(Check("remain")->isChecked());
    EXPECT_EQ(hw.sim.RequestsText(), EnteringTraffic(0x01, 0x01));
    Check("remain")->setChecked(false);
    Leave();
    // The table restored is the one the page itself had left selected.
    EXPECT_EQ(hw.sim.RequestsText(),
              Join({kPresent, Write(0x80, {0x03}), kPresent, Write(0x7F, {0x01})}));
}

TEST_F(ResistorPageTest, ABoxThatIsNotANumberKeepsTheTab) {
    Enter(0);
    Type(Position(0), "x");
    ClearRecords();
    EXPECT_EQ(ChooseTab("2-wire"), kTab);
    EXPECT_EQ(ui.messages, QStringList{"Please enter an integer."});
    EXPECT_EQ(hw.sim.RequestsText(), "");
}

// Every button but "Write Bi&ts" takes the boxes before it asks for the board; "Write Bi&ts"
// asks first, so without a board it says nothing about a box that is not a number.
TEST_F(ResistorPageTest, ANonNumberStopsEachButtonAtItsOwnStep) {
    struct Case {
        const char* button;
        bool board;
        std::string traffic;
        QStringList messages;
    };
    const QStringList notANumber{"Please enter an integer."};
    const Case cases[] = {
        {"read0", true, "", notANumber},     {"write0", true, "", notANumber},
        {"read1", true, "", notANumber},     {"write1", true, "", notANumber},
        {"readBits", true, "", notANumber},  {"writeBits", true, kPresent, notANumber},
        {"readBits", false, "", notANumber}, {"writeBits", false, kPresent, {}},
    };
    Enter(0);
    for (const auto& c : cases) {
        hw.sim.SetStatusAnswer(c.board ? std::nullopt
                                       : std::optional(std::vector<uint8_t>{0x0A, 0x00, 0xD2}));
        Type(Position(1), "12x");
        Click(c.button);
        EXPECT_EQ(hw.sim.RequestsText(), c.traffic) << c.button << c.board;
        EXPECT_EQ(ui.messages, c.messages) << c.button << c.board;
        EXPECT_EQ(Position(1)->text(), "12x");
    }
}

TEST_F(ResistorPageTest, WithoutTheBoardNothingIsSentOrSaid) {
    Open(0);
    hw.sim.SetStatusAnswer(std::vector<uint8_t>{0x0A, 0x00, 0xD2});
    Enter(0);
    Type(Position(0), "5");
    for (const char* name : {"read0", "write0", "read1", "write1", "readBits", "writeBits"})
        Find<QPushButton>(Page(), name)->click();
    ASSERT_EQ(ChooseTab("2-wire"), "2-wire");
    EXPECT_EQ(hw.sim.Traffic().size(), 1u + 6 + 2);  // entering, six buttons, leaving
    for (const auto& e : hw.sim.Traffic()) EXPECT_EQ(e.request, (std::vector<uint8_t>{0xC2, 0x00}));
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_TRUE(ui.pauses.empty());
}

// --- Bytes whose read failed are never written back ---

TEST_F(ResistorPageTest, AModeByteThatCouldNotBeReadIsNotWrittenOnEntry) {
    Open(0);
    hw.sim.PokeTable(1, 0x80, 0x8B);
    hw.sim.PokeLower(0x7F, 0x04);
    hw.sim.DropAnswers(1, 1 + 7 + 7 + 5 + 5);  // the data of the 80h read
    Enter(0);
    EXPECT_EQ(hw.sim.RequestsText(), Join({kPresent, Read(0x6E), Read(0x7F), Write(0x7F, {0x01}),
                                           Read(0x80), Read(0x82, 2)}));
    EXPECT_TRUE(ui.pauses.empty());
    EXPECT_EQ(ui.messages, QStringList{kUnableToRead});

    // Leaving reads the mode byte afresh and sets TEN and AEN in it.
    ClearRecords();
    Leave();
    EXPECT_EQ(hw.sim.RequestsText(),
              Join({kPresent, Read(0x80), Write(0x80, {0x8B}), kPresent, Write(0x7F, {0x04})}));
}

TEST_F(ResistorPageTest, WithoutTheSettingsTableSelectedTheModeByteIsLeftAlone) {
    Open(0);
    hw.sim.PokeTable(1, 0x80, 0x8B);
    hw.sim.SetChipPresent(false);
    Enter(0);
    EXPECT_EQ(hw.sim.RequestsText(),
              Join({kPresent, Read(0x6E), Read(0x7F), Write(0x7F, {0x01}), Read(0x82, 2)}));
    EXPECT_TRUE(ui.pauses.empty());
    EXPECT_EQ(ui.messages, QStringList{kUnableToRead});
    EXPECT_EQ(Position(0)->text(), "0");  // nothing meaningful was read

    // Back on leaving, the chip still has the user's table selected: nothing goes to its 80h, and
    // the table select that could not be read is left alone too.
    hw.sim.SetChipPresent(true);
    ClearRecords();
    Leave();
    EXPECT_EQ(hw.sim.RequestsText(), Join({kPresent, kPresent}));
    EXPECT_EQ(hw.sim.PeekTable(1, 0x80), 0x8B);
}

TEST_F(ResistorPageTest, WriteBitsWritesNeitherByteWhoseReadFailed) {
    Open(0);
    hw.sim.SetChipPresent(false);
    Enter(0);  // no saved mode byte, and the settings table not selected: 80h is left alone
    Check("ten")->setChecked(true);
    Click("writeBits");
    EXPECT_EQ(hw.sim.RequestsText(), Join({kPresent, Read(0x6E), Read(0x6E)}));
    EXPECT_EQ(ui.messages, QStringList{"Communication Error."});
}

// Without a mode byte saved on entry, "Write Bits" modifies the chip's current one, but only in
// the settings table that entering selected: after a failed selection, 80h is a byte of whatever
// table is selected and is neither read nor written.
TEST_F(ResistorPageTest, WriteBitsWithoutASavedModeByteModifiesTheCurrentOneOfTheSettingsTable) {
    struct Case {
        const char* name;
        std::function<void(sim::BoardSim&)> failEntry;
        std::string modeTraffic;  // between the write of 6Eh and its read back
        uint8_t mode;             // 80h of table 1 afterwards
        QStringList messages;
    };
    const Case cases[] = {
        {"the mode read failed",
         [](sim::BoardSim& b) { b.DropAnswers(1, 1 + 7 + 7 + 5 + 3); },
         Join({Read(0x80), Write(0x80, {0xF1})}),
         0xF1,
         {}},
        {"the selection failed",
         [](sim::BoardSim& b) { b.SetChipPresent(false); },
         "",
         0xF0,
         {"Communication Error."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sheet.reset();
        Open(0);
        hw.sim.PokeTable(1, 0x80, 0xF0);
        c.failEntry(hw.sim);
        Enter(0);
        hw.sim.SetChipPresent(true);
        hw.sim.PokeTable(1, 0x80, 0xF0);
        hw.sim.PokeLower(0x6E, 0x00);
        Check("ten")->setChecked(false);
        Check("aen")->setChecked(true);
        Check("hizsta")->setChecked(false);
        Check("hizco")->setChecked(false);
        Click("writeBits");
        std::vector<std::string> traffic = {kPresent, Read(0x6E), Write(0x6E, {0x00})};
        if (!c.modeTraffic.empty()) traffic.push_back(c.modeTraffic);
        traffic.push_back(Read(0x6E));
        EXPECT_EQ(hw.sim.RequestsText(), Join(traffic));
        EXPECT_EQ(hw.sim.PeekTable(1, 0x80), c.mode);
        EXPECT_EQ(ui.messages, c.messages);
    }
}

TEST_F(ResistorPageTest, FailedReadsKeepTheBoxesAndSaySo) {
    Enter(0);
    Type(Position(0), "77");
    Check("ten")->setChecked(true);
    hw.sim.SetChipPresent(false);
    Click("read0");
    EXPECT_EQ(Position(0)->text(), "77");
    Click("readBits");
    EXPECT_TRUE(Check("ten")->isChecked());
    EXPECT_EQ(ui.messages, QStringList{"Communication Error."});
    Click("write0");
    EXPECT_EQ(ui.messages, QStringList{"Communication Error."});
}

}  // namespace
