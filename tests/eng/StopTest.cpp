// Stop during the engineering page's long tests: the user presses Stop while a test waits at a
// chosen pause (or after a chosen board command); the test ends at its next safe point with its
// clean-up, and its log keeps every row written so far.
#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "EngFixture.h"

namespace {

double Kiloohm(void*) { return 1000.0; }

class Stop : public EngFixture {
  public:
    using EngFixture::Calls;
    using EngFixture::hw;
    using EngFixture::Log;
    using EngFixture::Rows;
    using EngFixture::Tick;
    using EngFixture::Type;
    using EngFixture::ui;

  protected:
    void SetUp() override {
        Open();
        // The chip as the user left it: table 5 selected, temperature control on.
        hw->sim.PokeLower(Reg::kTableSelect, 0x05);
        hw->sim.PokeTable(SettingsTableFor(Variant::kQV7A), Reg::kMode, Bit::TEN);
        qv7xsim_gpib_set_load(Kiloohm, nullptr);
        qv7xsim_gpib_set_output(1);
    }

  public:
    // Nothing went to the board after the last pause.
    void ExpectNothingAfterTheLastPause() {
        ASSERT_FALSE(ui.pauses.empty());
        EXPECT_EQ(hw->sim.RequestCount(), ui.pauses.back().requestsBefore);
    }
    bool RunControlsHidden() {
        return page->findChild<QPushButton*>("stop")->isHidden() &&
               page->findChild<QProgressBar*>("progress")->isHidden();
    }
};

struct StopCase {
    const char* name;
    std::function<void(Stop&)> setUp;
    const char* button;
    size_t stopAtPause;
    const char* status;
    std::function<void(Stop&)> check;
};

const StopCase kCases[] = {
    {"CycleEeFinishesTheCycleInProgress", [](Stop& t) { t.Type("cycles", "100000"); }, "cycleEE",
     9 * 3 + 2,  // the second page write of the fourth cycle
     "Stopped after 4 of 100000 cycles.",
     [](Stop& t) {
         EXPECT_EQ(t.ui.pauses.size(), 9u * 4);  // the fourth cycle whole, no settling, no verify
         for (const auto& p : t.ui.pauses) EXPECT_EQ(p.milliseconds, 20);
         t.ExpectNothingAfterTheLastPause();
         EXPECT_EQ(t.Log("QV7XEECycle.txt"),
                   "QV7x EEPROM Write Cycling\r\n\r\nTable 2 (Resistor 0)\r\n"
                   "Stopped after 4 of 100000 cycles. 2W WR fails:0, 2W RD fails:0\r\n");
     }},
    {"LogTempKeepsTheRowsSoFar",
     [](Stop& t) {
         t.Type("logSamples", "5");
         t.Type("logDelay", "10");
     },
     "logTemp", 2, "Stopped after 2 of 5 samples.",
     [](Stop& t) {
         EXPECT_EQ(t.ui.pauses.size(), 2u);
         t.ExpectNothingAfterTheLastPause();
         std::vector<std::string> rows = t.Rows("QV7XLogTemp.txt");
         ASSERT_EQ(rows.size(), 6u);  // start time, empty, heading, two samples, the stop
         EXPECT_TRUE(rows[3].starts_with("0\t")) << rows[3];
         EXPECT_TRUE(rows[4].starts_with("10\t")) << rows[4];
         EXPECT_EQ(rows[5], "Stopped after 2 of 5 samples.");
     }},
    {"LogTempStoppedInItsLastDelayIsDone",
     [](Stop& t) {
         t.Type("logSamples", "3");
         t.Type("logDelay", "10");
     },
     "logTemp", 3, " Done.",
     [](Stop& t) {
         std::vector<std::string> rows = t.Rows("QV7XLogTemp.txt");
         ASSERT_EQ(rows.size(), 7u);  // start time, empty, heading, three samples, the end
         EXPECT_TRUE(rows[5].starts_with("20\t")) << rows[5];
         EXPECT_EQ(rows[6], "");  // no stop line
     }},
    // A stop during the settling after a block: the block's verification (reads only) ends it,
    // and no further cycle is written.
    {"CycleEeStoppedWhileSettlingWritesNoFurtherCycle", [](Stop& t) { t.Type("cycles", "2000"); },
     "cycleEE", 9 * 1000 + 1, "Stopped after 1000 of 2000 cycles.",
     [](Stop& t) {
         ASSERT_EQ(t.ui.pauses.size(), 9u * 1000 + 1);
         EXPECT_EQ(t.ui.pauses.back().milliseconds, 1000);
         constexpr size_t kVerifyRequests = 5 + 72 + 1;
         EXPECT_EQ(t.hw->sim.RequestCount() - t.ui.pauses.back().requestsBefore, kVerifyRequests);
         EXPECT_EQ(t.Log("QV7XEECycle.txt"),
                   "QV7x EEPROM Write Cycling\r\n\r\nTable 2 (Resistor 0)\r\n"
                   "Passed at 1000 writes with 0 bad bytes. 2W WR fails:0, 2W RD fails:0\r\n"
                   "Stopped after 1000 of 2000 cycles. 2W WR fails:0, 2W RD fails:0\r\n");
     }},
    {"VoltageSweepSwitchesTheOutputOff", [](Stop& t) { t.Tick("vMon1"); }, "vBegin",
     8,  // the second point's second sample (its first pause is the point's delay)
     "Stopped after 6 of 24 samples.",
     [](Stop& t) {
         EXPECT_EQ(qv7xsim_gpib_output(), 0);
         std::vector<std::string> calls = Stop::Calls();
         ASSERT_GE(calls.size(), 3u);
         EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
                   (std::vector<std::string>{"ibwrt 32 :OUTP:STAT 0", "ibonl 32 0", "ibonl 0 0"}));
         std::vector<std::string> rows = t.Rows("Mon1.txt");
         ASSERT_EQ(rows.size(), 2u);
         EXPECT_TRUE(rows[0].starts_with("0.0000\t")) << rows[0];
         EXPECT_EQ(std::count(rows[0].begin(), rows[0].end(), '\t'), 4);
         EXPECT_TRUE(rows[1].starts_with("1.0000\t")) << rows[1];
         EXPECT_EQ(std::count(rows[1].begin(), rows[1].end(), '\t'), 2);
     }},
    {"ResistanceSweepSwitchesTheOutputOffAndRestoresTheChip", [](Stop& t) { t.Tick("r0"); },
     "rBegin", 8, "Stopped after 6 of 1024 samples.",
     [](Stop& t) {
         EXPECT_EQ(qv7xsim_gpib_output(), 0);
         EXPECT_EQ(t.hw->sim.PeekLower(Reg::kTableSelect), 0x05);
         EXPECT_EQ(t.hw->sim.PeekTable(SettingsTableFor(Variant::kQV7A), Reg::kMode),
                   Bit::TEN | Bit::AEN);
         std::vector<std::string> rows = t.Rows("Rout0.txt");
         ASSERT_EQ(rows.size(), 2u);
         EXPECT_EQ(std::count(rows[0].begin(), rows[0].end(), '\t'), 4);
         EXPECT_EQ(std::count(rows[1].begin(), rows[1].end(), '\t'), 2);
     }},
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StopAtAPause : public Stop, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopAtAPause, EndsAtTheNextSafePointWithItsCleanUp) {
    const StopCase& c = GetParam();
    c.setUp(*this);
    ui.stopAtPause = c.stopAtPause;
    Click(c.button);
    EXPECT_EQ(Status(), c.status);
    EXPECT_TRUE(RunControlsHidden());
    EXPECT_FALSE(ui.Running());
    c.check(*this);
}

