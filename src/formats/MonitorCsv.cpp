/*
 * Formats monitor readings as CSV: a header naming only the shown analog values, then a row for
 * each reading with local ISO 8601 time and offset, the seconds since the start, the shown values
 * and seven raw register bytes. MonitorReadingOf gathers a reading from the converter values, a
 * register block read from kConverterBlock and three table bytes. A failed reading gives a row of
 * empty cells with the same column count. Header, rows and failed rows must be given the same
 * MonitorChannels, or the columns will not line up.
 */
#include "MonitorCsv.h"

#include <cstdio>
#include <ctime>

#include "Conversions.h"
#include "MemoryMap.h"

namespace {

// The seven raw byte columns that follow the values, logic states through resistor 1.
constexpr int kByteCells = 7;

int ValueCells(const MonitorChannels& channels) {
    int cells = 0;
    for (bool shown : channels) cells += shown ? 1 : 0;
    return cells;
}

std::string Lead(const std::string& isoTime, double seconds) {
    // Seconds are written with one decimal.
    return isoTime + "," + FormatFixed(seconds, 1);
}

}  // namespace

std::string IsoTime(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const std::time_t seconds = system_clock::to_time_t(when);
    // Adding 1000 before the second modulo keeps milliseconds in 0 to 999 for times before the
    // epoch: -250 becomes 750.
    const long millis =
        static_cast<long>(duration_cast<milliseconds>(when.time_since_epoch()).count() % 1000 +
                          1000) %
        1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm_gmtoff is in seconds; -18000 gives -300 minutes and the suffix "-05:00".
    const long offset = local.tm_gmtoff / 60;  // minutes east of UTC
    const long away = offset < 0 ? -offset : offset;
    char text[96];  // room for any int the fields could hold
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03ld%c%02ld:%02ld",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, millis, offset < 0 ? '-' : '+', away / 60, away % 60);
    return text;
}

MonitorReading MonitorReadingOf(const ConverterReading& converters,
                                const std::vector<uint8_t>& block,
                                const std::vector<uint8_t>& table) {
    // block must begin at kConverterBlock and reach the alarm flag registers, since each register
    // is read at its offset from there.
    auto at = [&](uint8_t address) { return block[address - Reg::kConverterBlock]; };
    MonitorReading r;
    r.temperature = converters.temperature;
    r.volts = converters.volts;
    r.logic = at(Reg::kLogicStates);
    r.updates = at(Reg::kConvUpdates);
    r.alarm0 = at(Reg::kAlarmFlags0);
    r.alarm1 = at(Reg::kAlarmFlags1);
    r.index = table[0];
    r.r0 = table[1];
    r.r1 = table[2];
    return r;
}

MonitorChannels MonitorChannelsFor(int deviceVariant) {
    const ModelPresentation shown = PresentationFor(deviceVariant);
    // The temperature, VCC, MON1 and MON2 are always shown; MON3 and MON4 depend on the model.
    return {true, true, true, true, shown.mon3, shown.mon4};
}

const char* MonitorValueName(int value) {
    static const char* const kNames[kMonitorValues] = {"temperature_c", "vcc_v",  "mon1_v",
                                                       "mon2_v",        "mon3_v", "mon4_v"};
    return kNames[value];
}

double MonitorValue(const MonitorReading& r, int value) {
    // Value 0 is the temperature and value n is volts[n-1], so 2 gives MON1.
    return value == 0 ? r.temperature : r.volts[static_cast<size_t>(value - 1)];
}

std::string MonitorCsvHeader(const MonitorChannels& channels) {
    std::string header = "time,seconds";
    for (int v = 0; v < kMonitorValues; ++v)
        if (channels[v]) header += std::string(",") + MonitorValueName(v);
    return header +
           ",logic_states_6e_dec,conv_updates_6f_dec,alarm_flags_70_dec,alarm_flags_71_dec,"
           "temp_index_dec,resistor0_dec,resistor1_dec\n";
}

std::string MonitorCsvRow(const std::string& isoTime, double seconds, const MonitorReading& r,
                          const MonitorChannels& channels) {
    std::string line = Lead(isoTime, seconds);
    for (int v = 0; v < kMonitorValues; ++v)
        if (channels[v]) line += "," + FormatReal(MonitorValue(r, v));
    for (uint8_t b : {r.logic, r.updates, r.alarm0, r.alarm1, r.index, r.r0, r.r1})
        line += "," + std::to_string(b);
    return line + "\n";
}

std::string MonitorCsvFailedRow(const std::string& isoTime, double seconds,
                                const MonitorChannels& channels) {
    return Lead(isoTime, seconds) +
           std::string(static_cast<size_t>(ValueCells(channels) + kByteCells), ',') + "\n";
}
