// The Memory tab through its widgets, against the simulated board: the wire traffic of every
// action, the messages and what the boxes show afterwards.
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <string>
#include <vector>

#include "CQVPropPage_Memory.h"
#include "MemoryMap.h"
#include "SheetFixture.h"

namespace {

// The presence check that begins every action; it counts as one request.
constexpr const char* kPresent = "C2 00";

// Two upper-case hex digits, matching how the simulator prints each request's byte.
std::string Hex(int byte) { return QString::asprintf("%02X", byte).toStdString(); }

// START, write address, memory address: how every transfer to the chip at A2h begins.
std::string AddressPhase(int address, int device = 0xA2) {
    // The device byte has bit 0 cleared for the write phase, so an odd typed address such as 07h
    // is still addressed as 06h here.
    return "A0 00, A1 " + Hex(device & 0xFE) + ", A1 " + Hex(address);
}

std::string Read(int address, int count, int device = 0xA2) {
    // A repeated start, then the device address with bit 0 set for reading. For Read(0x7F, 1) the
    // total is seven requests: three address, two restart, one final and one stop.
    std::string text = AddressPhase(address, device) + ", A0 00, A1 " + Hex(device | 1);
    // Every byte but the last is taken with A2 01 and the last with A2 00, so a count of n adds n
    // requests. Eight bytes therefore make a fourteen-request read.
    for (int i = 1; i < count; ++i) text += ", A2 01";
    return text + ", A2 00, A3 00";
}

std::string Write(int address, const std::vector<int>& data, int device = 0xA2) {
    std::string text = AddressPhase(address, device);
    for (int d : data) text += ", A1 " + Hex(d);
    // A write is the three address requests, one per data byte and a stop, so four plus the byte
    // count. A one-byte write is five.
    return text + ", A3 00";
}

}  // namespace

class MemoryPageTest : public SheetFixture {
  protected:
    void SetUp() override {
        Open();
        // Every test starts on the main address with table 1 selected, so reads at 80h and above
        // come from table 1.
        app.SoftwareSlaveAddress = DeviceAddr::kMain;
        hw.sim.PokeLower(Reg::kTableSelect, 1);
    }
    void EnterMemory() {
        // `ChooseTab` returns the tab actually shown, so the assert fails if the page refused the
        // change. Clearing afterwards drops the activation read.
        ASSERT_EQ(ChooseTab("Memory"), "Memory");
        ClearRecords();
    }
    QWidget* Page() { return &sheet->Memory(); }
    QLineEdit* Box(const char* name) { return Find<QLineEdit>(Page(), name); }
    QString Text(const char* name) { return Box(name)->text(); }
    // Labels are looked up by a name built at run time, which is why this helper takes a
    // `QString`.
    QString Label(const QString& name) {
        return Find<QLabel>(Page(), name.toLatin1().constData())->text();
    }
    void Click(const char* name) { Find<QAbstractButton>(Page(), name)->click(); }
    std::string Traffic() { return hw.sim.RequestsText(); }
};

TEST_F(MemoryPageTest, ActivationReadsTheTableSelectIntoItsBox) {
    // Poked before the tab is chosen, so the box must show the value read on activation, not a
    // cached one.
    hw.sim.PokeLower(Reg::kTableSelect, 0x03);
    ClearRecords();
    ASSERT_EQ(ChooseTab("Memory"), "Memory");
    // Activation sends exactly one one-byte read of 7Fh after the presence check.
    EXPECT_EQ(Traffic(), std::string(kPresent) + ", " + Read(0x7F, 1));
    EXPECT_EQ(Text("tableSelect"), "03");
    EXPECT_EQ(Text("otherAddress"), "A2");
    EXPECT_EQ(Label("bitData"), "Data");
    EXPECT_EQ(Text("bitAddress"), "00");
    EXPECT_EQ(Label("pageAddress7"), "07h");
}

