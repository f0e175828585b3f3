/*
 * Tests the Real-time page of the property sheet against a simulated board (hw.sim) and a
 * recording UI (ui) that logs timer starts and stops, pauses and messages, and lets a test run one
 * poll by hand. Enter opens the sheet for a model variant, clears the records and switches tabs,
 * so each test sees only the traffic and timer events that the page itself causes. Tick then
 * drives one poll, and the test compares the whole request text and the box texts with expected
 * values. The tests cover entering and leaving (the table select at 7Fh is saved and put back, and
 * the poll starts and stops), masking and conversion of the words, the Clear button's timed
 * sampling, gaps in the trend plot and its legend, and real Qt timers driven by the event loop.
 */
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <optional>
#include <string>

#include "CQVPropPage_RealTime.h"
#include "QtUiServices.h"
#include "SheetFixture.h"
#include "TrendPlot.h"
#include "WireText.h"

namespace {

using namespace wire;
using namespace std::chrono_literals;

// Request text of one poll tick. The tests compare the whole recorded traffic with it, so any
// extra or reordered request fails.
const std::string kTick = Join({kPresent, Read(0x60, 18), Read(0x81, 3)});
// Request text of one sample taken by the Clear button. Six of these appear between the clearing
// write and the closing request.
const std::string kSample = "A0 00, A1 A2, A1 6F, A0 00, A1 A3, A2 00";

class RealTimePageTest : public SheetFixture {
  protected:
    // Records are cleared after Open and before the tab change, so the requests and timer events a
    // test checks are only those caused by entering the page.
    void Enter(int variant = 0) {
        Open(variant);
        ClearRecords();
        ASSERT_EQ(ChooseTab("Real-time"), "Real-time");
    }
    QWidget* Page() { return &sheet->RealTime(); }
    QLineEdit* BoxNamed(const char* name) { return Find<QLineEdit>(Page(), name); }
    QString Box(const char* name) { return BoxNamed(name)->text(); }
    // One tick of the poll, as the event loop would run it.
    void Tick() {
        // Clearing first leaves only this tick in RequestsText. ui.Tick returns false when no poll
        // timer is running, and that fails the test.
        ClearRecords();
        ASSERT_TRUE(ui.Tick()) << "the poll is not running";
    }
    void Poke(uint8_t address, std::initializer_list<uint8_t> bytes) {
        // The address advances once per byte, so Poke(0x62, {a, b}) sets 62h to a and 63h to b.
        for (uint8_t b : bytes) hw.sim.PokeLower(address++, b);
    }
};

TEST_F(RealTimePageTest, EnteringSavesTheTableSelectsSettingsClearsUpdatesAndStartsThePoll) {
    // Variant 0 must select table 1 and variant 3 table 3. Presetting 7Fh to 05 shows that the
    // page overwrites it.
    for (auto [variant, table] : {std::pair{0, 1}, std::pair{3, 3}}) {
        hw.sim.PokeLower(0x7F, 0x05);
        Enter(variant);
        // The timer start is compared with this request count, so the poll may start only after
        // every request of entering has been sent.
        const size_t sent = 1 + 7 + 5 + 5;
        EXPECT_EQ(hw.sim.RequestsText(),
                  Join({kPresent, Read(0x7F), Write(0x7F, {uint8_t(table)}), Write(0x6F, {0x00})}))
            << variant;
        ASSERT_EQ(ui.timerEvents.size(), 1u);
        EXPECT_EQ(ui.timerEvents[0].milliseconds, 500);
        EXPECT_EQ(ui.timerEvents[0].requestsBefore, sent);
        EXPECT_EQ(hw.sim.PeekLower(0x7F), table);
        // The resolution boxes show the weight times 10^6. The default Vcc weight 0.0001 shows as
        // 100, and 0.0000381475 shows as 38.1475.
        EXPECT_EQ(Box("vccResolution"), "100");
        for (const char* name :
             {"mon1Resolution", "mon2Resolution", "mon3Resolution", "mon4Resolution"})
            EXPECT_EQ(Box(name), "38.1475") << name;
        EXPECT_TRUE(ui.messages.isEmpty());
    }
}

// The two bytes at 60h and 61h, with the word and Celsius text the page must show for them.
struct TemperatureCase {
    uint8_t msb, lsb;
    const char* word;
    const char* celsius;
};

TEST_F(RealTimePageTest, EachTickReadsTwoBlocksAndShowsMaskedWordsAndValues) {
    Enter(0);  // QV7A hides MON3 and MON4, and the poll still reads and converts them
    // Vcc, MON1 to MON4 take two bytes each from 62h. The low three bits are cleared on display:
    // 80 07 shows 8000, FF FF shows FFF8, and 12 3F shows 1238.
    Poke(0x62, {0x80, 0x07, 0x80, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x12, 0x3F});
    // The bytes at 6Eh to 71h show unmasked as logic states, conversion updates and the two alarm
    // flag bytes.
    Poke(0x6E, {0xC0, 0x3F, 0x12, 0xAB});
    // These are bytes of table 1, the table that variant 0 selects. They appear as tempIndex,
    // resistor0 and resistor1.
    hw.sim.PokeTable(1, 0x81, 0x20);
    hw.sim.PokeTable(1, 0x82, 0x54);
    hw.sim.PokeTable(1, 0x83, 0x9A);
    // The word is read as a signed count of 1/256 °C, with the low byte masked to its top two
    // bits. 1980h = 6528/256 = 25.5; E740h = -6336/256 = -24.75; 194Fh masks to 1940h = 6464/256 =
    // 25.25.
    const TemperatureCase cases[] = {
        {0x19, 0x80, "1980", "25.5"},
        {0xE7, 0x40, "E740", "-24.75"},
        {0x19, 0x4F, "1940", "25.25"},
    };
    for (const auto& c : cases) {
        Poke(0x60, {c.msb, c.lsb});
        Tick();
        // The traffic is the same whatever values the chip holds.
        EXPECT_EQ(hw.sim.RequestsText(), kTick);
        EXPECT_EQ(Box("temperatureWord"), c.word);
        EXPECT_EQ(Box("temperature"), c.celsius);
    }
    // The volts are the masked word times the weight: 8000h = 32768 × 0.0001 = 3.2768; 32768 ×
    // 0.0000381475 = 1.25001728; FFF8h = 65528 × 0.0000381475 = 2.49972938.
    const std::pair<const char*, const char*> shown[] = {
        {"vccWord", "8000"},         {"vccVolts", "3.2768"}, {"mon1Word", "8000"},
        {"mon1Volts", "1.25001728"}, {"mon2Volts", "0"},     {"mon3Word", "FFF8"},
        {"mon3Volts", "2.49972938"}, {"mon4Word", "1238"},   {"logicStates", "C0"},
        {"conversionUpdates", "3F"}, {"alarmFlags70", "12"}, {"alarmFlags71", "AB"},
        {"tempIndex", "20"},         {"resistor0", "54"},    {"resistor1", "9A"},
        {"status", "Running...."},
    };
    for (auto [name, text] : shown) EXPECT_EQ(Box(name), text) << name;
    EXPECT_TRUE(ui.messages.isEmpty());
}

// Each channel's resolution box and volts come from that channel's own weight, as the General
// page left it.
TEST_F(RealTimePageTest, EachChannelUsesItsOwnWeight) {
    // Open is used instead of Enter, so the weights can be changed before the page is entered and
    // reads them.
    Open(4);  // every channel visible
    struct Channel {
        const char* name;
        // A pointer to member lets the loop set each channel's own weight on app.
        double CQVApp::*weight;
        const char* resolution;
        const char* volts;  // the word 0100h times the weight
    };
    const Channel channels[] = {
        {"vcc", &CQVApp::VccResolution, "1", "0.000256"},
        {"mon1", &CQVApp::Mon1Resolution, "2", "0.000512"},
        {"mon2", &CQVApp::Mon2Resolution, "3", "0.000768"},
        {"mon3", &CQVApp::Mon3Resolution, "4", "0.001024"},
        {"mon4", &CQVApp::Mon4Resolution, "5", "0.00128"},
    };
    // The weights become 1e-6 to 5e-6, so the resolutions show 1 to 5. The volts are 0100h = 256
    // times the weight, e.g. 256 × 5e-6 = 0.00128 for MON4.
    for (size_t i = 0; i < std::size(channels); ++i) app.*channels[i].weight = (i + 1) / 1e6;
    Poke(0x62, {0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00});
    ASSERT_EQ(ChooseTab("Real-time"), "Real-time");
    Tick();
    for (const auto& c : channels) {
        EXPECT_EQ(Box((c.name + std::string("Resolution")).c_str()), c.resolution) << c.name;
        EXPECT_EQ(Box((c.name + std::string("Word")).c_str()), "0100") << c.name;
        EXPECT_EQ(Box((c.name + std::string("Volts")).c_str()), c.volts) << c.name;
    }
}

TEST_F(RealTimePageTest, WithoutTheBoardEnteringAndLeavingOnlyAskForIt) {
    Open(0);
    // Once the status answer is changed, the board counts as absent: entering sends only kPresent
    // and neither reads nor writes 7Fh.
    hw.sim.SetStatusAnswer(std::vector<uint8_t>{0x0A, 0x00, 0xD2});
    ClearRecords();
    ASSERT_EQ(ChooseTab("Real-time"), "Real-time");
    EXPECT_EQ(hw.sim.RequestsText(), kPresent);
    EXPECT_EQ(Box("vccResolution"), "100");  // the resolutions need no board
    ASSERT_EQ(ui.timerEvents.size(), 1u);    // and the poll starts all the same
    EXPECT_EQ(ui.timerEvents[0].milliseconds, 500);
    ClearRecords();
    ASSERT_EQ(ChooseTab("2-wire"), "2-wire");
    EXPECT_EQ(hw.sim.RequestsText(), kPresent);
    // Leaving stops the poll even without a board, so no timer is left to tick.
    EXPECT_FALSE(ui.Tick());
    EXPECT_TRUE(ui.messages.isEmpty());
}

// Which rows each model variant must show.
struct Visibility {
    int variant;
    bool external, mon3, mon4, note;
};

TEST_F(RealTimePageTest, EachModelShowsItsOwnRows) {
    // MON3 shows from variant 2 on and MON4 only in variant 4; the external label shows only in
    // variant 1, and the password note in variants 3 and 4.
    const Visibility cases[] = {
        {0, false, false, false, false}, {1, true, false, false, false},
        {2, false, true, false, false},  {3, false, true, false, true},
        {4, false, true, true, true},
    };
    for (const auto& c : cases) {
        Enter(c.variant);
        auto visible = [&](const char* name) { return Find<QWidget>(Page(), name)->isVisible(); };
        EXPECT_EQ(visible("externalLabel"), c.external) << c.variant;
        EXPECT_EQ(visible("passwordNote"), c.note) << c.variant;
        for (const char* suffix : {"Volts", "Word", "Resolution"}) {
            EXPECT_EQ(visible(("mon3" + std::string(suffix)).c_str()), c.mon3) << c.variant;
            EXPECT_EQ(visible(("mon4" + std::string(suffix)).c_str()), c.mon4) << c.variant;
        }
        EXPECT_TRUE(visible("vccVolts"));
        EXPECT_TRUE(visible("mon2Volts"));
    }
}

TEST_F(RealTimePageTest, SilentChipSaysCommunicationErrorAndKeepsTheLastGoodValues) {
    Enter(0);
    Poke(0x60, {0x19, 0x80});
    Tick();
    ASSERT_EQ(Box("temperature"), "25.5");
    // From here on, each tick still sends the full kTick. Only the status changes, and the values
    // of the last good tick stay shown.
    hw.sim.SetChipPresent(false);
    for (int tick = 0; tick < 2; ++tick) {
        Tick();
        EXPECT_EQ(hw.sim.RequestsText(), kTick);
        EXPECT_EQ(Box("status"), "communication error");
        EXPECT_EQ(Box("temperature"), "25.5");
        EXPECT_EQ(Box("temperatureWord"), "1980");
    }
    EXPECT_TRUE(ui.messages.isEmpty());
}

// The status follows the read of 81h: a tick whose converter block failed but whose 81h read
// worked says "Running....", keeps the block's boxes as they were and leaves a gap in the plot.
TEST_F(RealTimePageTest, ATickWhoseBlockFailedButWhose81hReadWorkedSaysRunning) {
    Enter(0);
    Poke(0x60, {0x19, 0x80});
    hw.sim.PokeTable(1, 0x81, 0x20);
    Tick();
    ASSERT_EQ(Box("temperature"), "25.5");
    // The plot is kept so the test can check afterwards that the failed block's temperature never
    // reached it.
    TrendPlot* plot = Find<TrendPlot>(Page(), "trend");
    Poke(0x60, {0xE7, 0x40});
    hw.sim.PokeTable(1, 0x81, 0x21);
    hw.sim.DropAnswers(1, 1 + 5);  // the block's read address goes unanswered
    Tick();
    EXPECT_EQ(Box("status"), "Running....");
    EXPECT_EQ(Box("temperature"), "25.5");
    EXPECT_EQ(Box("temperatureWord"), "1980");
    // The new table byte appears, which shows that the 81h read succeeded while the block failed.
    EXPECT_EQ(Box("tempIndex"), "21");
    // -24.75 is what the failed block would have given, so no plotted value may equal it.
    for (const auto& value : plot->Values(0)) EXPECT_NE(value, std::optional<double>(-24.75));
    EXPECT_TRUE(ui.messages.isEmpty());
}

// Every box of the page shows what the chip holds: none takes typing.
TEST_F(RealTimePageTest, EveryBoxIsReadOnly) {
    Enter(3);
    const QList<QLineEdit*> boxes = Page()->findChildren<QLineEdit*>();
    // The minimum count keeps the loop below from passing with no boxes found at all.
    ASSERT_GE(boxes.size(), 20);
    for (QLineEdit* box : boxes) EXPECT_TRUE(box->isReadOnly()) << box->objectName().toStdString();
}

TEST_F(RealTimePageTest, WithoutTheBoardEachTickEmptiesTheStatusAndSendsNothingElse) {
    Enter(0);
    Tick();
    ASSERT_EQ(Box("status"), "Running....");
    // The page has already shown Running...., so the empty status after this tick comes from the
    // missing board.
    hw.sim.SetStatusAnswer(std::vector<uint8_t>{0x0A, 0x00, 0xD2});
    Tick();
    EXPECT_EQ(hw.sim.RequestsText(), kPresent);
    EXPECT_EQ(Box("status"), "");
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(RealTimePageTest, ClearSamplesSixTimesAndShowsEachSample200MsApart) {
    Enter(0);
    // 6Fh starts at FF, so the box shows a value that differs from the 00 samples that follow.
    Poke(0x6F, {0xFF});
    Tick();
    ASSERT_EQ(Box("conversionUpdates"), "FF");
    // The window must be exposed for paint events to reach the box; the paint counts depend on
    // this.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    QLineEdit* box = BoxNamed("conversionUpdates");
    // Counts the paint events reaching the box. Returning false lets each event through unchanged.
    struct Paints : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++count;
            return false;
        }
    } paints;
    box->installEventFilter(&paints);
    QStringList shownAtPauses;
    std::vector<int> paintsAtPauses;
    bool tickedDuringClear = false;
    // Runs inside every pause. tickedDuringClear stays false only if the poll timer was stopped
    // for the whole clear.
    ui.onPause = [&](int) {
        shownAtPauses << box->text();
        paintsAtPauses.push_back(paints.count);
        tickedDuringClear = ui.Tick() || tickedDuringClear;  // as an event loop in a pause would
    };
    ClearRecords();
    Find<QPushButton>(Page(), "clear")->click();

