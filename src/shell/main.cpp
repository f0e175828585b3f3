// qv7x-eval: finds the evaluation board, asks for the model, then runs the tabbed dialog.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "CDeviceSelectDlg.h"
#include "CQVApp.h"
#include "CQVPropertySheet.h"
#include "EvalBoard.h"
#include "QtUiServices.h"

namespace {

bool DisplayAvailable() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (!DisplayAvailable()) {
        std::fprintf(stderr,
                     "qv7x-eval: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                     "Start it from a graphical session, or under Xvfb (xvfb-run).\n");
        return 1;
    }
    QApplication qt(argc, argv);
    QApplication::setApplicationName("QV7x Evaluation Software");
    QGuiApplication::setDesktopFileName("org.qv7x.Evaluation");  // the installed desktop entry
    CQVApp app;
    // The board is searched for before any window exists; it is closed (DTR dropped) first
    // at exit, since it is destroyed before the application state.
    EvalBoard board(PortMap::FromEnvironment());
    QtUiServices ui;
    app.SetDefaultWeights();
    CDeviceSelectDlg select;
    select.Run(app.DeviceVariant);
    CQVPropertySheet sheet(PageContext{app, board, ui});
    sheet.exec();
    return 0;
}
