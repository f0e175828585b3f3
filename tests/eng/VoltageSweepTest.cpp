// "&Begin Testing" of "Sweep Voltage" against the simulated board and instrument: the checks,
// the points, the log files byte for byte, the instrument calls and every failure.
#include <QLocale>
#include <QString>
#include <cstdio>
#include <functional>

#include "EngFixture.h"

namespace {

// The identification every sweep starts with: board 0 opened, the listener checked on the device
// the later calls address as 32, the device cleared, then its identity asked for and read back.
constexpr const char* kFound[] = {"ibdev 0 23 0 13 1 0", "ibln 32 23 0", "ibclr 32",
                                  "ibwrt 32 *IDN?", "ibrd 32 100"};
// Asked only after a Keithley 2400 is recognised; an answer of off ends the sweep before any level
// is forced.
constexpr const char* kOutputQuery[] = {"ibwrt 32 :OUTP:STAT?", "ibrd 32 100"};
// The device is released first, then its board; every run here that opened an interface ends with
// this pair.
constexpr const char* kOffline[] = {"ibonl 32 0", "ibonl 0 0"};

// Sets one level with auto range off; with an empty argument it is the prefix PointVoltages
// matches on.
std::string Point(const char* volts) {
    return std::string("ibwrt 32 :SOUR:VOLT:RANG:AUTO OFF;:SOUR:VOLT:IMM:AMPL ") + volts;
}

// BoardPresent, then the twelve converter bytes from 60h in one transfer.
std::string SampleTraffic() {
    // Six leading requests, eleven repeats and a closing pair make 19 requests per sample, the
    // figure the DropAnswers offset further down counts on.
    std::string text = "C2 00, A0 00, A1 A2, A1 60, A0 00, A1 A3";
    for (int i = 1; i < 12; ++i) text += ", A2 01";
    return text + ", A2 00, A3 00";
}

// The chip's MON1 word follows the forced voltage, a count per millivolt.
void FollowLevel(void* context, double volts) {
    // Registered as the simulated instrument's level listener with the board as context, so each
    // forced level rewrites the MON1 word before that level's samples are read.
    auto* board = static_cast<sim::BoardSim*>(context);
    // Rounded to the nearest count: 2.0 V gives 2000, written as 07h then D0h; a negative level
    // such as -0.5 V is held at 0.
    int counts = static_cast<int>(volts * 1000 + 0.5);
    if (counts < 0) counts = 0;
    board->PokeLower(Reg::kMon1, uint8_t(counts >> 8));
    board->PokeLower(Reg::kMon1 + 1, uint8_t(counts & 0xFF));
}

// Each test starts with the page already open; Begin presses the sweep button by its object name.
class VoltageSweep : public EngFixture {
  protected:
    void SetUp() override { Open(); }
    void Begin() { Click("vBegin"); }
    // Returns the text after the Point prefix of each level write, in call order, so tests compare
    // levels without the rest of the traffic.
    std::vector<std::string> PointVoltages() {
        std::vector<std::string> volts;
        for (const auto& call : Calls())
            if (call.rfind(Point(""), 0) == 0) volts.push_back(call.substr(Point("").size()));
        return volts;
    }
};

TEST_F(VoltageSweep, InitialFieldsGiveSixPointsOfFourSamples) {
    // The temperature word 19h 80h is 6528, the value every Temperature.txt cell must show.
    hw->sim.PokeLower(Reg::kTemperature, 0x19);
    hw->sim.PokeLower(Reg::kTemperature + 1, 0x80);
    // Makes MON1 follow the forced level, so the Mon1 log reads 1000 counts per volt.
    qv7xsim_gpib_set_level_listener(FollowLevel, &hw->sim);
    Tick("vTemp");
    Tick("vMon1");
    // The untouched fields give start 0, stop 5, step 1, four samples and a 1 ms delay, as the
    // logs' headers and first columns show.
    Begin();

    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
    EXPECT_EQ(Log("Temperature.txt"),
              "Force\t1\t2\t3\t4\tDelay(ms)=1"
              "\r\n0.0000\t6528\t6528\t6528\t6528\r\n1.0000\t6528\t6528\t6528\t6528"
              "\r\n2.0000\t6528\t6528\t6528\t6528\r\n3.0000\t6528\t6528\t6528\t6528"
              "\r\n4.0000\t6528\t6528\t6528\t6528\r\n5.0000\t6528\t6528\t6528\t6528");
    EXPECT_EQ(Log("Mon1.txt"),
              "Force\t1\t2\t3\t4\tDelay(ms)=1"
              "\r\n0.0000\t0\t0\t0\t0\r\n1.0000\t1000\t1000\t1000\t1000"
              "\r\n2.0000\t2000\t2000\t2000\t2000\r\n3.0000\t3000\t3000\t3000\t3000"
              "\r\n4.0000\t4000\t4000\t4000\t4000\r\n5.0000\t5000\t5000\t5000\t5000");
    // Only ticked inputs get a log file.
    for (const char* other : {"Vcc.txt", "Mon2.txt", "Mon3.txt", "Mon4.txt"})
        EXPECT_FALSE(LogExists(other)) << other;

    std::vector<std::string> expected(std::begin(kFound), std::end(kFound));
    expected.insert(expected.end(), std::begin(kOutputQuery), std::end(kOutputQuery));
    // Each level gets one level write and one reading, however many samples the board takes for
    // it.
    for (const char* v : {"0.0000", "1.0000", "2.0000", "3.0000", "4.0000", "5.0000"}) {
        expected.push_back(Point(v));
        expected.push_back("ibwrt 32 :VOLT:RANG:AUTO OFF;:READ?");
        expected.push_back("ibrd 32 100");
    }
    expected.insert(expected.end(), std::begin(kOffline), std::end(kOffline));
    EXPECT_EQ(Calls(), expected);

    std::string samples;
    // Six levels of four samples make 24 transfers; each reads the whole converter block in one go
    // even though only two inputs are ticked.
    for (int i = 0; i < 24; ++i) samples += (i ? ", " : "") + SampleTraffic();
    EXPECT_EQ(hw->sim.RequestsText(), samples);

    // The delay after each new level, then 30 ms before each sample.
    ASSERT_EQ(ui.pauses.size(), 30u);
    // Per level one delay and four 30 ms waits: every fifth pause, from the first, is the 1 ms
    // delay, and 6 × 5 = 30 in all.
    for (size_t i = 0; i < ui.pauses.size(); ++i)
        EXPECT_EQ(ui.pauses[i].milliseconds, i % 5 == 0 ? 1 : 30) << i;

    // Two opening lines, 24 progress lines and the final one; the percentage is truncated, so 1 of
    // 24 samples shows 4 rather than 4.17.
    ASSERT_EQ(statuses.size(), 27);
    EXPECT_EQ(statuses[0], "Testing...");
    EXPECT_EQ(statuses[1], "Keithley 2400 found.");
    EXPECT_EQ(statuses[2], "Testing... 4 % done.");
    EXPECT_EQ(statuses[25], "Testing... 100 % done.");
    EXPECT_EQ(Status(), FilesWritten());
    EXPECT_EQ(qv7xsim_gpib_output(), 1);  // left on at the last level after a good sweep
}

TEST_F(VoltageSweep, PointsForStepsThatDoNotLandOnTheStop) {
    // Each case gives the typed start, stop and step and the levels expected in sweep order; a
    // negative step runs from the stop down to the start.
    struct Case {
        const char* start;
        const char* stop;
        const char* step;
        std::vector<std::string> volts;
    } cases[] = {
        {"0", "5", "-1", {"5.0000", "4.0000", "3.0000", "2.0000", "1.0000", "0.0000"}},
        {"0", "5", "2", {"0.0000", "2.0000", "4.0000"}},
        {"0", "0.001", "0.0005", {"0.0000", "0.0005", "0.0010"}},
        {"-0.5", "0.5", "0.5", {"-0.5000", "0.0000", "0.5000"}},
        {"1", "2", "0.3", {"1.0000", "1.3000", "1.6000", "1.9000"}},
        {"1.23456", "1.5", "-0.2", {"1.5000", "1.3000"}},
        {"0.1", "0.3", "0.1", {"0.1000", "0.2000", "0.3000"}},
        {"0.1", "0.3", "-0.1", {"0.3000", "0.2000", "0.1000"}},
        {"0", "4.9999999", "1", {"0.0000", "1.0000", "2.0000", "3.0000", "4.0000"}},
    };
    // One input and one sample keep each case's log at one row per level.
    Tick("vVcc");
    Type("vSamples", "1");
    for (const Case& c : cases) {
        // Reset between cases so the level writes of the previous Begin are not counted with this
        // one's.
        qv7xsim_gpib_reset();
        Type("vStart", c.start);
        Type("vStop", c.stop);
        Type("vStep", c.step);
        Begin();
        EXPECT_TRUE(ui.messages.isEmpty()) << c.step;
        // Step 2 stops at 4 without forcing 5, three steps of 0.1 still land on 0.3, a stop of
        // 4.9999999 leaves 5 out, and from 1.5 down by 0.2 the next level 1.1 falls below the
        // start 1.23456.
        EXPECT_EQ(PointVoltages(), c.volts) << c.start << " " << c.stop << " " << c.step;
        std::vector<std::string> rows = Rows("Vcc.txt");
        ASSERT_EQ(rows.size(), c.volts.size());
        // The log's first column is the level as written to the instrument, so log and instrument
        // agree row by row.
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i].substr(0, rows[i].find('\t')), c.volts[i]);
    }
}

