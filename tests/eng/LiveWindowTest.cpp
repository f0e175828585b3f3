// A long test through the program's own user services: the window keeps serving timers and
// paint requests while it runs, a click on another control does nothing, Stop ends it, closing
// the window stops it first; and a log written by a program that is killed keeps its rows.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>

#include "CQVApp.h"
#include "CQVPropPage_Eng.h"
#include "CQVPropertySheet.h"
#include "EngHost.h"
#include "FileText.h"
#include "GpibSimControl.h"
#include "MemoryMap.h"
#include "QtUiServices.h"
#include "RecordingUi.h"
#include "SimulatedBoard.h"
#include "SourceMeter.h"
#include "TempHome.h"
#include "VoltageSweep.h"

namespace {

// Counts the paint events a widget gets.
struct Paints : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }
};

// Runs `action` from the event loop `ms` after now (inside a run: from its pauses).
void At(int ms, std::function<void()> action) {
    QTimer::singleShot(ms, Qt::PreciseTimer, std::move(action));
}

class LiveWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        app.SetDefaultWeights();
        app.SoftwareSlaveAddress = DeviceAddr::kMain;
        sheet = std::make_unique<CQVPropertySheet>(PageContext{app, *hw.board, ui});
        sheet->ShowEngineeringTab();
        sheet->show();
        sheet->Tabs()->setCurrentWidget(&sheet->Eng());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        Box("logSamples")->setText("20");
        Box("logDelay")->setText("100");
    }
    void TearDown() override { sheet.reset(); }
    QLineEdit* Box(const char* name) { return sheet->Eng().findChild<QLineEdit*>(name); }
    QPushButton* Button(const char* name) { return sheet->Eng().findChild<QPushButton*>(name); }
    void Click(const char* name) { QTest::mouseClick(Button(name), Qt::LeftButton); }

    TempHome home;
    SimulatedBoard hw;
    CQVApp app;
    QtUiServices ui;
    std::unique_ptr<CQVPropertySheet> sheet;
};

TEST_F(LiveWindow, ServesTimersAndPaintingRefusesOtherControlsAndStops) {
    QLineEdit* status = Box("status");
    Paints paints;
    status->installEventFilter(&paints);
    int timerTicks = 0, paintsBefore = 0, paintsAfter = 0;
    bool stopShown = false, progressShown = false;
    QString tabDuringRun;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++timerTicks; });
    ticker.start(10);
    At(150, [&] {
        paintsBefore = paints.count;
        status->update();
        stopShown = Button("stop")->isVisible();
        progressShown = sheet->Eng().findChild<QProgressBar*>("progress")->isVisible();
        Click("wiggle");  // another action: must not start
        QTest::mouseClick(sheet->Tabs()->tabBar(), Qt::LeftButton, {},
                          sheet->Tabs()->tabBar()->tabRect(0).center());
        QTest::keyClick(sheet.get(), Qt::Key_Tab, Qt::ControlModifier);
    });
    At(300, [&] {
        paintsAfter = paints.count;
        tabDuringRun = sheet->Tabs()->tabText(sheet->Tabs()->currentIndex());
        Click("stop");
    });
    hw.sim.ClearTraffic();
    Click("logTemp");

    EXPECT_GT(timerTicks, 3) << "timers are served during the run";
    EXPECT_GT(paintsAfter, paintsBefore) << "paint requests are served during the run";
    EXPECT_TRUE(stopShown);
    EXPECT_TRUE(progressShown);
    EXPECT_EQ(tabDuringRun, "Eng");
    EXPECT_EQ(hw.sim.RequestsText().find("F6"), std::string::npos) << "Wiggle did not run";
    EXPECT_TRUE(status->text().startsWith("Stopped after ")) << status->text().toStdString();
    EXPECT_TRUE(status->text().endsWith(" of 20 samples.")) << status->text().toStdString();
    EXPECT_FALSE(ui.Running());
    EXPECT_FALSE(Button("stop")->isVisible());
    // The controls act again once the run is over.
    Click("wiggle");
    EXPECT_NE(hw.sim.RequestsText().find("F6"), std::string::npos);
}

