// "Begin Testing" of "Sweep Resistance": the checks, the chip in manual mode and back, a row of
// instrument readings per position, and every failure.
#include <QString>
#include <cstdio>

#include "EngFixture.h"

namespace {

// Formats a byte as two uppercase hex digits, the form the simulator's request log uses: 127 gives
// "7F" and 5 gives "05".
std::string Hex(int byte) { return QString::asprintf("%02X", byte).toStdString(); }

// The board requests that read one chip register, as the simulator's request log spells them. Only
// the address varies, and it is the third request.
std::string Read1(int address) {
    return "A0 00, A1 A2, A1 " + Hex(address) + ", A0 00, A1 A3, A2 00, A3 00";
}
// The board requests that write one byte to a chip register, with the address followed by the
// data.
std::string Write1(int address, int data) {
    return "A0 00, A1 A2, A1 " + Hex(address) + ", A1 " + Hex(data) + ", A3 00";
}

// The resistor between the terminals: 1 kΩ plus 100 Ω a position.
struct Load {
    // The simulator whose settings table gives the resistance, and which Ohms puts into the faults
    // configured below.
    sim::BoardSim* board;
    // The settings table whose kResistor0 byte sets the resistance. It is table 1 for QV7A, so the
    // position written by the sweep sets the load.
    int table;
    // Counts calls to Ohms, one for each instrument reading.
    int readings = 0;
    int failAfter = -1;      // the chip stops answering after this many readings
    bool boardGoes = false;  // ... and with it the whole board
    int notReadyAfter = -1;  // the presence test after this many readings says "not ready"
};
// Load callback for the simulated instrument. Each call counts one reading, sets up any fault due
// at that count, and returns 1000 Ω plus 100 Ω for each step of the table's kResistor0. At
// position 255 that is 1000 + 25500 = 26500 Ω.
double Ohms(void* context) {
    auto* load = static_cast<Load*>(context);
    // Tested before the increment, so the status byte changes during the reading numbered
    // notReadyAfter. The presence test that comes next sees it. A value of -1 never matches,
    // because readings + 1 is at least 1.
    if (load->readings + 1 == load->notReadyAfter) load->board->SetStatusByteAt(1, 0x0A);
    // The incremented count is compared with failAfter, so the fault strikes during the reading
    // numbered failAfter itself. With failAfter 4 and one sample per position, that is the fourth
    // position's reading.
    if (++load->readings == load->failAfter) {
        if (load->boardGoes)
            load->board->SetSilent(true);
        else
            load->board->SetChipPresent(false);
    }
    // The resistance is read after any fault is set, so this reading is still answered.
    return 1000.0 + 100.0 * load->board->PeekTable(load->table, Reg::kResistor0);
}
// The current that Ohm's law gives at a position, in the log's "%+.6E" form. At 2.0 V and position
// 0 it is 2 / 1000 = "+2.000000E-03".
std::string Amps(double volts, int position) {
    char text[32];
    // Thirty-two characters hold a signed mantissa with six decimals and an exponent.
    std::snprintf(text, sizeof text, "%+.6E", volts / (1000.0 + 100.0 * position));
    return text;
}

class ResistanceSweep : public EngFixture {
  protected:
    // Must run before each Begin. It opens the page for the variant and ties the load to that
    // variant's settings table. It then leaves the chip with table 5 selected and TEN set, which
    // the sweep has to clear and later put back.
    void OpenFor(int variant) {
        Open(variant);
        // A fresh Load resets the reading count and every fault field, so each OpenFor in a loop
        // starts clean.
        load = {&hw->sim, SettingsTableFor(variant)};
        // The load is a fixture member, so its address stays valid for the whole test.
        qv7xsim_gpib_set_load(Ohms, &load);
        hw->sim.PokeLower(Reg::kTableSelect, 0x05);
        hw->sim.PokeTable(load.table, Reg::kMode, Bit::TEN);
    }
    void SetUp() override { OpenFor(Variant::kQV7A); }
    void Begin() { Click("rBegin"); }
    // The first tab-separated field of each log row is the position that was measured.
    std::vector<std::string> Positions() {
        std::vector<std::string> positions;
        for (const auto& row : Rows("Rout0.txt"))
            positions.push_back(row.substr(0, row.find('\t')));
        return positions;
    }
    Load load{};
};

// With the default fields, the positions run from 0 to 255 in steps of 1, with four samples each.
// That gives 256 rows of four cells and 1024 instrument readings.
TEST_F(ResistanceSweep, InitialFieldsGive256RowsOfReadingsThatFollowThePosition) {
    qv7xsim_gpib_set_levels(2.0, 0.001);
    Tick("r0");
    Begin();
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
    std::string log = Log("Rout0.txt");
    EXPECT_EQ(log.substr(0, log.find("\r\n")),
              "DAC\t1\t2\t3\t4\tDelay(ms)=1\tForcing V=+2.000000E+00");
    std::vector<std::string> rows = Rows("Rout0.txt");
    ASSERT_EQ(rows.size(), 256u);
    // Both ends and two inner positions are checked. All four samples at a position are equal
    // because the load depends only on the position.
    for (int p : {0, 1, 128, 255}) {
        std::string a = Amps(2.0, p);
        EXPECT_EQ(rows[p], std::to_string(p) + "\t" + a + "\t" + a + "\t" + a + "\t" + a);
    }
    EXPECT_FALSE(log.ends_with("\r\n"));  // no line end after the last row

    // Table 1 for the sweep, TEN cleared, each position written when the board is there, then,
    // with the board still there, the mode byte with TEN and AEN set and the table select as
    // it was.
    std::string expected = "C2 00, " + Read1(0x7F) + ", " + Write1(0x7F, 1) + ", " + Read1(0x80) +
                           ", " + Write1(0x80, 0x00);
    // The position is written to register 82h of table 1. After the last position, kResistor0
    // holds 255.
    for (int p = 0; p < 256; ++p) expected += ", C2 00, " + Write1(0x82, p);
    expected += ", C2 00, " + Write1(0x80, 0x03) + ", " + Write1(0x7F, 0x05);
    EXPECT_EQ(hw->sim.RequestsText(), expected);
    EXPECT_EQ(hw->sim.PeekTable(1, Reg::kMode), Bit::TEN | Bit::AEN);
    EXPECT_EQ(hw->sim.PeekLower(Reg::kTableSelect), 0x05);
    EXPECT_EQ(hw->sim.PeekTable(1, Reg::kResistor0), 255);

    std::vector<std::string> calls = Calls();
    // The first 14 instrument calls: open, identify, query the output state, function and level,
    // set the returned element, then take the first reading.
    std::vector<std::string> head(calls.begin(), calls.begin() + 14);
    EXPECT_EQ(head,
              (std::vector<std::string>{
                  "ibdev 0 23 0 13 1 0", "ibln 32 23 0", "ibclr 32", "ibwrt 32 *IDN?",
                  "ibrd 32 100", "ibwrt 32 :OUTP:STAT?", "ibrd 32 100", "ibwrt 32 :SOUR:FUNC:MODE?",
                  "ibrd 32 100", "ibwrt 32 :SOUR:VOLT:LEV:AMPL?", "ibrd 32 100",
                  "ibwrt 32 :FORM:ELEM CURRENT", "ibwrt 32 :READ?", "ibrd 32 100"}));
    // 256 positions × 4 samples = 1024 readings.
    EXPECT_EQ(CountCalls("ibwrt 32 :READ?"), 1024);
    // The instrument is taken offline first, and board index 0 is taken offline last.
    EXPECT_EQ(calls[calls.size() - 2], "ibonl 32 0");
    EXPECT_EQ(calls.back(), "ibonl 0 0");
    // A sweep that ends normally leaves the output on, unlike the failure cases below.
    EXPECT_EQ(qv7xsim_gpib_output(), 1);
    EXPECT_EQ(Status(), FilesWritten());
    // Percentages are whole numbers: 100 × 1 / 1024 is below 1, so the first sample shows 0 %.
    EXPECT_EQ(statuses[2], "Testing... 0 % done.");  // 1 of 1024 samples
    // The last status is the files-written message, so 100 % comes just before it.
    EXPECT_EQ(statuses[statuses.size() - 2], "Testing... 100 % done.");
}

// Start 0, step 3 and stop 10 give 0, 3, 6 and 9. The next position, 12, would pass the stop, so
// 10 is never written.
TEST_F(ResistanceSweep, PositionsStepWithoutPassingTheStop) {
    Tick("r0");
    Type("rStop", "10");
    Type("rStep", "3");
    Type("rSamples", "1");
    Type("rDelay", "7");
    Begin();
    EXPECT_EQ(Positions(), (std::vector<std::string>{"0", "3", "6", "9"}));
    std::string traffic = hw->sim.RequestsText();
    for (int p : {0, 3, 6, 9}) EXPECT_NE(traffic.find(Write1(0x82, p)), std::string::npos) << p;
    EXPECT_EQ(traffic.find(Write1(0x82, 10)), std::string::npos);
    // The delay after each position, then 30 ms before the sample.
    std::vector<int> pauses;
    for (const auto& p : ui.pauses) pauses.push_back(p.milliseconds);
    // One sample per position, so each of the four positions adds its own delay and then one 30 ms
    // pause.
    EXPECT_EQ(pauses, (std::vector<int>{7, 30, 7, 30, 7, 30, 7, 30}));
}

// Sweeping resistor 1 writes register 83h, so kResistor0 stays at 0 and the load stays at 1000 Ω.
// Sourcing 0.0005 A through it reads 0.0005 × 1000 = 0.5 V in every cell.
TEST_F(ResistanceSweep, Resistor1AndCurrentSourcing) {
    qv7xsim_gpib_set_function("CURR");
    qv7xsim_gpib_set_levels(1.0, 0.0005);
    hw->sim.PokeTable(1, Reg::kResistor0, 0);
    Tick("r1");
    Type("rStart", "4");
    Type("rStop", "5");
    Type("rSamples", "2");
    Begin();
    EXPECT_EQ(Log("Rout1.txt"),
              "DAC\t1\t2\tDelay(ms)=1\tForcing I=+5.000000E-04"
              "\r\n4\t+5.000000E-01\t+5.000000E-01\r\n5\t+5.000000E-01\t+5.000000E-01");
    EXPECT_TRUE(Called("ibwrt 32 :SOUR:CURR:LEV:AMPL?"));
    EXPECT_TRUE(Called("ibwrt 32 :FORM:ELEM VOLT"));
    EXPECT_NE(hw->sim.RequestsText().find(Write1(0x83, 5)), std::string::npos);
}

// With the stop at 1, positions 0 and 1 give two rows once the output has been switched on.
TEST_F(ResistanceSweep, OutputOffIsSwitchedOn) {
    qv7xsim_gpib_set_output(0);
    Tick("r0");
    Type("rStop", "1");
    Begin();
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_TRUE(Called("ibwrt 32 :OUTP:STAT 1"));
    EXPECT_EQ(qv7xsim_gpib_output(), 1);
    EXPECT_EQ(Rows("Rout0.txt").size(), 2u);
}

// For each model, the sweep selects that model's table, clears only TEN in its mode byte, and at
// the end writes the old mode with TEN and AEN set. With QV7DE, 0xF0 | AEN comes back as 0xF0 |
// TEN | AEN. QV7C, which had neither bit, gets both.
TEST_F(ResistanceSweep, TheSettingsTableOfTheModelAndTheModeBitsRestoredWithAen) {
    struct Case {
        int variant;
        int table;
        uint8_t modeBefore;
    } cases[] = {{Variant::kQV7B, 3, Bit::TEN},
                 {Variant::kQV7C, 1, 0x00},
                 {Variant::kQV7DE, 1, 0xF0 | Bit::AEN}};
    for (const Case& c : cases) {
        OpenFor(c.variant);
        hw->sim.PokeTable(c.table, Reg::kMode, c.modeBefore);
        Tick("r0");
        Type("rStop", "2");
        Begin();
        std::string traffic = hw->sim.RequestsText();
        // rfind from index 0 can only match at index 0, so this checks that the traffic starts
        // with the manual-mode sequence.
        EXPECT_EQ(traffic.rfind("C2 00, " + Read1(0x7F) + ", " + Write1(0x7F, c.table) + ", " +
                                    Read1(0x80) + ", " + Write1(0x80, c.modeBefore & ~Bit::TEN),
                                0),
                  0u)
            << c.variant;
        EXPECT_EQ(hw->sim.PeekTable(c.table, Reg::kMode), c.modeBefore | Bit::TEN | Bit::AEN);
        EXPECT_EQ(hw->sim.PeekLower(Reg::kTableSelect), 0x05);
        EXPECT_TRUE(traffic.ends_with(Write1(0x80, c.modeBefore | 3) + ", " + Write1(0x7F, 5)))
            << traffic.substr(traffic.size() - 80);
        // OpenFor opens the page again on the next pass, so each case is torn down by hand.
        TearDown();
    }
}

// Each case leaves everything valid up to the one check it fails. Where several fields are bad,
// only the first check in order is reported. For example, start -1 with stop 256 and step 0
// reports only the start. A step of 11 over a span of 10 fails, as does start 9 with stop 5 even
// with a delay of -5.
TEST_F(ResistanceSweep, ChecksInTheirOrderTouchNothing) {
    struct Case {
        bool r0, r1;
        const char *start, *stop, *step, *delay, *samples;
        const char* message;
    } cases[] = {
        {false, false, "0", "255", "1", "1", "4", "No input selected."},
        {true, true, "-1", "255", "1", "1", "4", "Only 1 resistor can be swept at a time."},
        {true, false, "-1", "256", "0", "1", "4", "Invalid Start value."},
        {false, true, "256", "255", "1", "1", "4", "Invalid Start value."},
        {true, false, "0", "256", "0", "1", "4", "Invalid Stop value."},
        {true, false, "0", "-1", "1", "1", "4", "Invalid Stop value."},
        {true, false, "0", "10", "0", "1", "4", "Invalid Step value."},
        {true, false, "0", "10", "11", "1", "0", "Invalid Step value."},
        {true, false, "0", "10", "1", "1", "0", "Invalid number of samples."},
        {true, false, "0", "10", "1", "1", "33", "Invalid number of samples."},
        {true, false, "5", "5", "1", "1", "4",
         "Stop must be greater than Start!  Use negative step size instead."},
        {true, false, "9", "5", "1", "-5", "4",
         "Stop must be greater than Start!  Use negative step size instead."},
        {true, false, "0", "5", "1", "1001", "4", "Invalid delay value."},
        {true, false, "0", "5", "1", "-1", "1", "Invalid delay value."},
        {true, false, "0", "5", "1.5", "1", "1", "Please enter an integer."},
    };
    for (const Case& c : cases) {
        Tick("r0", c.r0);
        Tick("r1", c.r1);
        Type("rStart", c.start);
        Type("rStop", c.stop);
        Type("rStep", c.step);
        Type("rDelay", c.delay);
        Type("rSamples", c.samples);
        Clear();
        Begin();
        EXPECT_EQ(ui.messages, QStringList{c.message}) << c.message;
        // A rejected entry reaches neither the instrument, the chip nor the log files.
        EXPECT_TRUE(Calls().empty()) << c.message;
        EXPECT_EQ(hw->sim.RequestsText(), "") << c.message;
        EXPECT_FALSE(LogExists("Rout0.txt") || LogExists("Rout1.txt")) << c.message;
    }
}

// The nth call of each kind maps to the instrument setup order. The second ibwrt is :OUTP:STAT?,
// the third is the :OUTP:STAT 1 switch-on when the output starts off and otherwise MODE?, the
// fourth is the level query, and the fifth is FORM:ELEM. All of these come before the chip is
// touched.
TEST_F(ResistanceSweep, InstrumentFailuresLeaveTheLogEmptyAndTheOutputOff) {
    struct Case {
        const char* call;
        int nth;
        bool outputOffAtStart;
        const char* caption;
    } cases[] = {
        {"ibwrt", 2, false, ":OUTP:STAT? Error"}, {"ibrd", 2, false, "ibrd Error"},
        {"ibwrt", 3, true, ":OUTP:STAT 1 Error"}, {"ibwrt", 3, false, "MODE? Error"},
        {"ibrd", 3, false, "ibrd Error"},         {"ibwrt", 4, false, "Force Level Error"},
        {"ibrd", 4, false, "Force Level Error"},  {"ibwrt", 5, false, "FORM:ELEM Error"},
    };
    Tick("r0");
    for (const Case& c : cases) {
        qv7xsim_gpib_reset();
        // The load is installed again after the reset, before the case's output state and failing
        // call are set.
        qv7xsim_gpib_set_load(Ohms, &load);
        qv7xsim_gpib_set_output(c.outputOffAtStart ? 0 : 1);
        qv7xsim_gpib_fail_call(c.call, c.nth, 6);
        Clear();
        Begin();
        ASSERT_EQ(ui.critical.size(), 1) << c.caption;
        EXPECT_TRUE(ui.critical[0].startsWith(QString(c.caption) + "  ibsta = &H8000 < ERR >"))
            << ui.critical[0].toStdString();
        EXPECT_EQ(Log("Rout0.txt"), "") << c.caption;
        // The status stays at the identification message, because the failure comes after it.
        EXPECT_EQ(Status(), "Keithley 2400 found.");
        EXPECT_EQ(qv7xsim_gpib_output(), 0) << c.caption;
        EXPECT_EQ(Calls().back(), "ibonl 0 0") << c.caption;
        EXPECT_EQ(hw->sim.RequestsText(), "") << c.caption;  // the chip is not touched
    }
}

// A source function that is neither voltage nor current is reported as a plain message, not a
// critical one. The output is left off.
TEST_F(ResistanceSweep, AnUnknownSourceFunction) {
    qv7xsim_gpib_set_function("RES");
    Tick("r0");
    Begin();
    EXPECT_EQ(ui.messages, QStringList{"Keithley 2400 Error"});
    EXPECT_TRUE(ui.critical.isEmpty());
    EXPECT_EQ(Log("Rout0.txt"), "");
    EXPECT_EQ(qv7xsim_gpib_output(), 0);
    EXPECT_EQ(Calls().back(), "ibonl 0 0");
}

TEST_F(ResistanceSweep, AFailedReadingKeepsTheRowsAndLeavesTheChipInManualSetting) {
    Tick("r0");
    Type("rStop", "10");
    Type("rSamples", "2");
    // Five setup writes come before the first :READ?, so the tenth ibwrt is the fifth :READ?. With
    // two samples per position, that is the first sample of position 2, whose row is already
    // started.
    qv7xsim_gpib_fail_call("ibwrt", 5 + 5, 6);  // the fifth :READ?, first sample of position 2
    Begin();
    ASSERT_EQ(ui.critical.size(), 1);
    EXPECT_TRUE(ui.critical[0].startsWith("READ? Error  ibsta = &H8000 < ERR >"));
    EXPECT_EQ(Positions(), (std::vector<std::string>{"0", "1", "2"}));
    // Stop 10 with two samples gives 11 × 2 = 22 samples. 4 / 22 is 18.2 %, shown as 18.
    EXPECT_EQ(Status(), "Testing... 18 % done.");  // 4 of 22 samples
    // After a failed reading, TEN stays cleared and table 1 stays selected: the chip is not
    // restored.
    EXPECT_EQ(hw->sim.PeekTable(1, Reg::kMode) & Bit::TEN, 0);
    EXPECT_EQ(hw->sim.PeekLower(Reg::kTableSelect), 0x01);
    EXPECT_EQ(qv7xsim_gpib_output(), 0);
    EXPECT_EQ(Calls().back(), "ibonl 0 0");

    qv7xsim_gpib_reset();
    qv7xsim_gpib_set_load(Ohms, &load);
    // Four setup reads come before the first reading, so the seventh ibrd is the third reading.
    // That is position 1's first sample, so rows 0 and 1 exist.
    qv7xsim_gpib_fail_call("ibrd", 4 + 3, 6);  // the third reading
    Clear();
    Begin();
    ASSERT_EQ(ui.critical.size(), 1);
    EXPECT_TRUE(ui.critical[0].startsWith("READ? Error"));
    EXPECT_EQ(Positions(), (std::vector<std::string>{"0", "1"}));
}

// A position that could not be set (here its presence test says "not ready") is not measured:
// its cells stay empty, and the end of the sweep tells how many samples that was.
TEST_F(ResistanceSweep, APositionThatWasNotSetLeavesItsCellsEmptyAndIsCounted) {
    Tick("r0");
    Type("rStop", "2");
    Type("rSamples", "2");
    // Positions 0 to 2 with two samples each make six samples. Position 1 is skipped, so only four
    // :READ? calls are made and two samples go unread.
    load.notReadyAfter = 2;  // the second reading of position 0, before position 1 is set
    Begin();
    const std::string a0 = Amps(1.0, 0), a2 = Amps(1.0, 2);
    EXPECT_EQ(Rows("Rout0.txt"),
              (std::vector<std::string>{"0\t" + a0 + "\t" + a0, "1\t\t", "2\t" + a2 + "\t" + a2}));
    EXPECT_EQ(CountCalls("ibwrt 32 :READ?"), 4);
    EXPECT_EQ(ui.messages,
              QStringList{"2 of 6 samples could not be read; their cells in the logs are empty."});
    EXPECT_EQ(Status(), FilesWritten());
}

// The chip does not answer, so reading the table select fails. The sweep ends after the log
// heading, with no reading taken and the output off.
TEST_F(ResistanceSweep, AChipThatDoesNotAnswerIsNeverWrittenFromAFailedRead) {
    hw->sim.SetChipPresent(false);
    Tick("r0");
    Begin();
    EXPECT_EQ(ui.messages, QStringList{"Communication Error while setting to manual mode."});
    EXPECT_EQ(Log("Rout0.txt"), "DAC\t1\t2\t3\t4\tDelay(ms)=1\tForcing V=+1.000000E+00");
    // The table select read failed: nothing is written to the chip at all.
    EXPECT_EQ(hw->sim.RequestsText(), "C2 00, " + Read1(0x7F));
    EXPECT_FALSE(Called("ibwrt 32 :READ?"));
    EXPECT_EQ(qv7xsim_gpib_output(), 0);
    EXPECT_EQ(Calls().back(), "ibonl 0 0");
}

TEST_F(ResistanceSweep, AFailedRestoreIsReportedAndTheResultKept) {
    Tick("r0");
    Type("rStop", "3");
    Type("rSamples", "1");
    // With the stop at 3 and one sample each, the fourth reading is the last. The chip vanishes
    // then, so the restore fails.
    load.failAfter = 4;  // the chip goes away during the last reading
    Begin();
    EXPECT_EQ(ui.messages,
              QStringList{"Communication Error while restoring table select and mode bytes."});
    EXPECT_EQ(Positions(), (std::vector<std::string>{"0", "1", "2", "3"}));
    EXPECT_EQ(Status(), FilesWritten());
    EXPECT_EQ(Calls().back(), "ibonl 0 0");
    // The output stays on here, although the restore failed.
    EXPECT_EQ(qv7xsim_gpib_output(), 1);
}

TEST_F(ResistanceSweep, ABoardGoneBeforeTheRestoreIsNotWritten) {
    Tick("r0");
    Type("rStop", "1");
    Type("rSamples", "1");
    // The board falls silent during the second and last reading.
    load.failAfter = 2;  // the board goes during the last reading
    load.boardGoes = true;
    Begin();
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(Positions(), (std::vector<std::string>{"0", "1"}));
    // Only a presence request follows the last position. No restore is written and no message is
    // shown.
    EXPECT_TRUE(hw->sim.RequestsText().ends_with(Write1(0x82, 1) + ", C2 00"))
        << hw->sim.RequestsText();
    // The mode byte keeps the TEN-cleared value from the manual setting.
    EXPECT_EQ(hw->sim.PeekTable(1, Reg::kMode), 0x00);  // still in manual setting
    EXPECT_EQ(Status(), FilesWritten());
    EXPECT_EQ(Calls().back(), "ibonl 0 0");
}

TEST_F(ResistanceSweep, ALogThatCannotBeCreatedEndsTheSweepBeforeTheInstrument) {
    // A directory at the log's path makes the file impossible to create. The sweep ends before any
    // instrument call or chip request.
    std::filesystem::create_directories(home.Data() / "Rout0.txt");
    Tick("r0");
    Begin();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].startsWith("Can't create "));
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(hw->sim.RequestsText(), "");
}

}  // namespace