// The numeric keypad of a desktop whose language writes a decimal comma types a comma.
// Under a desktop language that writes a decimal comma (the de_DE and fr_FR runs) a comma typed
// out of habit is read as the point and shown back as one; elsewhere it is refused as any text
// that is not a number.
TEST_F(VoltageSweep, ACommaIsReadAsThePointOnlyWhereTheDesktopWritesOne) {
    Tick("vVcc");
    Type("vSamples", "1");
    Type("vStart", "0,5");
    Type("vStop", "1,5");
    Type("vStep", "0,5");
    Begin();
    // The branch taken depends on the decimal point of the locale the test runs under.
    if (QLocale::system().decimalPoint() != ",") {
        EXPECT_EQ(ui.messages, QStringList{"Please enter a number."});
        // A refused value is left in its box exactly as typed.
        EXPECT_EQ(Box("vStart")->text(), "0,5");
        EXPECT_TRUE(PointVoltages().empty());
        return;
    }
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
    EXPECT_EQ(PointVoltages(), (std::vector<std::string>{"0.5000", "1.0000", "1.5000"}));
    // Accepted values are shown back written with the point.
    EXPECT_EQ(Box("vStart")->text(), "0.5");
    EXPECT_EQ(Box("vStop")->text(), "1.5");
    EXPECT_EQ(Box("vStep")->text(), "0.5");
}