    std::string samples;
    for (int i = 0; i < 6; ++i) samples += ", " + kSample;
    // The clearing write comes first, then six samples, and A3 00 comes last.
    const std::string expected = Join({kPresent, Write(0x6F, {0x00})}) + samples + ", A3 00";
    EXPECT_EQ(hw.sim.RequestsText(), expected);
    // 36 is six samples of six requests each.
    const size_t sent = 1 + 5 + 36 + 1;
    // One 50 ms pause before sampling, then one 200 ms pause per sample.
    ASSERT_EQ(ui.pauses.size(), 7u);
    EXPECT_EQ(ui.pauses[0].milliseconds, 50);
    EXPECT_EQ(ui.pauses[0].requestsBefore, 0u);
    for (size_t i = 1; i < 7; ++i) {
        EXPECT_EQ(ui.pauses[i].milliseconds, 200);
        EXPECT_EQ(ui.pauses[i].requestsBefore, sent);
    }
    ASSERT_EQ(ui.timerEvents.size(), 2u);
    EXPECT_EQ(ui.timerEvents[0].milliseconds, 0);  // stopped before the first pause
    EXPECT_EQ(ui.timerEvents[0].pausesBefore, 0u);
    EXPECT_EQ(ui.timerEvents[1].milliseconds, 500);  // started again after the last one
    EXPECT_EQ(ui.timerEvents[1].pausesBefore, 7u);
    EXPECT_FALSE(tickedDuringClear);

