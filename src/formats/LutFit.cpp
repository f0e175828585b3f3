/*
 * Turns a resistor's characterisation and a target for each table temperature into a table of
 * positions. A characterisation comes from a sweep log starting with "DAC" or from a two-column
 * CSV; targets come from a CSV interpolated onto every table temperature, or from a line through
 * two points. Each reader parses into a local and fills the caller's value only on success.
 * FitLookUpTable then scans every whole position between the first and last measured ones, taking
 * values interpolated by Between, keeps the position nearest each target, and marks targets beyond
 * the measured minimum or maximum as outside.
 */
#include "LutFit.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>

#include "Conversions.h"
#include "CsvFields.h"
#include "DataLine.h"
#include "LineReader.h"

namespace {

// Reads a two-column CSV of numbers into `rows` (first column whole when `wholeKey`).
std::string TwoColumns(LineReader& lines, std::map<double, double>& rows, bool wholeKey) {
    std::string line;
    for (int number = 0; NextDataLine(lines, line, number);) {
        const std::vector<std::string_view> f = SplitFields(line, ',');
        int whole = 0;
        double key = 0, value = 0;
        const bool keyOk = wholeKey ? ParseWholeNumber(f[0], whole) : ParseDecimalReal(f[0], key);
        // A whole key is stored as a double so that both modes share one map, which keeps rows
        // sorted by key as Between needs.
        if (wholeKey) key = whole;
        if (f.size() != 2 || !keyOk || !ParseDecimalReal(f[1], value))
            return LineFault(number, "expected two numbers separated by a comma");
        // A key seen before is refused instead of overwriting the earlier row.
        if (!rows.emplace(key, value).second) return LineFault(number, "the same row again");
    }
    if (lines.Failed()) return ReadFault(lines);
    if (rows.size() < 2) return "At least two rows are needed.";
    return {};
}

std::string SweepLog(LineReader& lines, Characterisation& out) {
    std::string line;
    // Counting starts at 2 because the caller has already consumed the "DAC" line, so fault
    // numbers match the file's lines.
    for (int number = 2; lines.Next(line); ++number) {
        line = WithoutCr(line);
        if (IsBlankLine(line)) continue;
        const std::vector<std::string_view> f = SplitFields(line, '\t');
        int position = 0;
        if (!ParseWholeNumber(f[0], position) || position < 0 || position > 255)
            return LineFault(number, "no position");
        double sum = 0;
        int samples = 0;
        for (size_t i = 1; i < f.size(); ++i) {
            double v = 0;
            if (IsBlankLine(f[i])) continue;  // a sample that was not measured
            if (!ParseDecimalReal(f[i], v)) return LineFault(number, "a reading is no number");
            sum += v;
            ++samples;
        }
        // "10\t1.0\t\t3.0" gives position 10 with the mean 2.0; a row holding only a position adds
        // no point.
        if (samples > 0) out.points.emplace_back(position, sum / samples);
    }
    if (lines.Failed()) return ReadFault(lines);
    return {};
}

template <class Parse>
std::string FromFile(const std::string& path, Parse parse) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return "Can't open " + path + ": " + std::strerror(errno);
    LineReader lines(file);
    std::string why = parse(lines);
    std::fclose(file);
    return why;
}

// Straight between the points of `rows` (sorted), the ends held beyond them.
double Between(const std::map<double, double>& rows, double x) {
    auto upper = rows.lower_bound(x);
    // Past the last key the last value is held.
    if (upper == rows.end()) return std::prev(upper)->second;
    // Before the first key, or exactly on a key, that key's value is used.
    if (upper == rows.begin() || upper->first == x) return upper->second;
    auto lower = std::prev(upper);
    const double f = (x - lower->first) / (upper->first - lower->first);
    // With rows {10: 100, 20: 200}, x = 15 gives f = 0.5 and 150.
    return lower->second + f * (upper->second - lower->second);
}

}  // namespace

