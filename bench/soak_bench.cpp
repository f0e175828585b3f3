// A day of the Real-time page's polling, compressed: the tick's traffic (the presence test, 18
// bytes from 60h, 3 from 81h) at full speed against the simulated board, each reading fed to the
// trend plot as the page feeds it, stamped as if the ticks came two a second, and every command
// taken by the traffic window's recorder and model. Measures what the process holds once the
// first 10,000 ticks have filled every list, and again at the end:
//   soak_rss_growth_kb, soak_fd_growth, soak_ticks, and soak_plot_history_kb, what the plot's
//   history is designed to hold (its ring of readings when full), with
//   soak_rss_growth_beyond_history_kb, the growth less what the ring took meanwhile.
// Usage: soak_bench [ticks]   (172800, a day at two ticks a second, unless given)
#include <dirent.h>
#include <unistd.h>

#include <QApplication>
#include <QDateTime>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "BoardSim.h"
#include "CQVApp.h"
#include "Conversions.h"
#include "ConverterReading.h"
#include "EvalBoard.h"
#include "MonitorCsv.h"
#include "TrafficModel.h"
#include "TrafficRecorder.h"
#include "TrafficView.h"
#include "Transactions.h"
#include "TrendPlot.h"

namespace {

constexpr long kSettledAfter = 10000;
constexpr long kTicksInADay = 172800;
constexpr qint64 kTickMs = 500;

long ResidentKb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long OpenDescriptors() {
    long count = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++count;
        closedir(d);
    }
    return count - 1;  // the listing's own
}

// The plot fed as the page feeds it: a reading when both transfers succeeded, an empty tick
// otherwise. The plot's interface is all here.
void FeedPlot(TrendPlot& plot, qint64 msecs, bool ok, const ConverterReading& converters,
              const TransferResult& block, const TransferResult& table) {
    if (ok)
        plot.Add(msecs, MonitorReadingOf(converters, block.bytes, table.bytes));
    else
        plot.AddFailed(msecs);
}

// The traffic window's part: its recorder on the link, its model taking every new command.
class TrafficWindowModel {
  public:
    explicit TrafficWindowModel(EvalBoard& board)
        : board_(board), recorder_(TrafficView::kKept), model_(TrafficView::kKept) {
        board_.AddObserver(&recorder_);
    }
    ~TrafficWindowModel() { board_.RemoveObserver(&recorder_); }
    void Refresh() {
        fresh_.clear();
        next_ = recorder_.CopySince(next_, fresh_);
        if (!fresh_.empty()) model_.Append(fresh_);
    }

  private:
    EvalBoard& board_;
    TrafficRecorder recorder_;
    TrafficModel model_;
    uint64_t next_ = 0;
    std::vector<BoardExchange> fresh_;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const long ticks = argc > 1 ? std::strtol(argv[1], nullptr, 10) : kTicksInADay;
    QApplication app(argc, argv);
    sim::BoardConfig config;
    config.announcement = "QV7x EVAL BOARD 1.0";
    sim::BoardSim sim(config);
    std::string error;
    if (!sim.Start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return 1;
    }
    auto board = std::make_unique<EvalBoard>(PortMap::FromList(sim.PortPath()));
    CQVApp settings;
    settings.SetDefaultWeights();
    TrendPlot plot;
    plot.SetChannels(MonitorChannelsFor(4));  // a model that shows every channel
    TrafficWindowModel traffic(*board);

    const qint64 startMs = QDateTime::currentMSecsSinceEpoch();
    long settledKb = 0, settledFds = 0, failed = 0;
    size_t settledHistory = 0;
    const auto start = std::chrono::steady_clock::now();
    for (long tick = 1; tick <= ticks; ++tick) {
        bool ok = board->BoardPresent();
        const TransferResult block = ReadBlockAt(*board, 0xA2, 0x60, 18);
        const TransferResult table = ReadBlockAt(*board, 0xA2, 0x81, 3);
        ok = ok && block.ok && table.ok;
        failed += ok ? 0 : 1;
        FeedPlot(plot, startMs + tick * kTickMs, ok, DecodeConverters(block.bytes, settings), block,
                 table);
        traffic.Refresh();
        if (tick % 20 == 0) QCoreApplication::processEvents();
        if (tick % 50 == 0) sim.ClearTraffic();  // the simulator's own record is not the program's
        if (tick == std::min(kSettledAfter, ticks)) {
            settledKb = ResidentKb();
            settledHistory = plot.History().Size();
            settledFds = OpenDescriptors();
        }
        if (tick % kSettledAfter == 0) {
            std::printf("tick %ld: resident %ld KB, %ld descriptors\n", tick, ResidentKb(),
                        OpenDescriptors());
            std::fflush(stdout);
        }
    }
    QCoreApplication::processEvents();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long historyKb = static_cast<long>(plot.History().MemoryBytes() / 1024);
    // The ring holds a reading an entry: what it took since the settling tick is its design.
    const long historyGrowthKb =
        static_cast<long>((plot.History().Size() - settledHistory) * plot.History().MemoryBytes() /
                          plot.History().Capacity() / 1024);
    const long growthKb = ResidentKb() - settledKb;
    std::printf("%ld ticks in %s s (%s ms a tick), %ld failed; resident %ld KB after tick %ld\n",
                ticks, FormatFixed(seconds, 0).c_str(),
                FormatFixed(seconds * 1e3 / ticks, 2).c_str(), failed, settledKb,
                std::min(kSettledAfter, ticks));
    std::printf("soak_ticks: %ld\n", ticks);
    std::printf("soak_failed_ticks: %ld\n", failed);
    std::printf("soak_rss_growth_kb: %ld\n", growthKb);
    std::printf("soak_rss_growth_beyond_history_kb: %ld\n", growthKb - historyGrowthKb);
    std::printf("soak_fd_growth: %ld\n", OpenDescriptors() - settledFds);
    std::printf("soak_plot_history_kb: %ld\n", historyKb);
    return 0;
}