    // Each box text is the sample the board answered, in order, painted before its pause.
    QStringList answered{"FF"};  // the box during the first pause, before any sample
    for (const auto& e : hw.sim.Traffic())
        if (e.request == std::vector<uint8_t>{0xA2, 0x00})
            answered << QString::asprintf("%02X", e.answer[0]);
    EXPECT_EQ(shownAtPauses, answered);
    EXPECT_EQ(answered.mid(1), QStringList(6, "00"));
    // The paint counts rise strictly, so the box is repainted before each pause, not only once the
    // clear ends.
    for (size_t i = 1; i < paintsAtPauses.size(); ++i)
        EXPECT_GT(paintsAtPauses[i], paintsAtPauses[i - 1]);
    // The poll must be running again after the clear.
    EXPECT_TRUE(ui.Tick());
}

// Six different samples (the flags filling again after the clearing) are shown in the order the
// chip gave them, each before its pause.
TEST_F(RealTimePageTest, ClearShowsSixDifferentSamplesInTheOrderRead) {
    Enter(0);
    Poke(0x6F, {0xFF});
    Tick();
    QLineEdit* box = BoxNamed("conversionUpdates");
    ASSERT_EQ(box->text(), "FF");
    // Successive reads of 6Fh return these values in turn, so the display order can be checked.
    hw.sim.SetReadSequence(0x6F, {0x01, 0x03, 0x07, 0x0F, 0x1F, 0x3F});
    ClearRecords();
    QStringList shownAtPauses;
    ui.onPause = [&](int) { shownAtPauses << box->text(); };
    Find<QPushButton>(Page(), "clear")->click();
    EXPECT_EQ(shownAtPauses, (QStringList{"FF", "01", "03", "07", "0F", "1F", "3F"}));
    EXPECT_EQ(box->text(), "3F");
}

