// qv7x-eval: finds the evaluation board, asks for the model, then runs the tabbed dialog.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string_view>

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

constexpr const char* kUsage =
    "Usage: qv7x-eval [--engineering]\n"
    "\n"
    "Finds the QV7x evaluation board on COM1 to COM9 (QV7X_PORTS chooses the devices), asks\n"
    "which model is evaluated and opens the evaluation window.\n"
    "\n"
    "  --engineering  add the engineering page (instrument sweeps, test-mode registers,\n"
    "                 endurance tests) as a seventh tab, \"Eng\"\n"
    "  --help         show this text\n";

struct Options {
    bool engineering = false;
};

// False (after saying why) when the program should not start.
bool ParseOptions(int argc, char** argv, Options& options, int& exitCode) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--engineering") {
            options.engineering = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            exitCode = 0;
            return false;
        } else if (arg.starts_with("--")) {  // single-dash options belong to Qt
            std::fprintf(stderr, "qv7x-eval: unknown option %s\n\n%s", argv[i], kUsage);
            exitCode = 2;
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (int exitCode = 0; !ParseOptions(argc, argv, options, exitCode)) return exitCode;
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
    if (options.engineering) sheet.ShowEngineeringTab();
    sheet.exec();
    return 0;
}
