#include "MonitorCsv.h"

#include <cstdio>
#include <ctime>

#include "Conversions.h"

namespace {

constexpr int kValueCells = 6 + 7;  // temperature and five voltages, seven bytes

std::string Lead(const std::string& isoTime, double seconds) {
    return isoTime + "," + FormatFixed(seconds, 1);
}

}  // namespace

std::string IsoTime(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const std::time_t seconds = system_clock::to_time_t(when);
    const long millis =
        static_cast<long>(duration_cast<milliseconds>(when.time_since_epoch()).count() % 1000 +
                          1000) %
        1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    const long offset = local.tm_gmtoff / 60;  // minutes east of UTC
    const long away = offset < 0 ? -offset : offset;
    char text[96];  // room for any int the fields could hold
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03ld%c%02ld:%02ld",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, millis, offset < 0 ? '-' : '+', away / 60, away % 60);
    return text;
}

const std::string& MonitorCsvHeader() {
    static const std::string header =
        "time,seconds,temperature_c,vcc_v,mon1_v,mon2_v,mon3_v,mon4_v,logic_states_6e_dec,"
        "conv_updates_6f_dec,alarm_flags_70_dec,alarm_flags_71_dec,temp_index_dec,resistor0_dec,"
        "resistor1_dec\n";
    return header;
}

std::string MonitorCsvRow(const std::string& isoTime, double seconds, const MonitorReading& r) {
    std::string line = Lead(isoTime, seconds) + "," + FormatReal(r.temperature);
    for (double v : r.volts) line += "," + FormatReal(v);
    for (uint8_t b : {r.logic, r.updates, r.alarm0, r.alarm1, r.index, r.r0, r.r1})
        line += "," + std::to_string(b);
    return line + "\n";
}

std::string MonitorCsvFailedRow(const std::string& isoTime, double seconds) {
    return Lead(isoTime, seconds) + std::string(kValueCells, ',') + "\n";
}
