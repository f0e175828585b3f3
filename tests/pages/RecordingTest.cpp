// The Real-time page's recording, span and exports through the widgets against the simulated
// board: the rows a recording writes (and `qv7x monitor --csv` prints), a failed tick, a visit to
// another tab, the board going away, a program killed mid-recording, the pictures and the data
// saved from the plot, hovering, zooming and panning.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTest>
#include <QWheelEvent>
#include <sstream>

#include "CQVPropPage_RealTime.h"
#include "Cli.h"
#include "Conversions.h"
#include "FileText.h"
#include "SheetFixture.h"
#include "TempHome.h"
#include "TrendPlot.h"
#include "WireText.h"

namespace {

using namespace wire;
using Rows = std::vector<std::vector<std::string>>;

// The exact request text one poll tick sends; Tick() compares each tick's traffic to it, so a
// recording that added requests on the line would fail there.
const std::string kTick = Join({kPresent, Read(0x60, 18), Read(0x81, 3)});

// The cells of each line; the header is row 0.
Rows Cells(const std::string& text) {
    // Splits on newlines, then on commas; an empty line gives an empty row.
    Rows rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        rows.emplace_back();
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ',')) rows.back().push_back(cell);
        // getline yields no field after a final comma, so "a,b," would give only two cells; this
        // adds the empty last one, making three and keeping failed rows at full width.
        if (line.ends_with(',')) rows.back().push_back("");
    }
    return rows;
}

// Every cell but the time and the seconds, which differ from one run to another.
Rows Values(Rows rows) {
    // Takes the rows by value, so the caller's copy keeps its first two columns; every row, header
    // included, must hold at least two cells.
    for (auto& row : rows) row.erase(row.begin(), row.begin() + 2);
    return rows;
}

// Time, seconds and eleven values: the eleven strings in the expected reading below.
constexpr size_t kColumns = 13;  // a QV7A has neither MON3 nor MON4

class RecordingTest : public SheetFixture {
  protected:
    void Enter(int variant = 0) {
        Open(variant);
        ASSERT_EQ(ChooseTab("Real-time"), "Real-time");
        // Runs after the tab is chosen, so what entering sent is cleared before a test's own
        // checks.
        ClearRecords();
    }
    QWidget* Page() { return &sheet->RealTime(); }
    void Click(const char* name) { Find<QPushButton>(Page(), name)->click(); }
    TrendPlot* Plot() { return Find<TrendPlot>(Page(), "trend"); }
    QString Status() { return Find<QLabel>(Page(), "trendStatus")->text(); }
    QLabel* Indicator() { return sheet->findChild<QLabel*>("recordingIndicator"); }
    void Tick() {
        // Empties the traffic first, so RequestsText holds this tick's requests alone.
        hw.sim.ClearTraffic();
        // ui.Tick() returns false when the poll is stopped, as it is while another tab is current.
        ASSERT_TRUE(ui.Tick()) << "the poll is not running";
        EXPECT_EQ(hw.sim.RequestsText(), kTick) << "the recording adds nothing on the line";
        // What the page made of the tick: on a loaded machine an answer can come too late.
        const TrendHistory& kept = Plot()->History();
        // Notes whether the entry this tick added failed; ticksFailed[i] is the outcome of the
        // i-th tick and picks the expected row later, since a slow answer can fail a tick besides
        // the chip-silent one. Needs the history to be non-empty.
        ticksFailed.push_back(kept.Failed(kept.Size() - 1));
    }
    void PokeReading() {
        const uint8_t bytes[] = {0x19, 0x80, 0x80, 0x07, 0x80, 0x00, 0x12, 0x38};
        // Eight bytes go to 60h through 67h.
        for (size_t i = 0; i < std::size(bytes); ++i) hw.sim.PokeLower(0x60 + i, bytes[i]);
        // 6Fh is left as entering the tab (and qv7x) cleared it.
        for (uint8_t a : {0x6E, 0x70, 0x71}) hw.sim.PokeLower(a, a);
        // 20h, 54h and 9Ah in table 1 appear in the reading as 32, 84 and 154.
        hw.sim.PokeTable(1, 0x81, 0x20);
        hw.sim.PokeTable(1, 0x82, 0x54);
        hw.sim.PokeTable(1, 0x83, 0x9A);
    }
    std::string StartRecording() {
        const std::string path = (home.Path() / "chamber.csv").string();
        // The answer is queued before the click, because the click is what opens the file dialog.
        ui.fileAnswers.push_back(QString::fromStdString(path));
        Click("record");
        return path;
    }

    TempHome home;
    std::vector<bool> ticksFailed;
};