TEST_F(VoltageSweep, ChecksInTheirOrderTouchNothing) {
    // The cases with several bad fields fix the order: input, start, stop, step, samples, the
    // start-to-stop order, then the delay range; -0.6 and 10.1 are refused as starts, 0.0004 as a
    // step, 33 samples and a 1001 ms delay, while 32 samples pass.
    struct Case {
        bool input;
        const char *start, *stop, *step, *delay, *samples;
        const char* message;
    } cases[] = {
        {false, "0", "5", "1", "1", "4", "No input selected."},
        {false, "99", "99", "0", "-1", "0", "No input selected."},
        {true, "-0.6", "5", "1", "1", "4", "Invalid Start value."},
        {true, "10.1", "99", "0", "1", "4", "Invalid Start value."},
        {true, "0", "10.5", "0", "1", "4", "Invalid Stop value."},
        {true, "0", "-0.51", "1", "1", "4", "Invalid Stop value."},
        {true, "0", "5", "0", "1", "4", "Invalid Step value."},
        {true, "0", "5", "0.0004", "1", "4", "Invalid Step value."},
        {true, "0", "5", "-0.0004", "1", "0", "Invalid Step value."},
        {true, "0", "5", "1", "1", "0", "Invalid number of samples."},
        {true, "5", "0", "1", "1", "33", "Invalid number of samples."},
        {true, "3", "3", "1", "1", "4",
         "Stop must be greater than Start!  Use negative step size instead."},
        {true, "5", "0", "-1", "2000", "4",
         "Stop must be greater than Start!  Use negative step size instead."},
        {true, "0", "5", "1", "-1", "4", "Invalid delay value."},
        {true, "0", "5", "1", "1001", "32", "Invalid delay value."},
        {true, "0", "5", "x", "y", "4", "Please enter an integer."},  // the delay is taken first
        {true, "0", "5", "x", "1", "4", "Please enter a number."},
    };
    for (const Case& c : cases) {
        // With input false Mon4 is left unticked, which must be reported before any other field is
        // judged.
        Tick("vMon4", c.input);
        Type("vStart", c.start);
        Type("vStop", c.stop);
        Type("vStep", c.step);
        Type("vDelay", c.delay);
        Type("vSamples", c.samples);
        // Drops what the previous case recorded, so each case sees only its own message, calls and
        // statuses.
        Clear();
        Begin();
        EXPECT_EQ(ui.messages, QStringList{c.message}) << c.message;
        // A refused sweep touches neither instrument nor board, creates no log and writes no
        // status line.
        EXPECT_EQ(Calls().size(), 0u) << c.message;
        EXPECT_EQ(hw->sim.RequestsText(), "") << c.message;
        EXPECT_FALSE(LogExists("Mon4.txt")) << c.message;
        EXPECT_TRUE(statuses.isEmpty()) << c.message;
    }
}