// Samples whose steps failed mean nothing: the box keeps what it showed, nothing is said, and
// every step is still sent.
TEST_F(RealTimePageTest, ClearWithASilentChipSendsEveryStepAndKeepsTheBox) {
    Enter(0);
    Poke(0x6F, {0x5A});
    Tick();
    ASSERT_EQ(Box("conversionUpdates"), "5A");
    hw.sim.SetChipPresent(false);
    QStringList shownAtPauses;
    ui.onPause = [&](int) { shownAtPauses << Box("conversionUpdates"); };
    ClearRecords();
    Find<QPushButton>(Page(), "clear")->click();
    std::string samples;
    for (int i = 0; i < 6; ++i) samples += ", " + kSample;
    EXPECT_EQ(hw.sim.RequestsText(), Join({kPresent, Write(0x6F, {0x00})}) + samples + ", A3 00");
    // Seven entries, one per pause, all keeping the value from before the clear.
    EXPECT_EQ(shownAtPauses, QStringList(7, "5A"));
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_TRUE(ui.Tick());
}

// Even with no board, the clear still waits 50 ms once and restarts the 500 ms poll.
TEST_F(RealTimePageTest, ClearWithoutTheBoardWaitsAndRestartsThePoll) {
    Enter(0);
    hw.sim.SetStatusAnswer(std::vector<uint8_t>{0x0A, 0x00, 0xD2});
    ClearRecords();
    Find<QPushButton>(Page(), "clear")->click();
    EXPECT_EQ(hw.sim.RequestsText(), kPresent);
    ASSERT_EQ(ui.pauses.size(), 1u);
    EXPECT_EQ(ui.pauses[0].milliseconds, 50);
    ASSERT_EQ(ui.timerEvents.size(), 2u);
    EXPECT_EQ(ui.timerEvents[1].milliseconds, 500);
}

