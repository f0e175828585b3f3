// "Cycle EE", "Log Temp", "Reads" and "Wiggle" against the simulated board, pauses recorded.
#include <QRegularExpression>
#include <QString>

#include "EnduranceTests.h"
#include "EngFixture.h"
#include "EngHost.h"

namespace {

// Two uppercase hex digits, e.g. 4 gives "04", in the format of RequestsText.
std::string Hex(int byte) { return QString::asprintf("%02X", byte).toStdString(); }

class Endurance : public EngFixture {
  protected:
    void SetUp() override { Open(); }
    // Wraps the fixture's board, UI and page so StressReads can be called directly. Status texts
    // go into `statuses`, and progress callbacks are dropped.
    EngHost Host() {
        return EngHost{*hw->board,
                       DeviceAddr::kMain,
                       app.DeviceVariant,
                       ui,
                       page.get(),
                       [this](const QString& text) { statuses << text; },
                       [](int, int, const char*) {}};
    }
    // Only the lengths of the recorded pauses, without their request counts.
    std::vector<int> Pauses() {
        std::vector<int> ms;
        for (const auto& p : ui.pauses) ms.push_back(p.milliseconds);
        return ms;
    }
};

constexpr const char* kCycleHeader = "QV7x EEPROM Write Cycling\r\n\r\nTable 2 (Resistor 0)\r\n";

// Each variant reopens the page and ends with TearDown, so the two runs share no traffic, log or
// statuses.
TEST_F(Endurance, CycleEeWithNoCyclesWritesTheHeaderAndDone) {
    for (int variant : {Variant::kQV7A, Variant::kQV7B}) {
        Open(variant);
        Type("cycles", "0");
        Click("cycleEE");
        const bool qv7b = variant == Variant::kQV7B;
        EXPECT_EQ(Log("QV7XEECycle.txt"),
                  std::string("QV7x EEPROM Write Cycling\r\n\r\n") +
                      (qv7b ? "Table 4" : "Table 2") +
                      " (Resistor 0)\r\nDone.  2W WR fails:0, 2W RD fails:0\r\n");
        // The presence query, then the single table-select write: 02 for QV7A, 04 for QV7B.
        EXPECT_EQ(hw->sim.RequestsText(),
                  "C2 00, A0 00, A1 A2, A1 7F, A1 " + Hex(qv7b ? 4 : 2) + ", A3 00");
        EXPECT_EQ(statuses, (QStringList{"EEPROM Write Cycling...", "Done."}));
        EXPECT_EQ(Status(), "Done.");
        TearDown();
    }
}

// Requests of one cycle (nine page writes of START, address, page address, eight bytes and
// STOP) and of one verification (the address phase, 72 reads and STOP).
constexpr size_t kCycleRequests = 9 * 12;
// The 72 reads are 9 pages of 8 bytes.
constexpr size_t kVerifyRequests = 5 + 72 + 1;
// The presence query and the table select come first.
constexpr size_t kLeadRequests = 1 + 5;

// The log line of a verification that found no bad byte, after `done` cycles.
std::string PassedLine(int done) {
    return QString::asprintf(
               "Passed at %d writes with 0 bad bytes. 2W WR fails:0, 2W RD fails:0\r\n", done)
        .toStdString();
}

// Cycles run in blocks of 1000, each with one verification. 1500 therefore runs two blocks and
// passes at 1000 and 2000.
TEST_F(Endurance, CycleEeRunsWholeBlocksOfAThousandEachVerified) {
    struct Case {
        const char* cycles;
        int blocks;
    } cases[] = {{"1000", 1}, {"1500", 2}};
    for (const Case& c : cases) {
        Open();
        Type("cycles", c.cycles);
        Click("cycleEE");
        std::string log = kCycleHeader;
        QStringList expectedStatuses{"EEPROM Write Cycling..."};
        for (int block = 1; block <= c.blocks; ++block) {
            log += PassedLine(1000 * block);
            expectedStatuses << QString("Passed %1 writes...").arg(1000 * block);
        }
        EXPECT_EQ(Log("QV7XEECycle.txt"), log + "Done.  2W WR fails:0, 2W RD fails:0\r\n");
        EXPECT_EQ(statuses, expectedStatuses << "Done.");

        // Every page write is followed by its 20 ms, every block by the 1000 ms before its
        // verification.
        size_t requests = kLeadRequests, at = 0;
        // One block is 9000 page writes of 12 requests each. With the lead and one verification
        // that makes 6 + 108000 + 78 = 108084 requests.
        for (int block = 0; block < c.blocks; ++block) {
            for (int write = 0; write < 1000 * 9; ++write, ++at) {
                requests += 12;
                ASSERT_LT(at, ui.pauses.size());
                ASSERT_EQ(ui.pauses[at].milliseconds, 20) << at;
                // The count is taken after the write's 12 requests, so each pause follows its
                // write rather than coming before it.
                ASSERT_EQ(ui.pauses[at].requestsBefore, requests) << at;
            }
            ASSERT_LT(at, ui.pauses.size());
            EXPECT_EQ(ui.pauses[at].milliseconds, 1000);
            EXPECT_EQ(ui.pauses[at].requestsBefore, requests);
            ++at;
            // The verification is sent after the 1000 ms pause.
            requests += kVerifyRequests;
        }
        // Any pause beyond the expected ones would fail here.
        EXPECT_EQ(ui.pauses.size(), at);
        EXPECT_EQ(hw->sim.RequestCount(), requests);

        // Page writes start at 80h, eight bytes of 55h each. The second page starts at 88h and the
        // ninth at C0h.
        std::string page = "A0 00, A1 A2, A1 80";
        for (int i = 0; i < 8; ++i) page += ", A1 55";
        // The pointer is set to 80h, then 72 reads follow, the last sent as A2 00 rather than A2
        // 01.
        std::string verify = "A0 00, A1 A2, A1 80, A0 00, A1 A3";
        for (int i = 0; i < 71; ++i) verify += ", A2 01";
        verify += ", A2 00, A3 00";
        const std::string traffic = hw->sim.RequestsText();
        EXPECT_TRUE(traffic.starts_with("C2 00, A0 00, A1 A2, A1 7F, A1 02, A3 00, " + page +
                                        ", A3 00, A0 00, A1 A2, A1 88, A1 55"));
        EXPECT_TRUE(
            traffic.ends_with(", A1 C0, A1 55, A1 55, A1 55, A1 55, A1 55, A1 55, A1 55, "
                              "A1 55, A3 00, " +
                              verify));
        // 80h to C7h are exactly the 72 cycled bytes. C8h, one past them, stays 00h.
        for (int a = 0x80; a <= 0xC7; ++a) EXPECT_EQ(hw->sim.PeekTable(2, uint8_t(a)), 0x55) << a;
        EXPECT_EQ(hw->sim.PeekTable(2, 0xC8), 0x00);
        TearDown();
    }
}

// Of the 1500 cycles only the first block runs. 9000 write pauses plus one verification pause give
// 9001.
TEST_F(Endurance, CycleEeEndsAtTheFirstVerificationWithABadByte) {
    hw->sim.SetReadCorruption(0x85, 0x01);  // one byte reads back 54h
    Type("cycles", "1500");
    Click("cycleEE");
    EXPECT_EQ(Log("QV7XEECycle.txt"),
              std::string(kCycleHeader) +
                  "Failed at 1000 writes with 1 bad bytes. 2W WR fails:0, 2W RD fails:0\r\n");
    EXPECT_EQ(statuses,
              (QStringList{"EEPROM Write Cycling...", "Failed at 1000 with 1 bad bytes."}));
    EXPECT_EQ(Status(), "Failed at 1000 with 1 bad bytes.");
    EXPECT_EQ(ui.pauses.size(), 9000u + 1);  // no second block
    EXPECT_EQ(hw->sim.RequestCount(), kLeadRequests + 1000 * kCycleRequests + kVerifyRequests);
}

// Nine writes fail in each cycle, yet the count is 1000, one per cycle. The single RD fail is the
// verification's address phase, and all 72 bytes are counted bad.
TEST_F(Endurance, CycleEeCountsFailedAcknowledgementsOncePerCycle) {
    hw->sim.SetChipPresent(false);
    Type("cycles", "1000");
    Click("cycleEE");
    // Every write of every cycle and the verification's address phase fail; the bytes that come
    // back from nobody are not 55h.
    EXPECT_EQ(Log("QV7XEECycle.txt"),
              std::string(kCycleHeader) +
                  "Failed at 1000 writes with 72 bad bytes. 2W WR fails:1000, 2W RD fails:1\r\n");
}

TEST_F(Endurance, WithoutTheBoardOrTheLogNothingIsSent) {
    // Folders take the log files' names, so neither log can be opened as a file.
    std::filesystem::create_directories(home.Data() / "QV7XEECycle.txt");
    std::filesystem::create_directories(home.Data() / "QV7XLogTemp.txt");
    for (const char* button : {"cycleEE", "logTemp"}) {
        Clear();
        Click(button);
        EXPECT_EQ(Status(), "Can't open file.\r\n") << button;
        // Only the presence query went out before the open failed.
        EXPECT_EQ(hw->sim.RequestsText(), "C2 00") << button;
    }
    // Last: after an unanswered presence query the link distrusts the next status answer, which
    // could be the late one.
    hw->sim.SetSilent(true);
    for (const char* button : {"cycleEE", "logTemp"}) {
        Clear();
        Click(button);
        EXPECT_EQ(ui.messages, QStringList{"No EV Kit found."}) << button;
        EXPECT_TRUE(statuses.isEmpty());
    }
}

TEST_F(Endurance, LogTempRowsAtNominalTimes) {
    hw->sim.PokeLower(0x60, 0x19);
    hw->sim.PokeLower(0x61, 0x80);
    const int words[] = {0x1234, 0x0102, 0xFFF8, 0x8000};
    for (int i = 0; i < 4; ++i) {
        // Each word is stored high byte first, at 62h to 69h. The log prints them unsigned: 1234h
        // as 4660 and FFF8h as 65528.
        hw->sim.PokeLower(uint8_t(0x62 + 2 * i), uint8_t(words[i] >> 8));
        hw->sim.PokeLower(uint8_t(0x63 + 2 * i), uint8_t(words[i] & 0xFF));
    }
    Type("logSamples", "3");
    Type("logDelay", "500");
    Click("logTemp");
    QString log = QString::fromStdString(Log("QV7XLogTemp.txt"));
    // The Time column shows nominal multiples of the 500 ms delay, not measured times. 6528 is
    // 1980h, built from the bytes at 60h and 61h.
    QRegularExpression expected(
        "^QV7x Temperature logger\t#Samples:3\tDelay\\(ms\\):500\r\n"
        "Starting Time:\\d{1,2}/\\d{1,2}/\\d{4}\t\\d{1,2}:\\d\\d:\\d\\d\r\n\r\n"
        "Time\tTemp\tTempC\tVccd\tMON1d\tMON2d\tMON3d\r\n"
        "0\t6528\t25.5000\t4660\t258\t65528\t32768\r\n"
        "500\t6528\t25.5000\t4660\t258\t65528\t32768\r\n"
        "1000\t6528\t25.5000\t4660\t258\t65528\t32768\r\n$");
    EXPECT_TRUE(expected.match(log).hasMatch()) << log.toStdString();
    // One pause follows every sample, the last one included.
    EXPECT_EQ(Pauses(), (std::vector<int>{500, 500, 500}));
    EXPECT_EQ(statuses, (QStringList{"Now logging temperature...", "Sample 1: 6528.  °C:25.5000",
                                     "Sample 2: 6528.  °C:25.5000", "Sample 3: 6528.  °C:25.5000",
                                     " Done."}));
    // Ten bytes from 60h per sample, after the presence query.
    std::string read = "A0 00, A1 A2, A1 60, A0 00, A1 A3";
    // Ten reads: nine sent as A2 01 and the last as A2 00.
    for (int i = 1; i < 10; ++i) read += ", A2 01";
    read += ", A2 00, A3 00";
    EXPECT_EQ(hw->sim.RequestsText(), "C2 00, " + read + ", " + read + ", " + read);
    // The log holds no byte outside ASCII.
    for (char c : Log("QV7XLogTemp.txt")) EXPECT_GE(c, 0);
}

TEST_F(Endurance, LogTempNegativeTemperatureAndAFailedSample) {
    hw->sim.PokeLower(0x60, 0xE7);
    hw->sim.PokeLower(0x61, 0x00);
    Type("logSamples", "1");
    Click("logTemp");
    std::string log = Log("QV7XLogTemp.txt");
    // E700h is 59136 unsigned. The expected -25.0000 fits that word taken as signed, -6400, and
    // divided by 256.
    EXPECT_NE(log.find("\r\n0\t59136\t-25.0000\t"), std::string::npos) << log;
    EXPECT_EQ(statuses[1], "Sample 1: 59136.  °C:-25.0000");

    hw->sim.SetChipPresent(false);
    Clear();
    Click("logTemp");
    EXPECT_EQ(Status(), "2-wire fail at sample #: 1.");
    log = Log("QV7XLogTemp.txt");
    // The failure text ends the log with no CRLF after it.
    EXPECT_TRUE(log.ends_with("MON3d\r\n2-wire fail at sample #: 1.")) << log;
}

TEST_F(Endurance, WiggleDrivesP6) {
    struct Case {
        bool leaveHigh;
        int edges;
    } cases[] = {{true, 3}, {false, 3}, {true, 1}, {false, 10}};
    // leaveHigh and edges are set again for each case, and Clear runs before each click, so every
    // case's traffic stands alone.
    for (const Case& c : cases) {
        Tick("leaveHigh", c.leaveHigh);
        Type("edges", QString::number(c.edges));
        Clear();
        Click("wiggle");
        std::string expected = "C2 00, A0 00, A1 A2";
        for (int i = 0; i < 8; ++i) expected += ", FA 01, FA 00";
        // Each rising edge is F6 00 then F6 01. Leaving the line low adds one more F6 00; with 10
        // edges, for example, the line ends at 0.
        for (int i = 0; i < c.edges; ++i) expected += ", F6 00, F6 01";
        if (!c.leaveHigh) expected += ", F6 00";
        EXPECT_EQ(hw->sim.RequestsText(), expected);
        EXPECT_EQ(hw->sim.LineLevel(0xF6), c.leaveHigh ? 1 : 0);
        EXPECT_EQ(Status(), QString("Done wiggling P6 for %1 rising edges.").arg(c.edges));
        EXPECT_TRUE(ui.messages.isEmpty());
    }
}

TEST_F(Endurance, WiggleRefusesEdgeCountsOutsideOneToTen) {
    // The range is checked before any traffic: only the presence query goes out.
    for (const char* edges : {"0", "11", "-3"}) {
        Type("edges", edges);
        Clear();
        Click("wiggle");
        EXPECT_EQ(ui.messages, QStringList{"Invalid # of rising edges: 1-10"});
        EXPECT_EQ(Status(), "Wiggling not performed!");
        EXPECT_EQ(hw->sim.RequestsText(), "C2 00");
    }
    hw->sim.SetChipPresent(false);
    Type("edges", "2");
    Click("wiggle");
    EXPECT_EQ(Status(), "Error wiggling P6.");
    // With the board silent, neither a status nor a message is produced.
    hw->sim.SetSilent(true);
    Type("status", "kept");
    Clear();
    Click("wiggle");
    EXPECT_TRUE(statuses.isEmpty());
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(Endurance, ReadsMarksEachReadAndEachFailedStep) {
    auto* reads = page->findChild<QAbstractButton*>("reads");
    ASSERT_NE(reads, nullptr);
    // The button is hidden and disabled, so a click on it does nothing. StressReads is called
    // directly instead.
    reads->click();  // hidden and disabled: nothing happens
    EXPECT_EQ(hw->sim.RequestsText(), "");

    StressReads(Host(), 3);
    std::string one = "F2 01, F2 00, A0 00, A1 A2, A1 60, A0 00, A1 A3, A2 01, A2 00, A3 00";
    EXPECT_EQ(hw->sim.RequestsText(), "C2 00, " + one + ", " + one + ", " + one);
    EXPECT_EQ(statuses, (QStringList{"Now Testing...", "No 2-wire failures.  No of Reads: 3"}));

    hw->sim.SetChipPresent(false);  // the three address bytes go unanswered
    Clear();
    StressReads(Host(), 2);
    // Each unanswered address byte is followed by an F1 01, F1 00 pair, and the read still runs to
    // its end.
    std::string failing =
        "F2 01, F2 00, A0 00, A1 A2, F1 01, F1 00, A1 60, F1 01, F1 00, A0 00, A1 A3, F1 01, "
        "F1 00, A2 01, A2 00, A3 00";
    EXPECT_EQ(hw->sim.RequestsText(), "C2 00, " + failing + ", " + failing);
    // The fail count adds up across reads: each failing read adds one, and "....Done" closes the
    // run.
    EXPECT_EQ(statuses, (QStringList{"Now Testing...", "2-wire fails: 1,  Read#: 1, Location: 68",
                                     "2-wire fails: 2,  Read#: 2, Location: 68", "....Done"}));
}

}  // namespace
