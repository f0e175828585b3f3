// monitor: the Real-time page's poll, printed every 500 ms.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ostream>
#include <thread>
#include <vector>

#include "BoardSession.h"
#include "CliFormat.h"
#include "CliSession.h"
#include "Conversions.h"
#include "MemoryMap.h"
#include "StopSignals.h"

namespace {

constexpr auto kPeriod = std::chrono::milliseconds(500);
constexpr uint8_t kPollFirst = Reg::kConverterBlock;  // 60h to 71h in one read
constexpr size_t kPollBytes = 18;
constexpr uint8_t kSettingsFirst = Reg::kTempIndex;  // 81h to 83h
constexpr size_t kSettingsBytes = 3;

// A board that stops answering ends the run after this many readings in a row (5 s), so a
// script is not left with error lines for ever.
constexpr int kFailuresInARow = 10;

struct Reading {
    NamedReadings values;  // temperature_c, then the volts of the channels the model has
    uint8_t logic = 0, updates = 0, alarm0 = 0, alarm1 = 0, index = 0, r0 = 0, r1 = 0;
};

Reading Convert(const std::vector<uint8_t>& poll, const std::vector<uint8_t>& settings,
                int variant) {
    Reading r;
    auto at = [&](uint8_t address) { return poll[address - kPollFirst]; };
    r.values = ReadingsOf(poll, variant);
    r.logic = at(Reg::kLogicStates);
    r.updates = at(Reg::kConvUpdates);
    r.alarm0 = at(Reg::kAlarmFlags0);
    r.alarm1 = at(Reg::kAlarmFlags1);
    r.index = settings[0];
    r.r0 = settings[1];
    r.r1 = settings[2];
    return r;
}

// The columns of the values the model has.
std::string CsvHeader(const NamedReadings& values) {
    std::string header = "time,seconds";
    for (const auto& [name, value] : values) header += "," + name;
    return header +
           ",logic_states_6e_dec,conv_updates_6f_dec,alarm_flags_70_dec,alarm_flags_71_dec,"
           "temp_index_dec,resistor0_dec,resistor1_dec\n";
}

std::string Csv(const Reading& r, const std::string& time, double seconds) {
    std::string line = time + "," + FormatFixed(seconds, 1);
    for (const auto& [name, value] : r.values) line += "," + FormatReal(value);
    for (uint8_t b : {r.logic, r.updates, r.alarm0, r.alarm1, r.index, r.r0, r.r1})
        line += "," + std::to_string(b);
    return line + "\n";
}

std::string Json(const Reading& r, const std::string& time, double seconds) {
    JsonObject o;
    o.Text("time", time).Real("seconds", seconds);
    for (const auto& [name, value] : r.values) o.Real(name, value);
    o.Number("logic_states_6e", r.logic).Number("conv_updates_6f", r.updates);
    o.Number("alarm_flags_70", r.alarm0).Number("alarm_flags_71", r.alarm1);
    o.Number("temp_index", r.index).Number("resistor0", r.r0).Number("resistor1", r.r1);
    return o.Str() + "\n";
}

// "vcc_v" is shown as "Vcc", "mon1_v" as "MON1".
std::string Shown(const std::string& name) {
    if (name == "vcc_v") return "Vcc";
    std::string shown = name.substr(0, name.size() - 2);
    for (char& c : shown)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return shown;
}

std::string Text(const Reading& r) {
    std::string line = "T " + FormatReal(r.values[0].second) + " C";
    for (size_t i = 1; i < r.values.size(); ++i)
        line += "  " + Shown(r.values[i].first) + " " + FormatReal(r.values[i].second) + " V";
    line += "  6e " + HexPair(r.logic) + "  6f " + HexPair(r.updates) + "  70 " +
            HexPair(r.alarm0) + "  71 " + HexPair(r.alarm1) + "  index " + HexPair(r.index) +
            "  R0 " + HexPair(r.r0) + "  R1 " + HexPair(r.r1);
    return line + "\n";
}

std::string Line(const CliArgs& args, const Reading& r, double seconds) {
    const std::string time = IsoTime(std::chrono::system_clock::now());
    if (args.json) return Json(r, time, seconds);
    return args.csv ? Csv(r, time, seconds) : Text(r);
}

// One reading; false when it failed (only the read of 81h to 83h decides, as on the page).
bool Take(CliSession& s, Reading& r) {
    std::vector<uint8_t> poll, settings;
    bool block = s.Bus().Read(kPollFirst, kPollBytes, poll);
    if (!s.Bus().Read(kSettingsFirst, kSettingsBytes, settings)) return false;
    r = Convert(poll, settings, s.args.variant);
    // A converter block that failed holds no measurement: its values are not shown as if read.
    return block;
}

// Runs the readings; false when they ended by a failure, told on stderr.
bool Readings(CliSession& s) {
    const auto start = std::chrono::steady_clock::now();
    int failuresInARow = 0;
    bool failed = false;
    StopToken& stop = s.Session().Stop();
    for (long n = 0; !stop.Requested() && (!s.args.count || n < *s.args.count); ++n) {
        if (n > 0) std::this_thread::sleep_until(start + n * kPeriod);
        if (stop.Requested()) break;
        Reading r;
        if (!Take(s, r)) {
            if (stop.Requested()) break;  // the transfer was refused for the stop, not failed
            failed = true;
            // In the session's words, as Python's readings() raises them.
            s.FailedTransfer("reading the converters");
            if (s.Board().PortVanished()) return false;
            if (++failuresInARow >= kFailuresInARow) {
                s.Fail(std::to_string(kFailuresInARow) + " readings in a row failed");
                return false;
            }
            continue;
        }
        failuresInARow = 0;
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        s.out << Line(s.args, r, seconds) << std::flush;
        if (!s.out) RequestStop(SIGPIPE);  // nobody reads any more: end as `head` expects
    }
    return !failed;
}

}  // namespace

int RunMonitor(CliSession& s) {
    if (!s.args.operands.empty()) return s.Fail("monitor takes no operands", ExitStatus::kUsage);
    if (s.args.csv && s.args.json) return s.Fail("--csv or --json, not both", ExitStatus::kUsage);
    if (!s.Connect()) return ExitStatus::kFailed;
    if (!s.SaveTableSelect()) return ExitStatus::kFailed;
    s.Bus().WriteByte(Reg::kTableSelect, static_cast<uint8_t>(SettingsTableFor(s.args.variant)));
    s.Bus().WriteByte(Reg::kConvUpdates, 0x00);
    if (s.args.csv) s.out << CsvHeader(ReadingsOf({}, s.args.variant)) << std::flush;
    const bool ok = Readings(s);
    s.Bus().WriteByte(Reg::kTableSelect, *s.SavedTableSelect());
    return ok ? ExitStatus::kDone : ExitStatus::kFailed;
}
