// "&Unlock+Rd ", "WrTMRegs*" and "Write": the unlock code, the three test-mode registers as
// bytes and as bits, against a simulated chip that honours the unlock.
#include <QString>
#include <functional>

#include "EngFixture.h"

namespace {

std::string Hex(int byte) { return QString::asprintf("%02X", byte).toStdString(); }

// Requests for writing consecutive bytes from one address. WriteBlock(0xCD, {1, 2, 3}) sends the
// address and then one request for each byte.
std::string WriteBlock(int address, const std::vector<int>& data) {
    std::string text = "A0 00, A1 A2, A1 " + Hex(address);
    for (int d : data) text += ", A1 " + Hex(d);
    return text + ", A3 00";
}
// Requests for reading count bytes from an address. Every byte but the last uses "A2 01" and the
// last uses "A2 00", so a count of 3 gives "A2 01, A2 01, A2 00".
std::string ReadBlock(int address, int count) {
    std::string text = "A0 00, A1 A2, A1 " + Hex(address) + ", A0 00, A1 A3";
    for (int i = 1; i < count; ++i) text += ", A2 01";
    return text + ", A2 00, A3 00";
}
// Traffic of "&Unlock+Rd ": a presence request, table 0Fh selected, the four code bytes written
// from C8h, then CDh to CFh read back.
std::string Unlock(const std::vector<int>& code) {
    return "C2 00, " + WriteBlock(0x7F, {0x0F}) + ", " + WriteBlock(0xC8, code) + ", " +
           ReadBlock(0xCD, 3);
}

class TestMode : public EngFixture {
  protected:
    void SetUp() override { Open(); }
    QString Text(const char* name) { return Box(name)->text(); }
    // The TMB numbers that are checked.
    std::vector<int> Checked() {
        std::vector<int> on;
        for (int i = 0; i < CQVPropPage_Eng::kTestModeBits; ++i)
            if (Check(QString("tmb%1").arg(i).toLatin1().constData())->isChecked()) on.push_back(i);
        return on;
    }
    // Ticks the listed boxes and unticks every other one, so earlier cases leave nothing behind.
    void SetBits(const std::vector<int>& on) {
        for (int i = 0; i < CQVPropPage_Eng::kTestModeBits; ++i)
            Tick(QString("tmb%1").arg(i).toLatin1().constData(),
                 std::find(on.begin(), on.end(), i) != on.end());
    }
    // The test-mode registers are kept in settings table 0Fh.
    uint8_t Register(int address) { return hw->sim.PeekTable(0x0F, uint8_t(address)); }
};

TEST_F(TestMode, UnlockCodeFilledAndTheRegistersReadBack) {
    EXPECT_EQ(Text("unlock0"), "51");
    EXPECT_EQ(Text("unlock1"), "56");
    EXPECT_EQ(Text("unlock2"), "37");
    EXPECT_EQ(Text("unlock3"), "58");
    // CDh 05h sets tmb16 and tmb18, CEh 80h sets tmb15, and CFh 01h sets tmb0, giving the checked
    // list below.
    hw->sim.PokeTable(0x0F, 0xCD, 0x05);
    hw->sim.PokeTable(0x0F, 0xCE, 0x80);
    hw->sim.PokeTable(0x0F, 0xCF, 0x01);
    Click("unlockRead");
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(hw->sim.RequestsText(), Unlock({0x51, 0x56, 0x37, 0x58}));
    EXPECT_EQ(Text("cd"), "05");
    EXPECT_EQ(Text("ce"), "80");
    EXPECT_EQ(Text("cf"), "01");
    EXPECT_EQ(Checked(), (std::vector<int>{0, 15, 16, 18}));
    EXPECT_EQ(hw->sim.PeekLower(Reg::kTableSelect), 0x0F);  // left selected
    EXPECT_EQ(Status(), "");
}

// Each box is converted on its own. A bad box gives its own message and sends 00h while the others
// still go out. "a" becomes 0Ah, while "100" does not fit a byte and, like an empty box, is
// invalid.
TEST_F(TestMode, BoxesAreConvertedOneByOneWithTheirOwnMessage) {
    struct Case {
        std::vector<QString> typed;
        QStringList messages;
        std::vector<int> sent;
        std::vector<QString> shown;
    } cases[] = {
        {{"a", "5", "37", "ff"}, {}, {0x0A, 0x05, 0x37, 0xFF}, {"0A", "05", "37", "FF"}},
        {{"51", "G1", "37", "58"},
         {"Invalid data in byte C9h."},
         {0x51, 0x00, 0x37, 0x58},
         {"51", "00", "37", "58"}},
        {{"", "56", "100", "58"},
         {"Invalid data in byte C8h.", "Invalid data in byte CAh."},
         {0x00, 0x56, 0x00, 0x58},
         {"00", "56", "00", "58"}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 4; ++i)
            Type(QString("unlock%1").arg(i).toLatin1().constData(), c.typed[i]);
        Clear();
        Click("unlockRead");
        EXPECT_EQ(ui.messages, c.messages);
        // Every message is shown before any board traffic.
        for (size_t n : ui.messageTraffic) EXPECT_EQ(n, 0u);  // every message before any traffic
        EXPECT_EQ(hw->sim.RequestsText(), Unlock(c.sent));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Text(QString("unlock%1").arg(i).toLatin1().constData()), c.shown[i]);
    }
}

