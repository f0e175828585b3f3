// qv7x-eval: finds the evaluation board, asks for the model, then runs the tabbed dialog.
#include <QApplication>
#include <QLocale>
#include <QSettings>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string_view>

#include "CDeviceSelectDlg.h"
#include "CQVApp.h"
#include "CQVPropertySheet.h"
#include "EvalBoard.h"
#include "QtUiServices.h"
#include "Qv7xVersion.h"
#include "WindowPlacement.h"

namespace {

bool DisplayAvailable() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

constexpr const char* kUsage =
    "Usage: qv7x-eval [--engineering] [Qt options]\n"
    "\n"
    "Finds the QV7x evaluation board on COM1 to COM9 (QV7X_PORTS chooses the devices), asks\n"
    "which model is evaluated and opens the evaluation window.\n"
    "\n"
    "  --engineering  add the engineering page (instrument sweeps, test-mode registers,\n"
    "                 endurance tests) as a seventh tab, \"Eng\"\n"
    "  --help         show this text\n"
    "  --version      show the program's name and version\n"
    "\n"
    "Qt's own options (-style NAME, -platform NAME, -reverse, ...) are passed on to Qt.\n";

struct Options {
    bool engineering = false;
};

// Qt's own options, which QApplication takes out of the command line itself. They are known
// here so that anything else can be refused before a window is attempted.
bool IsQtFlag(std::string_view arg) {
    static constexpr std::string_view flags[] = {"-reverse", "-widgetcount", "-nograb", "-dograb",
                                                 "-sync"};
    return std::find(std::begin(flags), std::end(flags), arg) != std::end(flags) ||
           arg.starts_with("-style=") || arg.starts_with("-stylesheet=") ||
           arg.starts_with("-qmljsdebugger=");
}

bool IsQtValuedOption(std::string_view arg) {
    static constexpr std::string_view valued[] = {
        "-platform",        "-platformpluginpath", "-platformtheme", "-plugin",
        "-qwindowgeometry", "-qwindowicon",        "-qwindowtitle",  "-session",
        "-display",         "-geometry",           "-title",         "-name",
        "-style",           "-stylesheet",         "-icon",          "-visual"};
    return std::find(std::begin(valued), std::end(valued), arg) != std::end(valued);
}

int Refuse(const char* what, const char* arg) {
    std::fprintf(stderr, "qv7x-eval: %s %s\n\n%s", what, arg, kUsage);
    return 2;
}

// The exit status when the program should not start (after saying why), nullopt otherwise.
std::optional<int> ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--engineering") {
            options.engineering = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--version") {
            std::fputs(VersionLine("qv7x-eval").c_str(), stdout);
            return 0;
        } else if (IsQtValuedOption(arg)) {
            if (i + 1 == argc) return Refuse("option needs a value:", argv[i]);
            ++i;
        } else if (!IsQtFlag(arg)) {
            return Refuse(arg.starts_with("-") ? "unknown option" : "unexpected argument", argv[i]);
        }
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (const auto exitCode = ParseOptions(argc, argv, options)) return *exitCode;
    if (!DisplayAvailable()) {
        std::fprintf(stderr,
                     "qv7x-eval: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                     "Start it from a graphical session, or under Xvfb (xvfb-run).\n");
        return 1;
    }
    QApplication qt(argc, argv);
    QApplication::setApplicationName("QV7x Evaluation Software");
    QGuiApplication::setDesktopFileName("org.qv7x.Evaluation");  // the installed desktop entry
    UseProgramNotation();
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
    // ~/.config/qv7x/qv7x-eval.conf
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "qv7x", "qv7x-eval");
    RememberedPlace place(settings);
    sheet.PlaceAt(place.Load());
    sheet.exec();
    place.Save(sheet);
    return 0;
}