TEST_F(VoltageSweep, AnotherInstrumentEndsTheSweepAfterTheHeaders) {
    // Any identity other than a Keithley 2400 ends the sweep.
    qv7xsim_gpib_set_identity("AGILENT TECHNOLOGIES,34401A,0,11-5-2");
    Tick("vTemp");
    Tick("vVcc");
    Begin();
    EXPECT_EQ(Status(), "Cannot find Keithley 2400.");
    EXPECT_TRUE(ui.messages.isEmpty());
    // The logs are created with their headers before the instrument is looked for, so they stay
    // with the header alone.
    EXPECT_EQ(Log("Temperature.txt"), "Force\t1\t2\t3\t4\tDelay(ms)=1");
    EXPECT_EQ(Log("Vcc.txt"), "Force\t1\t2\t3\t4\tDelay(ms)=1");
    std::vector<std::string> expected(std::begin(kFound), std::end(kFound));
    expected.insert(expected.end(), std::begin(kOffline), std::end(kOffline));
    EXPECT_EQ(Calls(), expected);  // released, and not commanded
}

TEST_F(VoltageSweep, OutputOffIsRefusedAndNeverSwitchedOn) {
    // The simulated instrument reports its output as off.
    qv7xsim_gpib_set_output(0);
    Tick("vTemp");
    Begin();
    EXPECT_EQ(ui.messages, QStringList{"The Keithley 2400 output is off.  Configure and enable "
                                       "before continuing."});
    EXPECT_TRUE(ui.critical.isEmpty());
    EXPECT_EQ(Status(), "The Keithley 2400 output is off.  Configure and retry.");
    std::vector<std::string> expected(std::begin(kFound), std::end(kFound));
    expected.insert(expected.end(), std::begin(kOutputQuery), std::end(kOutputQuery));
    expected.insert(expected.end(), std::begin(kOffline), std::end(kOffline));
    EXPECT_EQ(Calls(), expected);
    // No output-on command is ever sent, so the output is still off afterwards.
    EXPECT_EQ(qv7xsim_gpib_output(), 0);
    // The header was written before the output was found off.
    EXPECT_EQ(Log("Temperature.txt"), "Force\t1\t2\t3\t4\tDelay(ms)=1");
}

TEST_F(VoltageSweep, NoInterfaceBoard) {
    // With no boards the first open fails; the library's status words go to a critical message and
    // nothing else is called, not even offline.
    qv7xsim_gpib_set_boards(0);
    Tick("vTemp");
    Begin();
    ASSERT_EQ(ui.critical.size(), 1);
    EXPECT_EQ(ui.critical[0].toStdString(),
              "No GPIB interface found.  ibsta = &H8000 < ERR >\niberr = 7 ENEB <No GPIB board>\n"
              "ibcntl = 0");
    EXPECT_EQ(Status(), "No GPIB interface found.");
    EXPECT_EQ(Calls(), std::vector<std::string>{"ibdev 0 23 0 13 1 0"});
}

TEST_F(VoltageSweep, NoListenerOnAnyBoardTakesEachOffline) {
    qv7xsim_gpib_set_boards(3);
    // -1 puts the instrument on no board at all.
    qv7xsim_gpib_set_instrument_board(-1);
    Tick("vTemp");
    Begin();
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(Status(), "No listener found.");
    // Each board in turn is opened, its listener checked, then device and board taken offline
    // before the next; the device is 32 plus the board index.
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "ibdev 0 23 0 13 1 0", "ibln 32 23 0", "ibonl 32 0", "ibonl 0 0",
                           "ibdev 1 23 0 13 1 0", "ibln 33 23 0", "ibonl 33 0", "ibonl 1 0",
                           "ibdev 2 23 0 13 1 0", "ibln 34 23 0", "ibonl 34 0", "ibonl 2 0"}));
}