// With a wrong code, the write is still sent but the simulated chip keeps CDh at 00h.
TEST_F(TestMode, RegistersWrittenOnlyOnceUnlocked) {
    // A wrong code: the chip keeps its registers.
    Type("unlock3", "00");
    Click("unlockRead");
    Type("cd", "12");
    Type("ce", "34");
    Type("cf", "56");
    Clear();
    Click("writeRegisters");
    EXPECT_EQ(hw->sim.RequestsText(), "C2 00, " + WriteBlock(0xCD, {0x12, 0x34, 0x56}));
    EXPECT_EQ(Register(0xCD), 0x00);

    Type("unlock3", "58");
    Click("unlockRead");
    Type("cd", "FF");
    // "x" is invalid, so CEh is written as 00h and its box shows "00". FF 00 01 then reads back as
    // tmb0, tmb16, tmb17 and tmb18.
    Type("ce", "x");
    Type("cf", "1");
    Clear();
    Click("writeRegisters");
    EXPECT_EQ(ui.messages, QStringList{"Invalid data in byte CEh."});
    EXPECT_EQ(hw->sim.RequestsText(), "C2 00, " + WriteBlock(0xCD, {0xFF, 0x00, 0x01}));
    EXPECT_EQ(Register(0xCD), 0xFF);
    EXPECT_EQ(Register(0xCF), 0x01);
    EXPECT_EQ(Text("cd"), "FF");
    EXPECT_EQ(Text("ce"), "00");
    EXPECT_EQ(Text("cf"), "01");
    EXPECT_EQ(Checked(), (std::vector<int>{0, 16, 17, 18}));

    // The bits write CDh bits 0-2 only.
    Clear();
    // CDh FFh still ticks tmb16 to tmb18, but only those three exist for CDh, so "Write" sends
    // 07h.
    Click("writeBits");
    EXPECT_EQ(hw->sim.RequestsText(), "C2 00, " + WriteBlock(0xCD, {0x07, 0x00, 0x01}));
    EXPECT_EQ(Register(0xCD), 0x07);
    EXPECT_EQ(Text("cd"), "07");
}

