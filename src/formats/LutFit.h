// From a target to positions: a characterisation of a resistor (the value measured at some
// positions) and a target value for each table temperature give the position whose value comes
// nearest the target, the characterisation taken as straight between measured positions.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "LutTables.h"

class LineReader;

// Measured value by position, in increasing position, each position once.
struct Characterisation {
    std::vector<std::pair<int, double>> points;
};

// The resistance sweep's log ("DAC", then a row per position with its samples; the measured value
// is the mean of the samples the row holds, a row without any is skipped) or a two-column CSV
// (position,value; a heading line is allowed). "" when `out` was filled, else the first fault.
std::string ParseCharacterisation(LineReader& lines, Characterisation& out);
std::string ReadCharacterisation(const std::string& path, Characterisation& out);

using LutTargets = std::array<double, Reg::kLutTemperatureEntries>;

// temperature_c,value rows (a heading allowed), at least two temperatures; between them the
// target is interpolated, beyond the first and last it keeps their values.
std::string ParseTargets(LineReader& lines, LutTargets& out);
std::string ReadTargets(const std::string& path, LutTargets& out);
// The straight line through two (temperature, value) points; false when the temperatures are
// the same.
bool TargetsThroughLine(double t1, double v1, double t2, double v2, LutTargets& out);

struct LutFit {
    LutEntries positions{};
    LutTargets values{};  // what the characterisation gives at each chosen position
    std::array<bool, Reg::kLutTemperatureEntries> outside{};  // the target is out of reach
    int OutsideCount() const;
};

LutFit FitLookUpTable(const Characterisation& characterisation, const LutTargets& targets);