TEST_F(VoltageSweep, InstrumentOnTheThirdBoard) {
    qv7xsim_gpib_set_boards(3);
    qv7xsim_gpib_set_instrument_board(2);
    Tick("vTemp");
    Type("vStop", "1");
    Begin();
    EXPECT_EQ(Status(), FilesWritten());
    std::vector<std::string> calls = Calls();
    ASSERT_GE(calls.size(), 2u);
    // Boards 0 and 1 each take four calls (open, listener, two offline), so the ninth call opens
    // board 2.
    EXPECT_EQ(calls[8], "ibdev 2 23 0 13 1 0");
    // The device found on board 2 is the one released at the end.
    EXPECT_EQ(calls[calls.size() - 2], "ibonl 34 0");
    EXPECT_EQ(calls.back(), "ibonl 2 0");
}

TEST_F(VoltageSweep, FailedCallsReportTheirCaptionAndLeaveTheOutputOff) {
    // nth counts calls of that name from the start: ibwrt 1 is *IDN?, 2 the output query, 3 the
    // first level, 4 its :READ?, 5 the second level, 6 its :READ?; ibrd 1 reads the identity, 2
    // the output state, 3 onward the readings.
    struct Case {
        const char* call;
        int nth;
        const char* caption;
        const char* status;
        bool outputOffAfter;  // the instrument was known to be a Keithley 2400
    } cases[] = {
        {"ibclr", 1, "ibclr Error", "ibclr Error", false},
        {"ibwrt", 1, "ibwrt Error", "ibwrt Error", false},
        {"ibrd", 1, "ibrd Error", "ibrd Error", false},
        {"ibwrt", 2, ":OUTP:STAT? Error", "Keithley 2400 found.", true},
        {"ibrd", 2, "ibrd Error", "Keithley 2400 found.", true},
        {"ibwrt", 4, "ibwrt Error", "Keithley 2400 found.", true},
        {"ibrd", 3, "ibrd Error", "Keithley 2400 found.", true},
        {"ibwrt", 6, "ibwrt Error", "Testing... 16 % done.", true},
        {"ibrd", 5, "ibrd Error", "Testing... 33 % done.", true},
    };
    Tick("vTemp");
    for (const Case& c : cases) {
        qv7xsim_gpib_reset();
        // The third argument is the error number the failing call returns, shown as 6 EABO in the
        // caption.
        qv7xsim_gpib_fail_call(c.call, c.nth, 6);
        Clear();
        Begin();
        ASSERT_EQ(ui.critical.size(), 1) << c.call << c.nth;
        EXPECT_TRUE(ui.critical[0].startsWith(QString(c.caption) + "  ibsta = &H8000 < ERR >\n"
                                                                   "iberr = 6 EABO <Op. aborted>"))
            << ui.critical[0].toStdString();
        // Progress is written after each level's samples: failing at the second :READ? follows 4
        // of 24 samples, 16.67 shown as 16 %, and failing the third reading follows 8 of 24, shown
        // as 33 %.
        EXPECT_EQ(Status(), c.status) << c.call << c.nth;
        std::vector<std::string> calls = Calls();
        // The output is switched off only once the instrument was known to be a Keithley 2400;
        // earlier failures never command it.
        EXPECT_EQ(Called("ibwrt 32 :OUTP:STAT 0"), c.outputOffAfter) << c.call << c.nth;
        // Whatever failed, the device and then board 0 are taken offline last.
        EXPECT_EQ(calls[calls.size() - 2], "ibonl 32 0") << c.call << c.nth;
        EXPECT_EQ(calls.back(), "ibonl 0 0");
        if (c.outputOffAfter) {
            EXPECT_EQ(qv7xsim_gpib_output(), 0) << c.call << c.nth;
        }
    }
}