TEST_F(RealTimePageTest, LeavingStopsThePollAndPutsBackTheTableSelect) {
    for (bool byExit : {false, true}) {
        Open(0);  // the General page selects its table as the sheet opens
        // The value is set after Open, so this is what entering reads and saves. Leaving must
        // write 02 back.
        hw.sim.PokeLower(0x7F, 0x02);
        ClearRecords();
        ASSERT_EQ(ChooseTab("Real-time"), "Real-time");
        Tick();
        ClearRecords();
        if (byExit)
            sheet->ExitButton()->click();
        else
            ASSERT_EQ(ChooseTab("2-wire"), "2-wire");
        EXPECT_EQ(hw.sim.RequestsText(), Join({kPresent, Write(0x7F, {0x02})})) << byExit;
        EXPECT_EQ(hw.sim.PeekLower(0x7F), 0x02);
        ASSERT_EQ(ui.timerEvents.size(), 1u);
        // A 0 ms timer event records that the poll stopped.
        EXPECT_EQ(ui.timerEvents[0].milliseconds, 0);
        EXPECT_FALSE(ui.Tick());
    }
}

TEST_F(RealTimePageTest, ATableSelectThatCouldNotBeReadIsNotWrittenBack) {
    // The chip is absent while entering, so reading 7Fh fails. On leaving nothing is written, and
    // the 01 poked in the meantime stays.
    hw.sim.SetChipPresent(false);
    Enter(0);
    hw.sim.SetChipPresent(true);
    hw.sim.PokeLower(0x7F, 0x01);
    ClearRecords();
    ASSERT_EQ(ChooseTab("2-wire"), "2-wire");
    EXPECT_EQ(hw.sim.RequestsText(), kPresent);
    EXPECT_EQ(hw.sim.PeekLower(0x7F), 0x01);
}

