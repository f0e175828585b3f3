// A program that records the Real-time readings through the window, with the real timers,
// against a simulated board, until it is killed: the killed-recording test's subject.
//   recording_child <file>
#include <QApplication>
#include <QPushButton>
#include <QTabWidget>

#include "CQVApp.h"
#include "CQVPropPage_RealTime.h"
#include "CQVPropertySheet.h"
#include "QtUiServices.h"
#include "RecordingUi.h"
#include "SimulatedBoard.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    SimulatedBoard hw;
    CQVApp app;
    app.SetDefaultWeights();
    struct EventLoopTimers : RecordingUi {
        std::unique_ptr<UiTimer> CreateTimer(std::function<void()> tick) override {
            return services.CreateTimer(std::move(tick));
        }
        QtUiServices services;
    } ui;
    ui.fileAnswers.push_back(QString::fromLocal8Bit(argv[1]));
    CQVPropertySheet sheet(PageContext{app, *hw.board, ui});
    sheet.show();
    sheet.Tabs()->setCurrentWidget(&sheet.RealTime());
    sheet.RealTime().findChild<QPushButton*>("record")->click();
    if (!sheet.RealTime().Recording()) return 1;
    return QApplication::exec();
}
