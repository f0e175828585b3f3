// qv7x-screenshot: renders the pages offscreen against the simulated board and writes them as
// PNG files, so that the README can show the program before anyone builds it.
//   qv7x-screenshot <output folder>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "BoardSim.h"
#include "CQVApp.h"
#include "CQVPropPage_Eng.h"
#include "CQVPropPage_File.h"
#include "CQVPropPage_Memory.h"
#include "CQVPropertySheet.h"
#include "ConverterReading.h"
#include "EvalBoard.h"
#include "LaptopScreen.h"
#include "MemoryMap.h"
#include "QtUiServices.h"
#include "TrafficView.h"
#include "Transactions.h"
#include "TrendPlot.h"
#include "UiServices.h"
#include "WindowPlacement.h"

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
    void Pause(int) override {
        if (onPause) onPause();
    }
    std::function<void()> onPause;  // a picture taken while an action runs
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

bool Write(const QPixmap& picture, const QString& path) {
    bool ok = picture.save(path);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

using PageAction = std::function<void(QWidget* page)>;

PageAction Click(const char* name) {
    return [name](QWidget* page) {
        if (auto* button = page->findChild<QPushButton*>(name)) button->click();
    };
}

// Shows the tab, does what a user would there (if anything), lets the poll tick once and saves
// the picture.
bool Save(CQVPropertySheet& sheet, SilentUi& ui, const QString& tab, const QString& path,
          const PageAction& act = {}) {
    QTabWidget* tabs = sheet.Tabs();
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == tab) tabs->setCurrentIndex(i);
    if (act) act(tabs->currentWidget());
    ui.TickRunningTimers();
    QApplication::processEvents();
    return Write(sheet.grab(), path);
}

// Three minutes of readings of a chip warming and cooling, taken from the simulated chip over
// the link, as the trend shows them after that long on the tab; a few ticks lost to a silent
// chip leave their gap.
void FillTrend(QWidget* page, sim::BoardSim& board, EvalBoard& link, const CQVApp& app) {
    auto* plot = page->findChild<TrendPlot*>("trend");
    if (!plot) return;
    board.SetFrozen(false);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const int kReadings = 360;
    for (int i = 0; i < kReadings; ++i) {
        board.SetTemperature(32 + 14 * std::sin(i / 70.0));
        board.SetSupply(3.3 - 0.15 * i / kReadings);
        if (i >= 230 && i < 240) {
            plot->Break();
            continue;
        }
        TransferResult r = ReadBlockAt(link, app.SoftwareSlaveAddress, 0x60, 12);
        plot->Add(now - (kReadings - i) * 500, DecodeConverters(r.bytes, app));
    }
}

// The traffic window after two reads on the Memory page, the second with the chip silent.
bool SaveTraffic(CQVPropertySheet& sheet, sim::BoardSim& board, const QString& path) {
    sheet.OpenTraffic();
    TrafficView* view = sheet.Traffic();
    QWidget* memory = &sheet.Memory();
    sheet.Tabs()->setCurrentWidget(memory);
    view->findChild<QPushButton*>("clear")->click();
    Click("read1")(memory);
    board.SetChipPresent(false);
    Click("read1")(memory);
    board.SetChipPresent(true);
    view->Refresh();
    QApplication::processEvents();
    return Write(view->grab(), path);
}

// The engineering page during "Cycle EE", with Stop and the progress bar: the picture is taken
// at a pause of the 420th cycle, then the run is stopped.
bool SaveCycling(CQVPropertySheet& sheet, SilentUi& ui, const QString& path) {
    sheet.Tabs()->setCurrentWidget(&sheet.Eng());
    bool ok = false;
    int pauses = 0;
    ui.onPause = [&] {
        if (++pauses != 9 * 420) return;
        QApplication::processEvents();
        ok = Write(sheet.grab(), path);
        ui.RequestStop();
    };
    Click("cycleEE")(&sheet.Eng());
    ui.onPause = nullptr;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // The window as it opens on a laptop's screen.
    QTemporaryDir screen;
    if (!UseLaptopScreen(screen.path())) return 1;
    QApplication qt(argc, argv);
    QApplication::setApplicationName("QV7x Evaluation Software");
    UseProgramNotation();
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
    sheet.show();  // at its preferred size within the screen, as the program opens it
    // The File page dumps into a home of its own, so that nothing lands in the user's.
    QTemporaryDir home(QDir::tempPath() + "/home-XXXXXX");
    qputenv("HOME", home.path().toLocal8Bit());
    auto dump = [&](QWidget* page) {
        for (const char* box : {"dumpMain", "dumpResistor0"})
            sheet.File().findChild<QCheckBox*>(box)->setChecked(true);
        Click("dump")(page);
    };
    bool ok =
        Save(sheet, ui, "General", folder + "/general.png") &&
        Save(sheet, ui, "2-wire", folder + "/2wire.png", Click("find")) &&
        Save(sheet, ui, "Memory", folder + "/memory.png", Click("pageRead2")) &&
        Save(sheet, ui, "Manual Resistor Control", folder + "/resistor.png", Click("readBits")) &&
        Save(sheet, ui, "File", folder + "/file.png", dump) &&
        Save(sheet, ui, "Real-time", folder + "/realtime.png",
             [&](QWidget* page) { FillTrend(page, board, link, app); }) &&
        SaveTraffic(sheet, board, folder + "/traffic.png");
    // Shown last, so that the other pictures keep the six tabs a user sees by default.
    sheet.ShowEngineeringTab();
    PlaceAtPreferredSize(sheet);  // as qv7x-eval --engineering opens
    ok = ok && Save(sheet, ui, "Eng", folder + "/eng.png", Click("unlockRead")) &&
         SaveCycling(sheet, ui, folder + "/eng-cycle.png");
    return ok ? 0 : 1;
}