TEST_F(VoltageSweep, TheLevelWriteIsNotCheckedAndOfflineFailuresGoOn) {
    Tick("vTemp");
    qv7xsim_gpib_fail_call("ibwrt", 3, 6);  // the first level
    Begin();
    // The failed level write goes unreported and all six rows are still logged.
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(Rows("Temperature.txt").size(), 6u);
    EXPECT_EQ(Status(), FilesWritten());

    qv7xsim_gpib_reset();
    // An offline failure gets its own caption and error number, yet both offline calls are made
    // and the files still count as written.
    qv7xsim_gpib_fail_call("ibonl", 1, 4);
    Clear();
    Begin();
    ASSERT_EQ(ui.critical.size(), 1);
    EXPECT_TRUE(ui.critical[0].startsWith("ibonl Error  ibsta = &H8000 < ERR >\niberr = 4 EARG"));
    EXPECT_EQ(Calls().back(), "ibonl 0 0");  // the board is taken offline all the same
    EXPECT_EQ(Status(), FilesWritten());
}

TEST_F(VoltageSweep, ALogThatCannotBeCreatedEndsTheSweepBeforeTheInstrument) {
    // A folder at the log's path makes its creation fail.
    std::filesystem::create_directories(home.Data() / "Vcc.txt");
    Tick("vTemp");
    Tick("vVcc");
    Begin();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].startsWith(
        QString::fromStdString("Can't create " + (home.Data() / "Vcc.txt").string())))
        << ui.messages[0].toStdString();
    EXPECT_TRUE(ui.critical.isEmpty());
    // Log creation comes before any instrument call, so this failure leaves the bus and the board
    // untouched.
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(hw->sim.RequestsText(), "");
    EXPECT_TRUE(statuses.isEmpty());
}

// A sample that was not measured leaves its cell empty (a spreadsheet reads a missing value, not
// a word the chip never gave) and the end of the sweep tells how many there were.
TEST_F(VoltageSweep, WithoutTheBoardTheSamplesAreNotRead) {
    // The silent board answers no sample at all.
    hw->sim.SetSilent(true);
    Tick("vVcc");
    Type("vStop", "1");
    Type("vSamples", "2");
    Begin();
    // Two levels of two samples give a header with one column per sample and four empty cells, the
    // number the message reports.
    EXPECT_EQ(Log("Vcc.txt"), "Force\t1\t2\tDelay(ms)=1\r\n0.0000\t\t\r\n1.0000\t\t");
    EXPECT_EQ(ui.messages,
              QStringList{"4 of 4 samples could not be read; their cells in the logs are empty."});
    EXPECT_EQ(Status(), FilesWritten());
}

TEST_F(VoltageSweep, ASampleThatWasNotReadLeavesItsCellsEmptyAndIsCounted) {
    // Each fault hits only the second of the four samples, the first level's second one.
    const std::pair<const char*, std::function<void(sim::BoardSim&)>> cases[] = {
        // the second sample's presence test says the board is not ready
        {"not ready", [](sim::BoardSim& b) { b.SetStatusByteAt(2, 0x0A); }},
        // the second sample's read loses an answer partway (a sample is 19 requests)
        {"read fails", [](sim::BoardSim& b) { b.DropAnswers(1, 19 + 8); }},
    };
    for (const auto& [name, fault] : cases) {
        SCOPED_TRACE(name);
        qv7xsim_gpib_reset();
        hw->sim.PokeLower(Reg::kMon1, 0x04);  // 1234
        hw->sim.PokeLower(Reg::kMon1 + 1, 0xD2);
        Clear();
        Tick("vMon1");
        Tick("vTemp");
        Type("vStop", "1");
        Type("vSamples", "2");
        fault(hw->sim);
        Begin();
        // Only the first level's second cell is empty; the other three samples read 1234.
        EXPECT_EQ(Log("Mon1.txt"),
                  "Force\t1\t2\tDelay(ms)=1\r\n0.0000\t1234\t\r\n1.0000\t1234\t1234");
        // The same sample is empty for the temperature too, so the first row ends in one tab, not
        // two.
        const std::string temperatures = Rows("Temperature.txt")[0];  // every input alike
        EXPECT_TRUE(temperatures.ends_with("\t") && !temperatures.ends_with("\t\t"))
            << temperatures;
        // One failed sample of four is counted, whichever fault caused it.
        EXPECT_EQ(
            ui.messages,
            QStringList{"1 of 4 samples could not be read; their cells in the logs are empty."});
        EXPECT_EQ(Status(), FilesWritten());
    }
}

}  // namespace
