// Measures the look-up tables' read and write-with-verify against the simulated board on a
// simulated 57600-baud line (wire timing, no adapter latency), as the ratio of the measured time
// to the pure wire time of every request and answer byte of the action. The write waits the
// EEPROM's 20 ms after each of its 18 blocks, as the program does: its ratio is given with those
// pauses and without them. Runs the link failed are left out and counted.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BoardBus.h"
#include "BoardSim.h"
#include "EvalBoard.h"
#include "LutTables.h"
#include "MemoryMap.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Spread {
    double median, low, high;
};

Spread Of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

double WireSeconds(const std::vector<sim::Exchange>& traffic, size_t& bytes) {
    bytes = 0;
    for (const auto& e : traffic) bytes += e.request.size() + e.answer.size();
    return bytes * 10.0 / 57600.0;
}

void Print(const char* name, const Spread& s) {
    std::printf("%s: %.3f (min %.3f, max %.3f)\n", name, s.median, s.low, s.high);
}

}  // namespace

int main() {
    sim::BoardConfig config;
    config.announcement = "QV7x EVAL BOARD 1.0";
    config.wireTiming = true;
    sim::BoardSim sim(config);
    std::string error;
    if (!sim.Start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return 1;
    }
    EvalBoard board(PortMap::FromList(sim.PortPath()));
    if (!board.BoardPresent()) {
        std::fprintf(stderr, "no board\n");
        return 1;
    }
    double paused = 0;
    BoardBus bus(board, DeviceAddr::kMain, [&](int ms) {
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        paused += std::chrono::duration<double>(Clock::now() - start).count();
    });
    LutPair tables{};
    for (int e = 0; e < Reg::kLutTemperatureEntries; ++e) tables[0][e] = tables[1][e] = uint8_t(e);

    constexpr int kRuns = 7;
    std::vector<double> readRatio, readMs, writeRatio, writeMs, writeNoPause;
    size_t readBytes = 0, writeBytes = 0;
    int failed = 0;
    for (int run = 0; run < kRuns; ++run) {
        sim.ClearTraffic();
        auto start = Clock::now();
        LutRead read = ReadLookUpTables(bus, Variant::kQV7A, {});
        double took = std::chrono::duration<double>(Clock::now() - start).count();
        // A run the link failed (a time-out on a loaded machine) measured nothing.
        if (read.tables[0] && read.tables[1]) {
            readRatio.push_back(took / WireSeconds(sim.Traffic(), readBytes));
            readMs.push_back(took * 1e3);
        } else {
            ++failed;
        }

        sim.ClearTraffic();
        paused = 0;
        start = Clock::now();
        LutWrite w = WriteLookUpTables(bus, Variant::kQV7A, tables, {}, true);
        took = std::chrono::duration<double>(Clock::now() - start).count();
        if (!w.confirmed[0] || !w.confirmed[1]) {
            ++failed;
            continue;
        }
        const double wire = WireSeconds(sim.Traffic(), writeBytes);
        writeRatio.push_back(took / wire);
        writeNoPause.push_back((took - paused) / wire);
        writeMs.push_back(took * 1e3);
    }
    std::printf("lut_failed_runs: %d\n", failed);
    if (readMs.empty() || writeMs.empty()) return 1;
    std::printf("lut_read_wire_bytes: %zu\n", readBytes);
    Print("lut_read_ms", Of(readMs));
    Print("lut_read_to_wire_ratio", Of(readRatio));
    std::printf("lut_write_verify_wire_bytes: %zu\n", writeBytes);
    Print("lut_write_verify_ms", Of(writeMs));
    Print("lut_write_verify_to_wire_ratio", Of(writeRatio));
    Print("lut_write_verify_to_wire_ratio_without_eeprom_pauses", Of(writeNoPause));
    return 0;
}