TEST_F(RecordingTest, RowsForEachTickAnEmptyRowForAFailedOneAndAPauseWhileAwayFromTheTab) {
    Enter(0);
    PokeReading();
    const std::string path = StartRecording();
    // The folder offered in the dialog starts under the data folder with the QV7Xrecord_ prefix.
    EXPECT_TRUE(ui.fileDialogFolders.back().startsWith(
        QString::fromStdString((home.Data() / "QV7Xrecord_").string())));
    EXPECT_EQ(Find<QPushButton>(Page(), "record")->text(), "Stop recording");
    Tick();
    Tick();
    // The third tick meets a silent chip and must record an empty row.
    hw.sim.SetChipPresent(false);
    Tick();
    hw.sim.SetChipPresent(true);
    Tick();
    EXPECT_EQ(Status(), "Recording to chamber.csv: 4 rows");
    EXPECT_TRUE(Indicator()->isVisible());

    // Another tab: the poll and the recording wait, and the window still says it records.
    ChooseTab("2-wire");
    // Away from the tab the poll stops, so no tick runs and no row is written.
    EXPECT_FALSE(ui.Tick());
    EXPECT_TRUE(Indicator()->isVisible());
    EXPECT_TRUE(Indicator()->text().contains("paused")) << Indicator()->text().toStdString();
    // Snapshot of the file taken while away, checked below to hold only the four earlier rows.
    const Rows away = Cells(ReadAll(path));
    ChooseTab("Real-time");
    Tick();
    Click("record");
    EXPECT_FALSE(Indicator()->isVisible());
    EXPECT_EQ(Find<QPushButton>(Page(), "record")->text(), "Record...");
    EXPECT_EQ(Status().toStdString(), "Recording stopped (stopped by the user): 5 rows in " + path);

    const Rows rows = Cells(ReadAll(path));
    // Header plus five ticks: four before leaving, one after coming back.
    ASSERT_EQ(rows.size(), 1u + 5u);
    EXPECT_EQ(away.size(), 1u + 4u) << "no row while another tab was current";
    const std::vector<std::string> reading = {
        "25.5", "3.2768", "1.25001728", "0.17791994", "110", "0", "112", "113", "32", "84", "154"};
    ASSERT_EQ(ticksFailed.size(), 5u);
    EXPECT_TRUE(ticksFailed[2]) << "the tick with the chip silent";
    // At least the three ticks not known to fail must have succeeded; others may fail from a late
    // answer.
    EXPECT_GE(std::count(ticksFailed.begin(), ticksFailed.end(), false), 3);
    for (size_t r = 1; r < rows.size(); ++r) {
        ASSERT_EQ(rows[r].size(), kColumns) << r;
        // Only the length of this sample is used: a millisecond time with its zone offset.
        EXPECT_EQ(rows[r][0].size(), std::string("2026-12-13T07:45:00.123+01:00").size());
        if (r > 1) {
            // Compared as text, which orders times of the same width and offset.
            EXPECT_LE(rows[r - 1][0], rows[r][0]) << "times go forward";
        }
        const std::vector<std::string> values(rows[r].begin() + 2, rows[r].end());
        if (ticksFailed[r - 1])
            EXPECT_EQ(values, std::vector<std::string>(kColumns - 2, "")) << "a failed tick";
        else
            EXPECT_EQ(values, reading) << r;
    }
}

// One writer, two users: the page's rows are those `qv7x monitor --csv` prints for the same chip.
TEST_F(RecordingTest, TheRecordingHasTheColumnsAndNotationOfQv7xMonitorCsv) {
    Enter(0);
    PokeReading();
    const std::string path = StartRecording();
    Tick();
    Tick();
    Click("record");

    // A second, separate simulated board, poked with the same bytes as PokeReading, so the command
    // line reads the same chip state.
    sim::BoardSim alone(SimulatedBoard::Announcing());
    ASSERT_TRUE(alone.Start());
    const uint8_t bytes[] = {0x19, 0x80, 0x80, 0x07, 0x80, 0x00, 0x12, 0x38};
    for (size_t i = 0; i < std::size(bytes); ++i) alone.PokeLower(0x60 + i, bytes[i]);
    for (uint8_t a : {0x6E, 0x70, 0x71}) alone.PokeLower(a, a);
    alone.PokeTable(1, 0x81, 0x20);
    alone.PokeTable(1, 0x82, 0x54);
    alone.PokeTable(1, 0x83, 0x9A);
    std::ostringstream out, err;
    // Two readings, matching the two ticks recorded above.
    ASSERT_EQ(RunCli({"--port", alone.PortPath(), "monitor", "--csv", "--count", "2"}, out, err), 0)
        << err.str();
    const Rows recorded = Cells(ReadAll(path));
    const Rows printed = Cells(out.str());
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_EQ(recorded[0], printed[0]) << "the same header";
    // The time and seconds columns are dropped because they differ between the two runs.
    EXPECT_EQ(Values(recorded), Values(printed));
}

