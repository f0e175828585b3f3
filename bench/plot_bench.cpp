// Measures the Real-time trend plot with a full day of readings, in the window at 1280 x 720:
//  plot_paint_ms_8h    one painting of an eight-hour span (57,600 readings reduced to the plot's
//                      pixel columns), median of the runs, with the fastest and slowest;
//  plot_paint_ms_5min  the same for five minutes (600 readings), for comparison;
//  plot_memory_mb_24h  the ring's size for 24 hours at two readings a second (25 hours kept),
//                      and the process's resident memory grown by filling it.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTabWidget>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

#include "CQVApp.h"
#include "CQVPropPage_RealTime.h"
#include "CQVPropertySheet.h"
#include "EvalBoard.h"
#include "QtUiServices.h"
#include "TrendPlot.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 40;

long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
    return 0;
}

// The window without a board says so in a message box: nobody is there to close it.
class SilentUi : public QtUiServices {
  public:
    void Message(QWidget*, const QString&) override {}
};

struct Spread {
    double median, low, high;
};

Spread PaintMs(const TrendPlot& plot) {
    QImage image(plot.size(), QImage::Format_RGB32);
    std::vector<double> ms;
    for (int run = 0; run < kRuns; ++run) {
        QPainter painter(&image);
        const auto start = Clock::now();
        plot.Render(painter, image.size());
        painter.end();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front(), ms.back()};
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    CQVApp app;
    app.SetDefaultWeights();
    app.DeviceVariant = 4;  // every channel drawn
    EvalBoard noBoard(PortMap{});
    SilentUi ui;
    CQVPropertySheet sheet(PageContext{app, noBoard, ui});
    sheet.resize(1280, 720);
    sheet.show();
    sheet.Tabs()->setCurrentWidget(&sheet.RealTime());
    QApplication::processEvents();
    auto* plot = sheet.RealTime().findChild<TrendPlot*>("trend");

    const long before = ResidentKb();
    const qint64 start = 1'800'000'000'000;
    constexpr int kDay = 24 * 3600 * 2;
    MonitorReading r;
    for (int i = 0; i < kDay; ++i) {
        r.temperature = 30 + 15 * std::sin(i / 5000.0) + 0.3 * std::sin(i * 1.7);
        for (int ch = 0; ch < 5; ++ch) r.volts[ch] = 1.2 + 0.2 * std::sin(i / (3000.0 + ch * 700));
        if (i % 7200 == 3) {
            plot->AddFailed(start + i * 500LL);
            continue;
        }
        plot->Add(start + i * 500LL, r);
    }
    const long after = ResidentKb();

    plot->SetSpan(8 * 3600 * 1000);
    const Spread eight = PaintMs(*plot);
    plot->SetSpan(5 * 60 * 1000);
    const Spread five = PaintMs(*plot);
    std::printf("plot_size: %dx%d\n", plot->width(), plot->height());
    std::printf("plot_paint_ms_8h: %.2f\n", eight.median);
    std::printf("plot_paint_ms_8h_min: %.2f\n", eight.low);
    std::printf("plot_paint_ms_8h_max: %.2f\n", eight.high);
    std::printf("plot_paint_ms_5min: %.2f\n", five.median);
    std::printf("plot_memory_mb_24h: %.2f\n", plot->History().MemoryBytes() / 1e6);
    std::printf("plot_memory_rss_mb_24h: %.2f\n", (after - before) / 1000.0);
    return 0;
}