TEST_F(MemoryPageTest, SingleDigitAddressIsTheLowNibbleAndOnlyTheWriteRewritesIt) {
    hw.sim.PokeLower(0x0F, 0x5A);
    EnterMemory();
    Type(Box("address1"), "f");
    Click("read1");
    EXPECT_EQ(Traffic(), std::string(kPresent) + ", " + Read(0x0F, 1));
    EXPECT_EQ(Text("data1"), "5A");
    // The read leaves the typed "f" alone. Only the write below rewrites its address box to two
    // digits.
    EXPECT_EQ(Text("address1"), "f");

    ClearRecords();
    Type(Box("address2"), "f");
    Type(Box("data2"), "c");
    Click("write2");
    EXPECT_EQ(Traffic(), std::string(kPresent) + ", " + Write(0x0F, {0x0C}));
    EXPECT_EQ(Text("address2"), "0F");
    EXPECT_EQ(Text("data2"), "0C");
    EXPECT_EQ(hw.sim.PeekLower(0x0F), 0x0C);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(MemoryPageTest, TwoByteTransfersKeepTheStartAddressAsTyped) {
    hw.sim.PokeLower(0x07, 0x11);
    hw.sim.PokeLower(0x08, 0x22);
    EnterMemory();
    Type(Box("start2"), "7");
    Click("readTwo2");
    EXPECT_EQ(Traffic(), std::string(kPresent) + ", " + Read(0x07, 2));
    EXPECT_EQ(Text("low2"), "11");
    EXPECT_EQ(Text("high2"), "22");
    // The start box keeps "7" after both the read and the write, while the data boxes are
    // normalised.
    EXPECT_EQ(Text("start2"), "7");

    ClearRecords();
    Type(Box("low2"), "a");
    Type(Box("high2"), "b");
    Click("writeTwo2");
    EXPECT_EQ(Traffic(), std::string(kPresent) + ", " + Write(0x07, {0x0A, 0x0B}));
    EXPECT_EQ(Text("low2"), "0A");
    EXPECT_EQ(Text("high2"), "0B");
    EXPECT_EQ(Text("start2"), "7");
    EXPECT_EQ(hw.sim.PeekLower(0x08), 0x0B);
}

struct PageCase {
    const char* numberBox;
    // With no page typed, the first selector starts at 00h and the second at 80h.
    const char* page;  // empty: the selector's initial page
    const char* readButton;
    int first;
};

TEST_F(MemoryPageTest, PageReadCoversEightAddressesOfThePage) {
    const PageCase cases[] = {{"pageNumber1", "", "pageRead1", 0x00},
                              {"pageNumber2", "", "pageRead2", 0x80},
                              {"pageNumber1", "31", "pageRead1", 0xF8},
                              {"pageNumber2", " 1", "pageRead2", 0x08}};
    for (int i = 0; i < 8; ++i) {
        hw.sim.PokeLower(i, 0x10 + i);
        hw.sim.PokeLower(0x08 + i, 0x20 + i);
        hw.sim.PokeTable(1, 0x80 + i, 0x30 + i);
        hw.sim.PokeTable(1, 0xF8 + i, 0x40 + i);
    }
    EnterMemory();
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.page);
        ClearRecords();
        if (*c.page) Type(Box(c.numberBox), c.page);
        Click(c.readButton);
        EXPECT_EQ(Traffic(), std::string(kPresent) + ", " + Read(c.first, 8));
        for (int i = 0; i < 8; ++i) {
            uint8_t expected =
                c.first < 0x80 ? hw.sim.PeekLower(c.first + i) : hw.sim.PeekTable(1, c.first + i);
            EXPECT_EQ(Text(("pageData" + std::to_string(i)).c_str()),
                      QString::fromStdString(Hex(expected)));
            EXPECT_EQ(Label("pageAddress" + QString::number(i)),
                      QString::fromStdString(Hex(c.first + i)) + "h");
        }
        EXPECT_TRUE(ui.messages.isEmpty());
    }
}