TEST_F(TestMode, WriteBuildsTheRegistersFromTheCheckBoxes) {
    struct Case {
        std::vector<int> bits;
        std::vector<int> bytes;  // CDh, CEh, CFh
    } cases[] = {
        {{0, 15}, {0x00, 0x80, 0x01}},
        {{}, {0x00, 0x00, 0x00}},
        {{7, 8, 17}, {0x02, 0x01, 0x80}},
        {{1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 16, 18}, {0x05, 0x7E, 0x7E}},
    };
    // "Write" builds CDh from the boxes without reading this text box, then overwrites it.
    Type("cd", "zz");  // not converted by "Write": no message
    for (const Case& c : cases) {
        SetBits(c.bits);
        Clear();
        Click("writeBits");
        EXPECT_TRUE(ui.messages.isEmpty());
        EXPECT_EQ(hw->sim.RequestsText(), "C2 00, " + WriteBlock(0xCD, c.bytes));
        EXPECT_EQ(Text("cd"), QString::fromStdString(Hex(c.bytes[0])));
        EXPECT_EQ(Text("ce"), QString::fromStdString(Hex(c.bytes[1])));
        EXPECT_EQ(Text("cf"), QString::fromStdString(Hex(c.bytes[2])));
        // The check boxes are left as they are. Only the register boxes are rewritten.
        EXPECT_EQ(Checked(), c.bits);  // the check boxes stay as they are
    }
}

// A transfer of "&Unlock+Rd " that fails is told, and the register boxes are emptied: neither the
// bytes of the failed read nor what the boxes showed before reach the chip through "WrTMRegs*".
TEST_F(TestMode, AFailedUnlockOrReadSaysSoAndLeavesNoRegisterToWriteBack) {
    // The arguments 1 + 5 + 8 + 3 count the presence request, the five requests of the
    // table-select write, the eight of the code write, and the first three of the register read,
    // as WriteBlock and ReadBlock spell them.
    const std::pair<const char*, std::function<void(sim::BoardSim&)>> cases[] = {
        {"silent chip", [](sim::BoardSim& b) { b.SetChipPresent(false); }},
        {"read loses an answer", [](sim::BoardSim& b) { b.DropAnswers(1, 1 + 5 + 8 + 3); }},
    };
    for (const auto& [name, fault] : cases) {
        SCOPED_TRACE(name);
        Open();
        Type("cd", "12");
        Type("ce", "34");
        Type("cf", "56");
        fault(hw->sim);
        Click("unlockRead");
        EXPECT_EQ(ui.messages, QStringList{"Communication Error."});
        for (const char* box : {"cd", "ce", "cf"}) EXPECT_EQ(Text(box), "") << box;
        EXPECT_EQ(Text("unlock0"), "51");

        hw->sim.SetChipPresent(true);
        Clear();
        Click("writeRegisters");
        EXPECT_EQ(ui.messages,
                  (QStringList{"Invalid data in byte CDh.", "Invalid data in byte CEh.",
                               "Invalid data in byte CFh."}));
        // The emptied boxes are each invalid, so zeros are written instead of 12h 34h 56h.
        EXPECT_EQ(hw->sim.RequestsText(), "C2 00, " + WriteBlock(0xCD, {0x00, 0x00, 0x00}));
    }
}

// With the board silent, only the presence request is sent. The code box is still rewritten as
// "0B", while "cd" keeps its text because nothing was read.
TEST_F(TestMode, WithoutTheBoardNothingIsSentAndTheBoxesAreStillRewritten) {
    hw->sim.SetSilent(true);
    Type("cd", "a");
    Type("unlock0", "b");
    Click("unlockRead");
    EXPECT_EQ(hw->sim.RequestsText(), "C2 00");
    EXPECT_EQ(Text("unlock0"), "0B");
    EXPECT_EQ(Text("cd"), "a");  // nothing was read
    Clear();
    Click("writeRegisters");
    EXPECT_EQ(hw->sim.RequestsText(), "C2 00");
    // "WrTMRegs*" rewrites the box as "0A" even without the board. Its bit 1 ticks tmb17.
    EXPECT_EQ(Text("cd"), "0A");
    EXPECT_EQ(Checked(), (std::vector<int>{17}));
}

}  // namespace
