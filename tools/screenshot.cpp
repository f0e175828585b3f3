// qv7x-screenshot: renders the pages offscreen against the simulated board and writes them as
// PNG files, so that the README can show the program before anyone builds it.
//   qv7x-screenshot <output folder>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <vector>

#include "BoardSim.h"
#include "CQVApp.h"
#include "CQVPropPage_Eng.h"
#include "CQVPropPage_File.h"
#include "CQVPropPage_Memory.h"
#include "CQVPropPage_RealTime.h"
#include "CQVPropertySheet.h"
#include "ConverterReading.h"
#include "EvalBoard.h"
#include "LutModel.h"
#include "LutWindow.h"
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
    QString OpenFileName(QWidget*, const QString&, const QString&) override {
        if (files.empty()) return {};
        QString next = files.front();
        files.pop_front();
        return next;
    }
    std::deque<QString> files;  // what the next open dialogs answer
    // "Record..." is given a file in the temporary home; other save dialogs are cancelled.
    QString SaveFileName(QWidget*, const QString& suggested, const QString&, bool) override {
        return suggested.contains("QV7Xrecord") ? suggested : QString();
    }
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
        const ConverterReading c = DecodeConverters(r.bytes, app);
        MonitorReading reading;
        reading.temperature = c.temperature;
        reading.volts = c.volts;
        plot->Add(now - (kReadings - i) * 500, reading);
    }
}

// Ten hours in a temperature chamber, cycling between 0 and 70 °C, with one reading in which
// the temperature jumped: the plot shows the last eight hours, reduced to its pixel columns, and
// the spike is still there. The readings are made up from that profile (reading ten hours from
// the simulated chip would take ten hours).
void FillHours(QWidget* page) {
    auto* plot = page->findChild<TrendPlot*>("trend");
    auto* span = page->findChild<QComboBox*>("span");
    if (!plot || !span) return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch() - 1000;
    constexpr int kReadings = 10 * 3600 * 2;
    MonitorReading r;
    for (int i = 0; i < kReadings; ++i) {
        const double hours = i / 7200.0;
        r.temperature = 35 - 35 * std::cos(hours * 2 * M_PI / 4) + 0.2 * std::sin(i * 0.9);
        if (i == kReadings - 5 * 7200) r.temperature = 118;
        r.volts = {3.3 - 0.002 * r.temperature, 1.25 + 0.004 * r.temperature,
                   0.8 + 0.05 * std::sin(hours), 0.6, 0.4};
        plot->Add(now - (kReadings - i) * 500LL, r);
    }
    span->setCurrentIndex(span->findText("8 h"));
}

// The recording control on: "Record..." pressed, a few ticks written.
void StartRecording(QWidget* page, SilentUi& ui) {
    auto* span = page->findChild<QComboBox*>("span");
    if (span) span->setCurrentIndex(span->findText("5 min"));
    Click("record")(page);
    for (int tick = 0; tick < 3; ++tick) ui.TickRunningTimers();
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

// The look-up tables window: the chip's tables read, a stretch of resistor 0 raised and not yet
// written, the chip's place from the Real-time poll; then a target line fitted to resistor 1
// through a characterisation that cannot reach its top.
bool SaveLookUpTables(CQVPropertySheet& sheet, sim::BoardSim& board, SilentUi& ui,
                      const QString& folder, int variant) {
    for (int e = 0; e < Reg::kLutTemperatureEntries; ++e) {
        const double t = LutTemperature(e);
        board.PokeTable(
            LutTableFor(variant, 0), LutAddress(e),
            static_cast<uint8_t>(std::lround(200 - 0.012 * (t - 30) * (t - 30) - t / 2)));
        board.PokeTable(LutTableFor(variant, 1), LutAddress(e),
                        static_cast<uint8_t>(std::lround(60 + 1.1 * (t + 40))));
    }
    sheet.OpenLookUpTables();
    LutWindow* win = sheet.LookUpTables();
    win->findChild<QPushButton*>("read")->click();
    QTableView* table = win->Table();
    table->selectionModel()->select(QItemSelection(table->model()->index(38, LutModel::kR0),
                                                   table->model()->index(48, LutModel::kR0)),
                                    QItemSelectionModel::ClearAndSelect);
    table->scrollTo(table->model()->index(36, LutModel::kR0), QAbstractItemView::PositionAtTop);
    win->findChild<QLineEdit*>("offset")->setText("25");
    win->findChild<QPushButton*>("addOffset")->click();
    // The chip at 31.5 degrees C: the Real-time page's poll puts it on the chart.
    board.PokeLower(0x60, 0x1F);
    sheet.Tabs()->setCurrentWidget(&sheet.RealTime());
    ui.TickRunningTimers();
    QApplication::processEvents();
    bool ok = Write(win->grab(), folder + "/lut-edit.png");

    const QString characterisation = QDir::tempPath() + "/qv7x-characterisation.csv";
    std::ofstream c(characterisation.toStdString());
    c << "position,ohms\n";
    for (int p = 0; p <= 255; p += 15) c << p << "," << 480 + 38.5 * p + 0.02 * p * p << "\n";
    c.close();
    ui.files.push_back(characterisation);
    win->findChild<QPushButton*>("characterisation")->click();
    const char* line[4][2] = {
        {"lineT1", "-40"}, {"lineV1", "2500"}, {"lineT2", "102"}, {"lineV2", "12500"}};
    for (auto& [box, text] : line) win->findChild<QLineEdit*>(box)->setText(text);
    win->findChild<QPushButton*>("targetLine")->click();
    win->findChild<QComboBox*>("fitResistor")->setCurrentIndex(1);
    win->findChild<QPushButton*>("fit")->click();
    table->clearSelection();
    QApplication::processEvents();
    ok = ok && Write(win->grab(), folder + "/lut-fit.png");
    QFile::remove(characterisation);
    return ok;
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

        SaveTraffic(sheet, board, folder + "/traffic.png") &&
        SaveLookUpTables(sheet, board, ui, folder, variant);
    // Shown last, so that the other pictures keep the six tabs a user sees by default.
    sheet.ShowEngineeringTab();
    PlaceAtPreferredSize(sheet);  // as qv7x-eval --engineering opens
    ok = ok && Save(sheet, ui, "Eng", folder + "/eng.png", Click("unlockRead")) &&
         SaveCycling(sheet, ui, folder + "/eng-cycle.png");
    // Hours of history in a window of its own, whose plot holds nothing yet.
    CQVPropertySheet hours(PageContext{app, link, ui});
    hours.show();
    ok = ok && Save(hours, ui, "Real-time", folder + "/realtime-hours.png", FillHours) &&
         Save(hours, ui, "Real-time", folder + "/realtime-recording.png",
              [&](QWidget* page) { StartRecording(page, ui); });
    return ok ? 0 : 1;
}