TEST_F(MemoryPageTest, PageWriteIsOneTransferOfEightBytes) {
    EnterMemory();
    Type(Box("pageNumber1"), "1");
    for (int i = 0; i < 8; ++i)
        Type(Box(("pageData" + std::to_string(i)).c_str()), QString::number(i + 1));
    Click("pageWrite1");
    // Page 1 starts at 08h, and the eight bytes go out in a single write transfer, not in separate
    // ones.
    EXPECT_EQ(Traffic(), std::string(kPresent) + ", " + Write(0x08, {1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Text("pageData7"), "08");
    EXPECT_EQ(Label("pageAddress0"), "08h");
    EXPECT_EQ(hw.sim.PeekLower(0x0F), 0x08);
}

TEST_F(MemoryPageTest, PageOutsideZeroTo31IsRefusedByEveryPageButton) {
    const std::pair<const char*, const char*> buttons[] = {{"pageNumber1", "pageRead1"},
                                                           {"pageNumber1", "pageWrite1"},
                                                           {"pageNumber2", "pageRead2"},
                                                           {"pageNumber2", "pageWrite2"}};
    EnterMemory();
    for (auto [box, button] : buttons) {
        // 32 is one past the last page and -1 is below the first. Both must be refused before the
        // presence check.
        for (const char* page : {"32", "-1"}) {
            SCOPED_TRACE(std::string(button) + " " + page);
            ClearRecords();
            Type(Box(box), page);
            Click(button);
            EXPECT_EQ(ui.messages, QStringList{"Invalid page. Must be 0-31."});
            EXPECT_EQ(Traffic(), "");
            // The page address labels stay at 00h, so a refused page never changes them.
            EXPECT_EQ(Label("pageAddress0"), "00h");
        }
        // A valid page is put back before the next box is tried, so the two boxes' cases do not
        // mix.
        Type(Box(box), "0");
    }
}

TEST_F(MemoryPageTest, PageNumberThatIsNoNumberRefusesActionsAndTheTabChange) {
    EnterMemory();
    Type(Box("pageNumber2"), "x");
    // A page box that is not an integer blocks even the single-byte read, which does not use
    // pages.
    Click("read1");
    EXPECT_EQ(ui.messages, QStringList{"Please enter an integer."});
    EXPECT_EQ(Traffic(), "");

    ClearRecords();
    // The tab change is refused too, so `ChooseTab` reports the Memory tab is still shown.
    EXPECT_EQ(ChooseTab("2-wire"), "Memory");
    EXPECT_EQ(ui.messages, QStringList{"Please enter an integer."});
    EXPECT_EQ(Traffic(), "");
}

TEST_F(MemoryPageTest, PageSpinStepsWithinZeroTo31) {
    EnterMemory();
    Type(Box("pageNumber1"), "31");
    // The spin buttons clamp at both ends: up from 31 stays 31, and down from 0 stays 0.
    Click("pageNumber1Up");
    EXPECT_EQ(Text("pageNumber1"), "31");
    Click("pageNumber1Down");
    EXPECT_EQ(Text("pageNumber1"), "30");
    Type(Box("pageNumber1"), "0");
    Click("pageNumber1Down");
    EXPECT_EQ(Text("pageNumber1"), "0");
}

struct InvalidCase {
    const char* box;
    const char* text;
    const char* button;
    const char* message;
    // Holds the traffic expected before the refusal: empty for most groups, and only the presence
    // check for the bit group.
    const char* traffic;  // the bit group asks for the board before it looks at its box
};

TEST_F(MemoryPageTest, InvalidInputIsReportedBeforeAnyTraffic) {
    const InvalidCase cases[] = {
        {"address1", "100", "read1", "Invalid address.", ""},
        {"address2", "", "write2", "Invalid address.", ""},
        {"data1", "g", "write1", "Invalid data.", ""},
        {"start1", " 1", "readTwo1", "Invalid address.", ""},
        {"high2", "-1", "writeTwo2", "Invalid data byte.", ""},
        {"pageData7", "zz", "pageWrite1", "Invalid data byte.", ""},
        {"fillStart", "1G", "fill", "Invalid memory fill start address.", ""},
        {"fillStop", "", "fill", "Invalid memory fill stop address.", ""},
        {"fillData", "123", "fill", "Invalid memory fill data.", ""},
        {"tableSelect", "t", "tableWrite", "Invalid table.", ""},
        {"otherAddress", "AX", "change", "Invalid address.", ""},
        {"bitAddress", "G", "bitRead", "Invalid address.", kPresent},
        {"bitAddress", "", "bitWrite", "Invalid address.", kPresent},
    };
    EnterMemory();
    for (const InvalidCase& c : cases) {
        SCOPED_TRACE(c.box);
        QString before = Text(c.box);
        ClearRecords();
        Type(Box(c.box), c.text);
        Click(c.button);
        EXPECT_EQ(ui.messages, QStringList{c.message});
        EXPECT_EQ(Traffic(), c.traffic);
        EXPECT_EQ(Text(c.box), c.text);
        // The box is restored after each case, using "00" when it was empty, so later cases are
        // not refused by an earlier bad box.
        Type(Box(c.box), before.isEmpty() ? "00" : before);
    }
    // No refused case, including the bad "change" address, alters the slave address.
    EXPECT_EQ(app.SoftwareSlaveAddress, DeviceAddr::kMain);
}

struct FillCase {
    const char* start;
    const char* stop;
    std::vector<std::pair<int, int>> transfers;  // first address, byte count
};

TEST_F(MemoryPageTest, FillSplitsAtMultiplesOfEightAndPausesAfterEachStop) {
    // The first case is traced as 05h–07h (3 bytes), 08h–0Fh (8 bytes) and 10h–12h (3 bytes), so
    // no transfer crosses a multiple of eight. Start and stop are read as hex.
    const FillCase cases[] = {{"5", "12", {{0x05, 3}, {0x08, 8}, {0x10, 3}}},
                              {"20", "20", {{0x20, 1}}},
                              {"78", "7f", {{0x78, 8}}}};
    EnterMemory();
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.start);
        ClearRecords();
        Type(Box("fillStart"), c.start);
        Type(Box("fillStop"), c.stop);
        Type(Box("fillData"), "A5");
        Click("fill");
        std::string expected = kPresent;
        std::vector<size_t> stops;
        // Starts at one for the presence check. Each transfer adds four plus its byte count, and a
        // pause is expected right after each one. The first case gives stops at 8, 20 and 27.
        size_t requests = 1;
        for (auto [first, count] : c.transfers) {
            expected += ", " + Write(first, std::vector<int>(count, 0xA5));
            requests += 4 + count;
            stops.push_back(requests);
        }
        EXPECT_EQ(Traffic(), expected);
        ASSERT_EQ(ui.pauses.size(), stops.size());
        for (size_t i = 0; i < stops.size(); ++i) {
            EXPECT_EQ(ui.pauses[i].milliseconds, 20);
            EXPECT_EQ(ui.pauses[i].requestsBefore, stops[i]);
        }
        EXPECT_EQ(Text("fillStart"), c.start);  // the fill boxes are not rewritten
        EXPECT_TRUE(ui.messages.isEmpty());
    }
    // The bytes just outside the first range (04h and 13h) stay zero, so the fill covered exactly
    // start to stop inclusive.
    EXPECT_EQ(hw.sim.PeekLower(0x04), 0x00);
    EXPECT_EQ(hw.sim.PeekLower(0x05), 0xA5);
    EXPECT_EQ(hw.sim.PeekLower(0x12), 0xA5);
    EXPECT_EQ(hw.sim.PeekLower(0x13), 0x00);
}