TEST_F(RealTimePageTest, ThePollRunsOnlyWhileTheTabIsCurrent) {
    Open(0);
    EXPECT_FALSE(ui.Tick());
    ChooseTab("Real-time");
    EXPECT_TRUE(ui.Tick());
    ChooseTab("Memory");
    EXPECT_FALSE(ui.Tick());
    ChooseTab("Real-time");
    EXPECT_TRUE(ui.Tick());
    // Destroying the sheet must remove every timer it created from ui.
    sheet.reset();
    EXPECT_TRUE(ui.timers.empty());
}

// A poll that outlasts its period (an adapter holding every answer back) starts the period
// afresh, so that the next tick does not follow at once.
TEST_F(RealTimePageTest, ATickLongerThanThePeriodRestartsIt) {
    Enter(0);
    Tick();
    // A tick that ends within its period leaves the running timer alone, so no timer event is
    // recorded.
    EXPECT_TRUE(ui.timerEvents.empty());
    hw.sim.SetLateBy(20ms);  // 34 commands: about 0.7 s
    Tick();
    ASSERT_EQ(ui.timerEvents.size(), 1u);
    EXPECT_EQ(ui.timerEvents[0].milliseconds, 500);
    // The period restarts only after all 34 requests of the slow tick have gone out.
    EXPECT_EQ(ui.timerEvents[0].requestsBefore, 34u);
    EXPECT_EQ(Box("status"), "Running....");
}