TEST_F(LiveWindow, EscStopsAndClosingTheWindowStopsTheRunThenLeaves) {
    At(150, [&] { QTest::keyClick(Box("cycles"), Qt::Key_Escape); });
    Click("logTemp");
    EXPECT_TRUE(Box("status")->text().startsWith("Stopped after ")) << "Esc stops";
    EXPECT_TRUE(sheet->isVisible());

    bool visibleAfterClose = false;
    At(150, [&] {
        sheet->close();
        visibleAfterClose = sheet->isVisible();
    });
    Click("logTemp");
    EXPECT_TRUE(visibleAfterClose) << "the sheet waits for the run's clean-up";
    EXPECT_TRUE(Box("status")->text().startsWith("Stopped after "));
    const std::string log = ReadAll(home.Data() / "QV7XLogTemp.txt");
    EXPECT_TRUE(log.ends_with(Box("status")->text().toStdString())) << "the log was closed";
    EXPECT_FALSE(sheet->isVisible()) << "then it leaves as Exit does";
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
}

// "Cycle EE" of 100000 cycles (the better part of a day on a real chip): its bar moves within the
// first second and the count of cycles beside it grows, while the status keeps its own text.
TEST_F(LiveWindow, CycleEeShowsItsProgressFromTheFirstSecond) {
    Box("cycles")->setText("100000");
    auto* bar = sheet->Eng().findChild<QProgressBar*>("progress");
    auto* count = sheet->Eng().findChild<QLabel*>("progressCount");
    ASSERT_NE(count, nullptr);
    QElapsedTimer clock;
    qint64 firstMove = -1;
    QStringList counts;
    QString barText;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (firstMove < 0 && bar->isVisible() && bar->value() > 0) {
            firstMove = clock.elapsed();
            barText = bar->text();
        }
        if (count->isVisible() && (counts.isEmpty() || counts.last() != count->text()))
            counts << count->text();
        // A few counts seen, or far too long: enough either way.
        if (counts.size() >= 3 || clock.elapsed() > 10000) Click("stop");
    });
    watch.start(20);
    clock.start();
    Click("cycleEE");
    watch.stop();

    EXPECT_GE(firstMove, 0) << "the bar never moved";
    EXPECT_LT(firstMove, 1000) << "the bar moved only after " << firstMove << " ms";
    EXPECT_TRUE(barText.endsWith(" %")) << barText.toStdString();
    ASSERT_GE(counts.size(), 2) << counts.join("|").toStdString();
    static const QRegularExpression kCount("^(\\d+) of 100000 cycles");
    int previous = 0;
    for (const QString& text : counts) {
        const QRegularExpressionMatch match = kCount.match(text);
        ASSERT_TRUE(match.hasMatch()) << text.toStdString();
        EXPECT_GT(match.captured(1).toInt(), previous) << counts.join("|").toStdString();
        previous = match.captured(1).toInt();
    }
    // The Part's status text stayed; the stop tells the count in the program's notation.
    static const QRegularExpression kStopped("^Stopped after (\\d+) of 100000 cycles\\.$");
    const QRegularExpressionMatch stopped = kStopped.match(Box("status")->text());
    ASSERT_TRUE(stopped.hasMatch()) << Box("status")->text().toStdString();
    EXPECT_GE(stopped.captured(1).toInt(), previous);
}

// A program killed in the middle of a sweep: the log holds every row written before.
TEST(KilledSweep, TheLogKeepsEveryRowWrittenBeforeTheKill) {
    TempHome home;
    qv7xsim_gpib_reset();
    qv7xsim_gpib_set_output(1);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The second point's delay never ends: the program is busy there when it is killed.
        EvalBoard noBoard(PortMap{});
        RecordingUi ui;
        ui.onPause = [&](int) {
            if (ui.pauses.size() == 6)
                for (;;) pause();
        };
        EngHost host{noBoard,
                     DeviceAddr::kMain,
                     0,
                     ui,
                     nullptr,
                     [](const QString&) {},
                     [](int, int, const char*) {}};
        VoltageSweepSettings settings;
        settings.inputs[2] = 1;  // MON1
        VoltagePlan plan;
        CheckVoltageSweep(settings, plan);
        SourceMeter meter(host);
        RunVoltageSweep(host, meter, settings, plan);
        _exit(0);
    }
    const auto log = home.Data() / "Mon1.txt";
    // Without a board no sample is measured: the cells stay empty.
    const std::string rows = "Force\t1\t2\t3\t4\tDelay(ms)=1\r\n0.0000\t\t\t\t";
    const bool written = QTest::qWaitFor([&] { return ReadAll(log) == rows; }, 20000);
    kill(child, SIGKILL);
    int how = 0;
    waitpid(child, &how, 0);
    EXPECT_TRUE(written) << "the row reached the file while the sweep ran";
    EXPECT_TRUE(WIFSIGNALED(how));
    EXPECT_EQ(ReadAll(log), rows);
}

}  // namespace