TEST_F(MemoryPageTest, FillWithStopBelowStartIsRefused) {
    EnterMemory();
    // Start and stop are compared as hex values, so 80h against 7Fh is refused although "80" and
    // "7F" are both valid entries.
    Type(Box("fillStart"), "80");
    Type(Box("fillStop"), "7F");
    Click("fill");
    EXPECT_EQ(ui.messages, QStringList{"Stop Address is less than Start"});
    EXPECT_EQ(Traffic(), "");
    EXPECT_TRUE(ui.pauses.empty());
}

TEST_F(MemoryPageTest, FillFailureIsReportedOnceAfterTheWholeRange) {
    EnterMemory();
    hw.sim.SetChipPresent(false);
    Type(Box("fillStart"), "00");
    Type(Box("fillStop"), "0F");
    Click("fill");
    EXPECT_EQ(ui.messages, QStringList{"Comm failure during fill."});
    // 00h–0Fh is two eight-byte transfers. Both are attempted with their pauses even though the
    // chip is absent, and then one message is shown.
    EXPECT_EQ(ui.pauses.size(), 2u);
}

TEST_F(MemoryPageTest, FixedA0ChoiceSurvivesAVisitToAnotherTab) {
    EnterMemory();
    Click("fixedAddress");
    EXPECT_EQ(app.SoftwareSlaveAddress, DeviceAddr::kAux);
    // While the fixed A0h address is chosen, the table-select and other-address controls are
    // disabled.
    for (const char* name : {"tableSelect", "otherAddress"}) EXPECT_FALSE(Box(name)->isEnabled());
    for (const char* name : {"tableRead", "tableWrite", "change"})
        EXPECT_FALSE(Find<QPushButton>(Page(), name)->isEnabled());

    ASSERT_EQ(ChooseTab("2-wire"), "2-wire");
    // Leaving the tab puts the main address back for the other pages.
    EXPECT_EQ(app.SoftwareSlaveAddress, DeviceAddr::kMain);
    ClearRecords();
    ASSERT_EQ(ChooseTab("Memory"), "Memory");
    // The table select shown is the chip's, read before the A0h choice applies again.
    EXPECT_EQ(Traffic(), std::string(kPresent) + ", " + Read(0x7F, 1));
    EXPECT_EQ(app.SoftwareSlaveAddress, DeviceAddr::kAux);
    EXPECT_FALSE(Box("tableSelect")->isEnabled());
    EXPECT_TRUE(Find<QRadioButton>(Page(), "fixedAddress")->isChecked());

    hw.sim.SetAuxPresent(true);
    hw.sim.PokeAux(0x6F, 0x77);
    ClearRecords();
    Click("read1");
    // A read on return goes to device A0h; address1 defaults to 6Fh.
    EXPECT_EQ(Traffic(), std::string(kPresent) + ", " + Read(0x6F, 1, 0xA0));
    EXPECT_EQ(Text("data1"), "77");
    ASSERT_EQ(ChooseTab("2-wire"), "2-wire");
    EXPECT_EQ(app.SoftwareSlaveAddress, DeviceAddr::kMain);
}