std::string ParseCharacterisation(LineReader& lines, Characterisation& out) {
    Characterisation read;
    std::string first;
    if (!lines.Next(first)) return "The file is empty.";
    std::string why;
    // rfind at 0 tests whether the first line begins with "DAC".
    if (first.rfind("DAC", 0) == 0) {
        why = SweepLog(lines, read);
    } else {
        std::map<double, double> rows;
        // The first line was already consumed, so it is joined back onto the rest and the whole
        // text is read again as CSV.
        std::string rest = first + "\n", line;
        while (lines.Next(line)) rest += line + "\n";
        if (lines.Failed()) return ReadFault(lines);
        LineReader all(rest);
        why = TwoColumns(all, rows, true);
        for (auto& [position, value] : rows) {
            if (position < 0 || position > 255) return "Positions are 0 to 255.";
            read.points.emplace_back(static_cast<int>(position), value);
        }
    }
    if (!why.empty()) return why;
    std::sort(read.points.begin(), read.points.end());
    // After sorting, unique keeps the first pair for each position, which is its lowest value: (5,
    // 2.0) and (5, 1.0) leave (5, 1.0).
    read.points.erase(std::unique(read.points.begin(), read.points.end(),
                                  [](auto& a, auto& b) { return a.first == b.first; }),
                      read.points.end());
    if (read.points.size() < 2) return "At least two measured positions are needed.";
    out = std::move(read);
    return {};
}

std::string ReadCharacterisation(const std::string& path, Characterisation& out) {
    return FromFile(path, [&](LineReader& lines) { return ParseCharacterisation(lines, out); });
}

std::string ParseTargets(LineReader& lines, LutTargets& out) {
    std::map<double, double> rows;
    if (std::string why = TwoColumns(lines, rows, false); !why.empty()) return why;
    // With rows {0: 1.0, 50: 2.0}, a table temperature of 25 gets 1.5; temperatures outside 0 to
    // 50 keep 1.0 or 2.0.
    for (int e = 0; e < Reg::kLutTemperatureEntries; ++e) out[e] = Between(rows, LutTemperature(e));
    return {};
}

std::string ReadTargets(const std::string& path, LutTargets& out) {
    return FromFile(path, [&](LineReader& lines) { return ParseTargets(lines, out); });
}

bool TargetsThroughLine(double t1, double v1, double t2, double v2, LutTargets& out) {
    if (t1 == t2) return false;
    for (int e = 0; e < Reg::kLutTemperatureEntries; ++e)
        out[e] = v1 + (LutTemperature(e) - t1) * (v2 - v1) / (t2 - t1);
    return true;
}

int LutFit::OutsideCount() const {
    return static_cast<int>(std::count(outside.begin(), outside.end(), true));
}

LutFit FitLookUpTable(const Characterisation& characterisation, const LutTargets& targets) {
    std::map<double, double> curve;
    // emplace keeps the first value for a repeated position.
    for (auto& [position, value] : characterisation.points) curve.emplace(position, value);
    LutFit fit;
    // An empty characterisation gives a default fit: positions 0, values 0, nothing marked
    // outside.
    if (curve.empty()) return fit;
    const int first = static_cast<int>(curve.begin()->first);
    const int last = static_cast<int>(curve.rbegin()->first);
    auto [low, high] = std::minmax_element(curve.begin(), curve.end(),
                                           [](auto& a, auto& b) { return a.second < b.second; });
    for (int e = 0; e < Reg::kLutTemperatureEntries; ++e) {
        int best = first;
        double bestValue = Between(curve, first);
        // The comparison is strict, so on a tie the lower position wins; chosen positions never
        // leave the measured span.
        for (int p = first + 1; p <= last; ++p) {
            const double v = Between(curve, p);
            if (std::fabs(v - targets[e]) < std::fabs(bestValue - targets[e])) {
                best = p;
                bestValue = v;
            }
        }
        fit.positions[e] = static_cast<uint8_t>(best);
        fit.values[e] = bestValue;
        // Values interpolated on straight segments never go beyond the measured extremes, so a
        // target outside them cannot be reached.
        fit.outside[e] = targets[e] < low->second || targets[e] > high->second;
    }
    return fit;
}
