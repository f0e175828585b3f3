// qv7x-screenshot: renders the pages offscreen against the simulated board and writes them as
// PNG files, so that the README can show the program before anyone builds it.
//   qv7x-screenshot <output folder>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

#include "BoardSim.h"
#include "CQVApp.h"
#include "CQVPropPage_File.h"
#include "CQVPropertySheet.h"
#include "EvalBoard.h"
#include "UiServices.h"

namespace {

// Nobody is there to answer a message box; pauses need not wait on a simulated chip.
class SilentUi : public UiServices {
  public:
    void Message(QWidget*, const QString& text) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    void CriticalMessage(QWidget* parent, const QString& text) override { Message(parent, text); }
    QString OpenFileName(QWidget*, const QString&, const QString&) override { return {}; }
    QString SaveFileName(QWidget*, const QString&, const QString&, bool) override { return {}; }
    void Pause(int) override {}
};

// Shows the tab, clicks the named button on it (if any) as a user would, and saves the picture.
// `prepare` runs on the shown tab before the click.
bool Save(CQVPropertySheet& sheet, const QString& tab, const QString& path,
          const char* click = nullptr, const std::function<void()>& prepare = {}) {
    QTabWidget* tabs = sheet.Tabs();
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == tab) tabs->setCurrentIndex(i);
    if (prepare) prepare();
    if (click)
        if (auto* button = tabs->currentWidget()->findChild<QPushButton*>(click)) button->click();
    QApplication::processEvents();
    bool ok = sheet.grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    QApplication::setApplicationName("QV7x Evaluation Software");
    QString folder = argc > 1 ? argv[1] : "docs";
    QDir().mkpath(folder);

    sim::BoardConfig config;
    config.announcement = "QV7x EVAL BOARD 1.0";
    config.auxDevice = true;
    sim::BoardSim board(config);
    if (!board.Start()) return 1;
    board.PokeLower(0x60, 0x19);  // 25.5 degrees C
    board.PokeLower(0x61, 0x80);
    board.PokeLower(0x62, 0x80);  // 3.2768 V
    board.PokeLower(0x63, 0x00);
    EvalBoard link(PortMap::FromList(board.PortPath()));
    CQVApp app;
    app.SetDefaultWeights();
    app.DeviceVariant = argc > 2 ? std::atoi(argv[2]) : 3;
    SilentUi ui;
    CQVPropertySheet sheet(PageContext{app, link, ui});
    sheet.show();
    // The File page dumps into a home of its own, so that nothing lands in the user's.
    QTemporaryDir home(QDir::tempPath() + "/home-XXXXXX");
    qputenv("HOME", home.path().toLocal8Bit());
    auto tick = [&] {
        for (const char* box : {"dumpMain", "dumpResistor0"})
            sheet.File().findChild<QCheckBox*>(box)->setChecked(true);
    };
    bool ok = Save(sheet, "General", folder + "/general.png") &&
              Save(sheet, "2-wire", folder + "/2wire.png", "find") &&
              Save(sheet, "Memory", folder + "/memory.png", "pageRead2") &&
              Save(sheet, "File", folder + "/file.png", "dump", tick);
    return ok ? 0 : 1;
}