TEST_F(MemoryPageTest, ChoosingA0TwiceThenTheSoftwareAddressRestoresTheEarlierAddress) {
    EnterMemory();
    Click("fixedAddress");
    // A second click must not save A0h as the earlier address. Otherwise choosing the software
    // address would not return to A2h.
    Click("fixedAddress");
    EXPECT_EQ(app.SoftwareSlaveAddress, DeviceAddr::kAux);
    Click("softwareAddress");
    EXPECT_EQ(app.SoftwareSlaveAddress, DeviceAddr::kMain);
    EXPECT_TRUE(Box("tableSelect")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(Page(), "change")->isEnabled());
    // Switching between the two addresses sends nothing.
    EXPECT_EQ(Traffic(), "");
}

TEST_F(MemoryPageTest, LeavingWhileA0IsChosenPutsTheSoftwareAddressBack) {
    EnterMemory();
    Click("fixedAddress");
    ASSERT_EQ(ChooseTab("2-wire"), "2-wire");
    EXPECT_EQ(app.SoftwareSlaveAddress, DeviceAddr::kMain);
    EXPECT_EQ(Traffic(), "");  // nothing is sent on leaving
}

struct ChangeCase {
    const char* typed;
    uint8_t address;
    const char* shown;
};

TEST_F(MemoryPageTest, ChangeSetsTheAddressOfEveryLaterTransfer) {
    // A one-digit entry is padded to "06" in the box. The device address is used exactly as typed,
    // even when it is even or low.
    const ChangeCase cases[] = {{"a3", 0xA3, "A3"}, {"6", 0x06, "06"}};
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.typed);
        app.SoftwareSlaveAddress = DeviceAddr::kMain;
        EnterMemory();
        Type(Box("otherAddress"), c.typed);
        Click("change");
        EXPECT_EQ(Traffic(), "");
        EXPECT_EQ(Text("otherAddress"), c.shown);
        EXPECT_EQ(app.SoftwareSlaveAddress, c.address);
        Click("read1");
        // The next read goes to the changed device, with bit 0 cleared for the write phase and set
        // for the read phase.
        EXPECT_EQ(Traffic(), std::string(kPresent) + ", " + Read(0x6F, 1, c.address));
        ASSERT_EQ(ChooseTab("2-wire"), "2-wire");
        // Unlike the fixed A0h choice, a changed address stays in effect after leaving the tab.
        EXPECT_EQ(app.SoftwareSlaveAddress, c.address);
    }
}