using Values = std::vector<std::optional<double>>;

TEST_F(RealTimePageTest, ThePlotGetsExactlyWhatThePollReadAndAGapForAFailedTick) {
    Enter(0);
    TrendPlot* plot = Find<TrendPlot>(Page(), "trend");
    Poke(0x60, {0x19, 0x80, 0x80, 0x07, 0x80, 0x00, 0x00, 0x00});
    Tick();
    // Values are compared exactly, so the page must plot the same doubles it computes: 32768 ×
    // 0.0001 for Vcc on channel 1, MON1 to MON4 on channels 2 to 5.
    EXPECT_EQ(plot->Values(0), (Values{25.5}));
    EXPECT_EQ(plot->Values(1), (Values{0x8000 * 0.0001}));
    EXPECT_EQ(plot->Values(2), (Values{0x8000 * 0.0000381475}));
    EXPECT_EQ(plot->Values(3), (Values{0.0}));
    EXPECT_TRUE(plot->Values(4).empty());  // QV7A shows neither MON3 nor MON4
    EXPECT_TRUE(plot->Values(5).empty());
    EXPECT_EQ(hw.sim.RequestsText(), kTick);  // the plot reads nothing itself

    hw.sim.SetChipPresent(false);
    // Two failed ticks in a row leave a single gap, as the expected list below shows.
    Tick();
    Tick();
    EXPECT_EQ(plot->Values(0), (Values{25.5}));
    hw.sim.SetChipPresent(true);
    Poke(0x60, {0xE7, 0x40});
    Tick();
    Poke(0x60, {0x19, 0x4F});
    Tick();
    EXPECT_EQ(plot->Values(0), (Values{25.5, std::nullopt, -24.75, 25.25}));
    EXPECT_EQ(plot->Values(1).size(), 4u);

    // A visit elsewhere is a gap too: nothing was read meanwhile.
    ChooseTab("2-wire");
    ChooseTab("Real-time");
    Tick();
    EXPECT_EQ(plot->Values(0), (Values{25.5, std::nullopt, -24.75, 25.25, std::nullopt, 25.25}));
    hw.sim.SetStatusAnswer(std::vector<uint8_t>{0x0A, 0x00, 0xD2});
    Tick();
    hw.sim.SetStatusAnswer(std::nullopt);
    Tick();
    // The tick without a board adds the gap at index 6, and the next good tick adds index 7.
    EXPECT_EQ(plot->Values(0).size(), 8u);
    EXPECT_EQ(plot->Values(0)[6], std::nullopt);
}