TEST_F(RecordingTest, TheBoardGoingAwayStopsTheRecordingAndClosesTheFile) {
    Enter(0);
    const std::string path = StartRecording();
    Tick();
    // The simulated port hangs up, so the next tick finds the board gone.
    hw.sim.HangUpAfter(0);
    // The tick still runs; it is the recording that stops.
    ASSERT_TRUE(ui.Tick());
    EXPECT_EQ(Status().toStdString(),
              "Recording stopped (the board's port has gone): 1 row in " + path);
    EXPECT_FALSE(Indicator()->isVisible());
    EXPECT_FALSE(sheet->RealTime().Recording());
    const std::string text = ReadAll(path);
    // The file ends with a newline, so the last row was written whole before it was closed.
    EXPECT_TRUE(text.ends_with("\n"));
    // Header plus the single row from the tick before the hang-up.
    EXPECT_EQ(Cells(text).size(), 2u);
}

TEST_F(RecordingTest, AFileThatCannotBeMadeIsToldAndNothingRecords) {
    Enter(0);
    // A folder that cannot be created under /proc, so opening the file fails.
    ui.fileAnswers.push_back("/proc/no-such-place/chamber.csv");
    Click("record");
    EXPECT_TRUE(Status().startsWith("Not recording: ")) << Status().toStdString();
    EXPECT_FALSE(sheet->RealTime().Recording());
    EXPECT_FALSE(Indicator()->isVisible());
    // Tick() still checks that the poll runs and sends only kTick when nothing records.
    Tick();
}

// The picture and the data of what the plot shows: a PNG and an SVG that read back, and rows
// that load back to the numbers the plot holds.
TEST_F(RecordingTest, SavedPicturesAreValidAndSavedDataLoadsBackToTheSameNumbers) {
    // Variant 4 has MON3 and MON4, giving fifteen columns.
    Enter(4);
    hw.sim.SetFrozen(false);  // values that move
    // Six ticks, one with the chip absent and one more: eight entries in the history.
    for (int i = 0; i < 6; ++i) Tick();
    hw.sim.SetChipPresent(false);
    Tick();
    hw.sim.SetChipPresent(true);
    Tick();
    const std::string png = (home.Path() / "plot.png").string();
    const std::string svg = (home.Path() / "plot.svg").string();
    const std::string csv = (home.Path() / "data.csv").string();
    // The same button saves both; only the path's suffix differs.
    for (const std::string& path : {png, svg}) {
        ui.fileAnswers.push_back(QString::fromStdString(path));
        Click("savePlot");
        EXPECT_EQ(Status().toStdString(), "Plot saved to " + path);
    }
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(png), "PNG"));
    // The PNG has the plot widget's size in pixels.
    EXPECT_EQ(image.size(), Plot()->size());
    QSvgRenderer renderer(QString::fromStdString(svg));
    EXPECT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.viewBox(), QRect(QPoint(0, 0), Plot()->size()));

    ui.fileAnswers.push_back(QString::fromStdString(csv));
    Click("saveData");
    EXPECT_EQ(Status().toStdString(), "Data saved to " + csv);
    const Rows rows = Cells(ReadAll(csv));
    const TrendHistory& kept = Plot()->History();
    // Header plus one row per history entry.
    ASSERT_EQ(rows.size(), 1 + kept.Size());
    for (size_t i = 0; i < kept.Size(); ++i) {
        const auto& row = rows[i + 1];
        ASSERT_EQ(row.size(), kColumns + 2) << "this model has MON3 and MON4";
        if (kept.Failed(i)) {
            EXPECT_EQ(row[2], "") << i;
            continue;
        }
        for (int ch = 0; ch < TrendHistory::kChannels; ++ch) {
            // The program's notation keeps 15 significant digits.
            double loaded = 0;
            ASSERT_TRUE(ParseDecimalReal(row[2 + ch], loaded)) << row[2 + ch];
            // A relative tolerance of 1e-14 matches a notation of 15 significant digits.
            EXPECT_NEAR(loaded, kept.Value(i, ch), 1e-14 * std::abs(kept.Value(i, ch)))
                << i << " " << ch;
        }
        EXPECT_EQ(row[12], std::to_string(kept.Reading(i).index));
    }
    // Only the chip-absent tick should leave its first value cell empty.
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](auto& r) { return r[2].empty(); }), 1);
}

