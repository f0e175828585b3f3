// Steps the source meter's voltage through a range and, at each point, logs the chip's converter
// words a set number of times, one file per chosen input.
#pragma once

#include <QString>
#include <array>

struct EngHost;
class SourceMeter;

struct VoltageSweepSettings {
    static constexpr int kInputs = 6;  // temperature, Vcc, MON1 to MON4
    std::array<int, kInputs> inputs{};
    double start = 0;
    double stop = 5;
    double step = 1;
    int delay = 1;  // ms
    int samples = 4;
};

struct VoltagePlan {
    int points = 0;
    double first = 0;  // the sweep runs down from stop when the step is negative
};

// The first message of the checks in their order, or an empty text with the plan set.
QString CheckVoltageSweep(const VoltageSweepSettings& settings, VoltagePlan& plan);

// The whole sweep after the checks passed: logs, instrument, points, offline.
void RunVoltageSweep(const EngHost& host, SourceMeter& meter, const VoltageSweepSettings& settings,
                     const VoltagePlan& plan);