TEST_F(MemoryPageTest, BitButtonsComposeTheByteFromB7Leftmost) {
    EnterMemory();
    Click("bit7");
    // Bit 7 is the high bit, so it alone gives 80h. Adding bit 0 gives 81h, and toggling bit 7
    // again gives 01h.
    EXPECT_EQ(Label("bitData"), "Data = 80h");
    EXPECT_EQ(Find<QPushButton>(Page(), "bit7")->text(), "1");
    EXPECT_TRUE(Find<QPushButton>(Page(), "bit7")->isChecked());
    Click("bit0");
    EXPECT_EQ(Label("bitData"), "Data = 81h");
    Click("bit7");
    EXPECT_EQ(Label("bitData"), "Data = 01h");
    EXPECT_FALSE(Find<QPushButton>(Page(), "bit7")->isChecked());

    Click("allOnes");
    Click("invert");
    // All ones inverted is 00h, and every button is unchecked and shows "0".
    EXPECT_EQ(Label("bitData"), "Data = 00h");
    for (int bit = 0; bit < 8; ++bit) {
        auto* button = Find<QPushButton>(Page(), ("bit" + std::to_string(bit)).c_str());
        EXPECT_FALSE(button->isChecked());
        EXPECT_EQ(button->text(), "0");
    }
    EXPECT_EQ(Traffic(), "");
}

TEST_F(MemoryPageTest, BitReadAndWriteUseTheAddrBox) {
    hw.sim.PokeLower(0x05, 0xC3);
    EnterMemory();
    Type(Box("bitAddress"), "5");
    Click("bitRead");
    EXPECT_EQ(Traffic(), std::string(kPresent) + ", " + Read(0x05, 1));
    EXPECT_EQ(Text("bitAddress"), "05");
    EXPECT_EQ(Label("bitData"), "Data = C3h");
    // C3h has bits 7, 6, 1 and 0 set, so bit 6 shows "1" and bit 5 shows "0".
    EXPECT_EQ(Find<QPushButton>(Page(), "bit6")->text(), "1");
    EXPECT_EQ(Find<QPushButton>(Page(), "bit5")->text(), "0");

    ClearRecords();
    // Invert turns the C3h just read into 3Ch, which is then written to the new address 06h.
    Click("invert");
    Type(Box("bitAddress"), "6");
    Click("bitWrite");
    EXPECT_EQ(Traffic(), std::string(kPresent) + ", " + Write(0x06, {0x3C}));
    EXPECT_EQ(hw.sim.PeekLower(0x06), 0x3C);
    EXPECT_EQ(Text("bitAddress"), "06");
}

TEST_F(MemoryPageTest, FailedBitReadKeepsTheBits) {
    EnterMemory();
    Click("allOnes");
    hw.sim.SetChipPresent(false);
    Click("bitRead");
    // A failed read leaves the FFh composed before, so the buttons keep their bits.
    EXPECT_EQ(ui.messages, QStringList{"Communication Error."});
    EXPECT_EQ(Label("bitData"), "Data = FFh");
    EXPECT_EQ(Find<QPushButton>(Page(), "bit0")->text(), "1");
}

TEST_F(MemoryPageTest, FailedReadShowsTheBytesThenTheMessage) {
    hw.sim.PokeLower(0x6F, 0x12);
    EnterMemory();
    hw.sim.SetChipPresent(false);
    Click("read1");
    EXPECT_EQ(Traffic(), std::string(kPresent) + ", " + Read(0x6F, 1));
    // The failed read still fills the box with the bytes the bus returned, before the message is
    // shown.
    EXPECT_EQ(Text("data1"), "FF");  // what the idle bus delivered
    EXPECT_EQ(ui.messages, QStringList{"Communication Error."});
}

