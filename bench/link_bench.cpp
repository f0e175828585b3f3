// Measures the device link against the simulated board:
//  (a) host overhead per board command when the board answers at once;
//  (b) a 128-byte ReadBlockAt on a simulated 57600-baud line, as the ratio of the measured time
//      to the pure wire time of all its request and answer bytes;
//  (c) the dump of every area (what `qv7x dump` runs once it has found the board: the File
//      page's dump, file writing included) on the same line, as the same ratio.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BoardBus.h"
#include "BoardSim.h"
#include "EvalBoard.h"
#include "MemoryDump.h"
#include "Transactions.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Rig {
    explicit Rig(bool wireTiming) : sim(Config(wireTiming)) {
        std::string error;
        if (!sim.Start(&error)) std::fprintf(stderr, "simulator: %s\n", error.c_str());
        board = std::make_unique<EvalBoard>(PortMap::FromList(sim.PortPath()));
    }
    static sim::BoardConfig Config(bool wireTiming) {
        sim::BoardConfig c;
        c.announcement = "QV7x EVAL BOARD 1.0";  // 19 bytes: discovery ends without a time-out
        c.wireTiming = wireTiming;
        return c;
    }
    sim::BoardSim sim;
    std::unique_ptr<EvalBoard> board;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double OverheadMicrosecondsPerCommand() {
    Rig rig(false);
    // Short runs, so that a run the machine happens to stall in (a virtual CPU taken away for
    // tens of milliseconds) is an outlier the median leaves out.
    const int kCommands = 200;
    std::vector<double> runs;
    for (int run = 0; run < 15; ++run) {
        rig.sim.ClearTraffic();
        auto start = Clock::now();
        for (int i = 0; i < kCommands; ++i) rig.board->BoardStart();
        runs.push_back(Seconds(Clock::now() - start) * 1e6 / kCommands);
    }
    return Median(runs);
}

double WireSeconds(const std::vector<sim::Exchange>& traffic) {
    size_t bytes = 0;
    for (const auto& e : traffic) bytes += e.request.size() + e.answer.size();
    return bytes * 10.0 / 57600.0;
}

double Block128WireRatio() {
    Rig rig(true);
    std::vector<double> ratios;
    for (int run = 0; run < 7; ++run) {
        rig.sim.ClearTraffic();
        auto start = Clock::now();
        auto result = ReadBlockAt(*rig.board, 0xA2, 0x00, 128);
        double measured = Seconds(Clock::now() - start);
        if (!result.ok) std::fprintf(stderr, "block read failed\n");
        ratios.push_back(measured / WireSeconds(rig.sim.Traffic()));
    }
    return Median(ratios);
}

struct Spread {
    double median, low, high;
};

Spread SpreadOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

struct QuietReport : ToolReport {
    void ReplaceStatus(std::string_view) override {}
    void AppendStatus(std::string_view) override {}
    void Message(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
};

Spread DumpWireRatio() {
    Rig rig(true);
    char folder[] = "/tmp/qv7x-bench-XXXXXX";
    if (!mkdtemp(folder)) return {0, 0, 0};
    const std::string path = std::string(folder) + "/dump.txt";
    BoardBus bus(*rig.board, 0xA2, [](int) {});
    QuietReport report;
    std::tm started{};
    std::vector<double> ratios;
    for (int run = 0; run < 5; ++run) {
        rig.sim.ClearTraffic();
        auto start = Clock::now();
        ToolOutcome outcome = RunDump(bus, 0, DumpAreas::All(), started, path, report);
        double measured = Seconds(Clock::now() - start);
        if (outcome != ToolOutcome::kComplete) std::fprintf(stderr, "dump failed\n");
        ratios.push_back(measured / WireSeconds(rig.sim.Traffic()));
    }
    unlink(path.c_str());
    rmdir(folder);
    return SpreadOf(ratios);
}

}  // namespace

int main() {
    double overhead = OverheadMicrosecondsPerCommand();
    double ratio = Block128WireRatio();
    std::printf("host overhead per command, answers at once (median of 15 runs of 200): %.1f us\n",
                overhead);
    std::printf("128-byte ReadBlockAt at 57600 baud, measured / wire time (median of 7): %.3f\n",
                ratio);
    Spread dump = DumpWireRatio();
    std::printf(
        "dump of every area at 57600 baud, measured / wire time (median of 5, %.3f to %.3f)\n",
        dump.low, dump.high);
    std::printf("overhead_us_per_command: %.1f\n", overhead);
    std::printf("block128_wire_ratio: %.3f\n", ratio);
    std::printf("dump_wire_ratio: %.3f\n", dump.median);
    return 0;
}