INSTANTIATE_TEST_SUITE_P(EngPage, StopAtAPause, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Wiggle has no pause: the stop comes between two board commands.
TEST_F(Stop, WiggleEndsItsTrainLowUnlessLeftHigh) {
    Type("edges", "10");
    Tick("leaveHigh", false);
    ui.stopAtRequest = 1 + 2 + 16 + 2 * 3;  // presence, START and address, FAh, three edges
    Click("wiggle");
    EXPECT_EQ(Status(), "Stopped after 3 of 10 rising edges.");
    std::string expected = "C2 00, A0 00, A1 A2";
    for (int i = 0; i < 8; ++i) expected += ", FA 01, FA 00";
    for (int i = 0; i < 3; ++i) expected += ", F6 00, F6 01";
    EXPECT_EQ(hw->sim.RequestsText(), expected + ", F6 00");
}

// A second click, made while a run is active, starts nothing.
TEST_F(Stop, NoSecondActionStartsInsideARun) {
    Type("logSamples", "2");
    Type("logDelay", "10");
    ui.onPause = [&](int) {
        if (ui.pauses.size() == 1) Click("wiggle");
    };
    Click("logTemp");
    EXPECT_EQ(Status(), " Done.");
    EXPECT_EQ(hw->sim.RequestsText().find("F6"), std::string::npos);
}

}  // namespace