TEST_F(RecordingTest, HoveringShowsTheNearestReadingAndTheWheelAndADragMoveTheSpan) {
    Enter(0);
    PokeReading();
    Tick();
    TrendPlot* plot = Plot();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    // Sixty pixels in from the right edge, at mid height: near the newest reading.
    const QPoint inside(plot->width() - 60, plot->height() / 2);
    QTest::mouseMove(plot, inside);
    // Hover text can arrive after the move, so this waits up to 2000 ms for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !plot->HoverText().isEmpty(); }, 2000));
    const QString hover = plot->HoverText();
    EXPECT_TRUE(hover.contains("25.5 °C")) << hover.toStdString();
    EXPECT_TRUE(hover.contains("Vcc 3.2768 V")) << hover.toStdString();
    EXPECT_TRUE(hover.contains("MON1 1.25001728 V")) << hover.toStdString();
    EXPECT_FALSE(hover.contains("MON3")) << "QV7A shows no MON3";

    auto* live = Find<QPushButton>(Page(), "live");
    // The live button is disabled while the plot already follows the newest data.
    EXPECT_FALSE(live->isEnabled());
    const qint64 span = plot->Span();
    // A vertical angle delta of 120 is one wheel notch away from the user.
    QWheelEvent wheel(QPointF(inside), plot->mapToGlobal(QPointF(inside)), {}, QPoint(0, 120),
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(plot, &wheel);
    EXPECT_LT(plot->Span(), span) << "the wheel zooms in";
    EXPECT_TRUE(plot->Live()) << "and keeps following";

    // The range while live; with no tick in between, returning to live must give it back exactly.
    const auto before = plot->ShownRange();
    QTest::mousePress(plot, Qt::LeftButton, {}, inside);
    QTest::mouseMove(plot, inside + QPoint(200, 0));
    QTest::mouseRelease(plot, Qt::LeftButton, {}, inside + QPoint(200, 0));
    EXPECT_FALSE(plot->Live());
    // Dragging right moves the view back in time, so the range ends earlier.
    EXPECT_LT(plot->ShownRange().second, before.second) << "a drag to the right shows earlier";
    EXPECT_TRUE(live->isEnabled());
    live->click();
    EXPECT_TRUE(plot->Live());
    EXPECT_EQ(plot->ShownRange(), before);

    auto* choice = Find<QComboBox>(Page(), "span");
    QStringList spans;
    for (int i = 0; i < choice->count(); ++i) spans << choice->itemText(i);
    EXPECT_EQ(spans, (QStringList{"1 min", "5 min", "1 h", "8 h", "all"}));
    // Index 3 is "8 h": 8 × 3600 × 1000 = 28,800,000 ms.
    choice->setCurrentIndex(3);
    EXPECT_EQ(plot->Span(), 8 * 3600 * 1000);
}

// A program killed in the middle of a recording: the file holds every row it wrote, whole. The
// program is a helper that opens the window and records through it with the real timers.
TEST(KilledRecording, TheFileHoldsEveryRowWrittenBeforeTheKill) {
    TempHome home;
    const std::string path = (home.Path() / "killed.csv").string();
    // The helper runs in its own process so that it can be killed without taking the test runner
    // down.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Closes every descriptor above stderr, so the helper inherits none of the test's open
        // files.
        for (int fd = 3; fd < 4096; ++fd) close(fd);
        execl(QV7X_RECORDING_CHILD, QV7X_RECORDING_CHILD, path.c_str(), nullptr);
        // Reached only if execl fails; _exit leaves the parent's buffers and exit handlers alone.
        _exit(127);
    }
    // Waits up to 30 s for a header and at least four rows.
    const bool rows = QTest::qWaitFor([&] { return Cells(ReadAll(path)).size() >= 1 + 4; }, 30000);
    // SIGKILL cannot be caught, so the helper gets no chance to flush or close the file.
    kill(child, SIGKILL);
    int how = 0;
    // Reaps the child and fetches its status.
    waitpid(child, &how, 0);
    EXPECT_TRUE(rows) << "rows reached the file while the program ran";
    // Confirms the helper died from the signal rather than exiting on its own.
    EXPECT_TRUE(WIFSIGNALED(how));
    const std::string text = ReadAll(path);
    EXPECT_TRUE(text.ends_with("\n")) << "no row was left half written";
    const Rows cells = Cells(text);
    ASSERT_GE(cells.size(), 5u);
    // Every row, header included, has the full column count, so no row was cut short.
    for (const auto& row : cells) EXPECT_EQ(row.size(), kColumns);
}

}  // namespace
