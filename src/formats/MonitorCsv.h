// The readings of the monitor as comma-separated rows: what `qv7x monitor --csv` prints and what
// the Real-time page records, written here once. A row is the wall-clock time (ISO 8601 with the
// offset), the seconds since the first tick, the six values in the program's notation and the
// seven bytes in decimal. A tick that failed is a row whose value cells are empty: nothing is
// repeated or made up.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "ConverterReading.h"

// One tick of the poll: the converter block (60h to 71h) and the table bytes (81h to 83h).
struct MonitorReading {
    double temperature = 0;         // °C
    std::array<double, 5> volts{};  // Vcc, MON1 to MON4
    uint8_t logic = 0, updates = 0, alarm0 = 0, alarm1 = 0, index = 0, r0 = 0, r1 = 0;
};

// The reading of a tick from its decoded converter block, the block itself (60h to 71h) and the
// table bytes (81h to 83h).
MonitorReading MonitorReadingOf(const ConverterReading& converters,
                                const std::vector<uint8_t>& block,
                                const std::vector<uint8_t>& table);

// "2026-12-13T07:45:00.123+01:00": the local wall-clock time with its offset from UTC.
std::string IsoTime(std::chrono::system_clock::time_point when);

// Which values a model has, in the order of MonitorReading: temperature, Vcc, MON1 to MON4 (a
// QV7A has neither MON3 nor MON4). Only these have columns, in files and in JSON alike.
constexpr int kMonitorValues = 6;
using MonitorChannels = std::array<bool, kMonitorValues>;
MonitorChannels MonitorChannelsFor(int deviceVariant);
// "temperature_c", "vcc_v", "mon1_v" ... "mon4_v": a value's name in files, JSON and Python.
const char* MonitorValueName(int value);
// Value `value` of a reading (0 the temperature, 1 Vcc, 2 to 5 MON1 to MON4).
double MonitorValue(const MonitorReading& r, int value);

// The column names of the model's values, with the line end.
std::string MonitorCsvHeader(const MonitorChannels& channels);
// A row with the line end. `seconds` are written with one decimal.
std::string MonitorCsvRow(const std::string& isoTime, double seconds, const MonitorReading& r,
                          const MonitorChannels& channels);
// The row of a tick that failed: its time, and every value cell empty.
std::string MonitorCsvFailedRow(const std::string& isoTime, double seconds,
                                const MonitorChannels& channels);