TEST_F(MemoryPageTest, TableSelectWriteShowsTheByteReadBack) {
    EnterMemory();
    // Read-backs of the table-select register come back with 10h set. The box shows 13 while the
    // chip holds 03, proving the box shows what was read back.
    hw.sim.SetReadCorruption(Reg::kTableSelect, 0x10);
    Type(Box("tableSelect"), "3");
    Click("tableWrite");
    EXPECT_EQ(Traffic(), std::string(kPresent) + ", " + Write(0x7F, {0x03}) + ", " + Read(0x7F, 1));
    EXPECT_EQ(hw.sim.PeekLower(Reg::kTableSelect), 0x03);
    EXPECT_EQ(Text("tableSelect"), "13");
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(MemoryPageTest, TableSelectFailuresHaveTheirOwnMessages) {
    EnterMemory();
    hw.sim.SetChipPresent(false);
    Type(Box("tableSelect"), "2");
    Click("tableWrite");
    // With the chip absent, the write fails and its read-back fails too, giving two messages. The
    // box keeps the typed value, normalised to "02".
    EXPECT_EQ(ui.messages,
              (QStringList{"Communication Error.", "Error reading back table select byte."}));
    EXPECT_EQ(Text("tableSelect"), "02");

    ClearRecords();
    Click("tableRead");
    EXPECT_EQ(ui.messages, QStringList{"Error reading table select byte."});
    EXPECT_EQ(Text("tableSelect"), "02");

    ClearRecords();
    // With this status answer, the page treats the board as absent. The table read sends only the
    // presence check and shows its own message.
    hw.sim.SetStatusAnswer(std::vector<uint8_t>{0x0A, 0x00, 0xD2});
    Click("tableRead");
    EXPECT_EQ(ui.messages, QStringList{"No eval board found."});
    EXPECT_EQ(Traffic(), kPresent);
}

TEST_F(MemoryPageTest, WithoutTheBoardActionsEndSilentlyAfterValidating) {
    EnterMemory();
    hw.sim.SetStatusAnswer(std::vector<uint8_t>{0x0A, 0x00, 0xD2});
    Type(Box("pageNumber2"), "3");
    for (const char* button : {"read1", "writeTwo1", "pageRead2", "fill", "tableWrite", "bitRead"})
        Click(button);
    EXPECT_TRUE(ui.messages.isEmpty());
    // Page 3 starts at 3 × 8 = 24 = 18h, and its labels change even though the read was never
    // sent.
    EXPECT_EQ(Label("pageAddress0"), "18h");  // the page labels are set before the board is asked
    EXPECT_EQ(QString::fromStdString(Traffic()).count("C2 00"), 6);
}

struct EnterCase {
    const char* box;
    const char* text;
    std::string traffic;
};

TEST_F(MemoryPageTest, EnterInABoxRunsItsButton) {
    const std::string p = std::string(kPresent) + ", ";
    const EnterCase cases[] = {
        {"address1", "10", p + Read(0x10, 1)},
        {"data1", "21", p + Write(0x10, {0x21})},
        {"address2", "11", p + Read(0x11, 1)},
        {"data2", "22", p + Write(0x11, {0x22})},
        {"start1", "12", p + Read(0x12, 2)},
        {"start2", "13", p + Read(0x13, 2)},
        {"tableSelect", "01", p + Write(0x7F, {0x01}) + ", " + Read(0x7F, 1)},
        {"bitAddress", "14", p + Read(0x14, 1)},
        {"otherAddress", "A2", ""},
        {"pageData0", "00", ""},
        {"fillData", "00", ""},
    };
    EnterMemory();
    for (const EnterCase& c : cases) {
        SCOPED_TRACE(c.box);
        ClearRecords();
        Type(Box(c.box), c.text);
        PressEnter(Box(c.box));
        EXPECT_EQ(Traffic(), c.traffic);
        EXPECT_TRUE(ui.messages.isEmpty());
    }
}
