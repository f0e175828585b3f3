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
#include <vector>

#include "BoardSim.h"
#include "CQVApp.h"
#include "CQVPropPage_File.h"
#include "CQVPropertySheet.h"
#include "EvalBoard.h"
#include "MemoryMap.h"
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
    // A timer ticks only when the picture is about to be taken, so each page shows one poll.
    std::unique_ptr<UiTimer> CreateTimer(std::function<void()> tick) override {
        auto timer = std::make_unique<StillTimer>(std::move(tick));
        timers_.push_back(timer.get());
        return timer;
    }
    void TickRunningTimers() {
        for (StillTimer* t : timers_)
            if (t->IsActive()) t->Tick();
    }

  private:
    class StillTimer : public UiTimer {
      public:
        explicit StillTimer(std::function<void()> tick) : tick_(std::move(tick)) {}
        void Start(int) override { active_ = true; }
        void Stop() override { active_ = false; }
        bool IsActive() const override { return active_; }
        void Tick() { tick_(); }

      private:
        std::function<void()> tick_;
        bool active_ = false;
    };
    std::vector<StillTimer*> timers_;  // they live as long as the sheet, which ends first
};

// Shows the tab, clicks the named button on it (if any) as a user would, and saves the picture.
// `prepare` runs on the shown tab before the click.
bool Save(CQVPropertySheet& sheet, SilentUi& ui, const QString& tab, const QString& path,
          const char* click = nullptr, const std::function<void()>& prepare = {}) {
    QTabWidget* tabs = sheet.Tabs();
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == tab) tabs->setCurrentIndex(i);
    if (prepare) prepare();
    if (click)
        if (auto* button = tabs->currentWidget()->findChild<QPushButton*>(click)) button->click();
    ui.TickRunningTimers();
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

    const int variant = argc > 2 ? std::atoi(argv[2]) : Variant::kQV7B;
    sim::BoardConfig config;
    config.announcement = "QV7x EVAL BOARD 1.0";
    config.auxDevice = true;
    config.settingsTable = SettingsTableFor(variant);  // the simulated chip is the model shown
    sim::BoardSim board(config);
    if (!board.Start()) return 1;
    board.PokeLower(0x60, 0x19);  // 25.5 degrees C
    board.PokeLower(0x61, 0x80);
    board.PokeLower(0x62, 0x80);  // 3.2768 V
    board.PokeLower(0x63, 0x00);
    EvalBoard link(PortMap::FromList(board.PortPath()));
    CQVApp app;
    app.SetDefaultWeights();
    app.DeviceVariant = variant;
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
    bool ok = Save(sheet, ui, "General", folder + "/general.png") &&
              Save(sheet, ui, "2-wire", folder + "/2wire.png", "find") &&
              Save(sheet, ui, "Memory", folder + "/memory.png", "pageRead2") &&
              Save(sheet, ui, "Manual Resistor Control", folder + "/resistor.png", "readBits") &&
              Save(sheet, ui, "Real-time", folder + "/realtime.png") &&
              Save(sheet, ui, "File", folder + "/file.png", "dump", tick);
    // Shown last, so that the other pictures keep the six tabs a user sees by default.
    sheet.ShowEngineeringTab();
    ok = ok && Save(sheet, ui, "Eng", folder + "/eng.png", "unlockRead");
    return ok ? 0 : 1;
}