TEST_F(RealTimePageTest, ThePlotHasALineForEachVisibleChannelToggledFromTheLegend) {
    // Variant 4 plots temperature, Vcc and MON1 to MON4 (6 lines); variant 0 drops MON3 and MON4
    // (4 lines).
    for (auto [variant, channels] : {std::pair{4, 6}, std::pair{0, 4}}) {
        Enter(variant);
        TrendPlot* plot = Find<TrendPlot>(Page(), "trend");
        Tick();
        Tick();
        // Each visible channel has its entry, side by side, and no hidden one has any.
        int entries = 0;
        for (int ch = 0; ch < TrendPlot::kChannels; ++ch) {
            const QRect entry = plot->LegendRect(ch);
            // An empty rectangle means the channel has no legend entry.
            if (entry.isEmpty()) continue;
            ++entries;
            EXPECT_TRUE(plot->rect().contains(entry)) << ch;
            if (ch > 0) {
                EXPECT_GT(entry.left(), plot->LegendRect(ch - 1).right()) << ch;
            }
        }
        EXPECT_EQ(entries, channels) << variant;
    }
    // This is variant 0's plot from the last loop pass, holding two ticks.
    TrendPlot* plot = Find<TrendPlot>(Page(), "trend");
    // Renders the plot to an image and counts strongly blue pixels. The y range skips the legend's
    // swatch and the time labels, so only the drawn line counts.
    auto vccPixels = [&] {
        QImage image(plot->size(), QImage::Format_RGB32);
        QPainter painter(&image);
        plot->Render(painter, image.size());
        int count = 0;
        for (int y = 24; y < image.height() - 22; ++y)  // below the legend, above the times
            for (int x = 0; x < image.width(); ++x) {
                const QColor c(image.pixel(x, y));  // Vcc's blue, blended or not
                count += c.blue() - c.red() > 60 && c.blue() - c.green() > 40;
            }
        return count;
    };
    EXPECT_GT(vccPixels(), 0);
    const QPoint vcc = plot->LegendRect(1).center();
    // Clicking the centre of the Vcc entry toggles channel 1; the second click below turns it back
    // on.
    QTest::mouseClick(plot, Qt::LeftButton, {}, vcc);
    EXPECT_FALSE(plot->ChannelShown(1));
    EXPECT_EQ(vccPixels(), 0);
    Tick();  // a hidden channel keeps its values
    // Three values: the two ticks from the loop plus this one.
    EXPECT_EQ(plot->Values(1).size(), 3u);
    QTest::mouseClick(plot, Qt::LeftButton, {}, vcc);
    EXPECT_TRUE(plot->ChannelShown(1));
    EXPECT_GT(vccPixels(), 0);
}

// The program's own timer, through the event loop: polls arrive by themselves while the tab is
// current and stop with it.
TEST_F(RealTimePageTest, TheWindowTimerPollsByItself) {
    // Logs like RecordingUi but creates real Qt timers, so ticks arrive from the event loop rather
    // than from ui.Tick.
    struct EventLoopTimers : RecordingUi {
        std::unique_ptr<UiTimer> CreateTimer(std::function<void()> tick) override {
            return qt.CreateTimer(std::move(tick));
        }
        QtUiServices qt;  // its timers ask it whether a run is active
    } timers;
    app.SetDefaultWeights();
    // A separate window is built on these timers, not on the fixture's sheet.
    CQVPropertySheet window(PageContext{app, *hw.board, timers});
    window.show();
    window.Tabs()->setCurrentWidget(&window.RealTime());
    hw.sim.ClearTraffic();
    auto* status = window.RealTime().findChild<QLineEdit*>("status");
    // Waits up to 3 s for the first tick to arrive on its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return status->text() == "Running...."; }, 3000));
    EXPECT_TRUE(hw.sim.RequestsText().starts_with(kTick));
    window.ExitButton()->click();
    hw.sim.ClearTraffic();
    // 700 ms is longer than the 500 ms period, so a running poll would have sent requests by now.
    QTest::qWait(700);  // longer than a period: no tick may come
    EXPECT_EQ(hw.sim.RequestsText(), "");
}

TEST(QtUiTimer, TicksFromTheEventLoopUntilStopped) {
    QtUiServices services;
    int ticks = 0;
    auto timer = services.CreateTimer([&] { ++ticks; });
    EXPECT_FALSE(timer->IsActive());
    // With a 5 ms interval, three ticks should come well within the 2 s wait, and none within 30
    // ms after Stop.
    timer->Start(5);
    EXPECT_TRUE(timer->IsActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 2000));
    timer->Stop();
    EXPECT_FALSE(timer->IsActive());
    const int stoppedAt = ticks;
    QTest::qWait(30);
    EXPECT_EQ(ticks, stoppedAt);
}

}  // namespace
