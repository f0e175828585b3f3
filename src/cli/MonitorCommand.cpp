// monitor: the Real-time page's poll, printed every 500 ms.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ostream>
#include <thread>
#include <vector>

#include "CliSession.h"
#include "Conversions.h"
#include "MemoryMap.h"

namespace {

constexpr auto kPeriod = std::chrono::milliseconds(500);
constexpr uint8_t kPollFirst = Reg::kConverterBlock;  // 60h to 71h in one read
constexpr size_t kPollBytes = 18;
constexpr uint8_t kSettingsFirst = Reg::kTempIndex;  // 81h to 83h
constexpr size_t kSettingsBytes = 3;

volatile std::sig_atomic_t stopRequested = 0;
void RequestStop(int) { stopRequested = 1; }

// Resolutions in volts per count, as the program starts with them.
constexpr double kVccWeight = 0.0001;
constexpr double kMonWeight = 0.0000381475;

struct Reading {
    double temperature = 0;
    std::array<double, 5> volts{};  // Vcc, MON1 to MON4
    uint8_t logic = 0, updates = 0, alarm0 = 0, alarm1 = 0, index = 0, r0 = 0, r1 = 0;
};

Reading Convert(const std::vector<uint8_t>& poll, const std::vector<uint8_t>& settings) {
    Reading r;
    auto at = [&](uint8_t address) { return poll[address - kPollFirst]; };
    r.temperature = DecodeTemperature(
        at(Reg::kTemperature), at(Reg::kTemperature + 1) & ConverterMask::kTemperatureLsb, true);
    const uint8_t words[] = {Reg::kVcc, Reg::kMon1, Reg::kMon2, Reg::kMon3, Reg::kMon4};
    for (size_t i = 0; i < 5; ++i) {
        int word = at(words[i]) * 256 + (at(words[i] + 1) & ConverterMask::kVoltageLsb);
        r.volts[i] = word * (i == 0 ? kVccWeight : kMonWeight);
    }
    r.logic = at(Reg::kLogicStates);
    r.updates = at(Reg::kConvUpdates);
    r.alarm0 = at(Reg::kAlarmFlags0);
    r.alarm1 = at(Reg::kAlarmFlags1);
    r.index = settings[0];
    r.r0 = settings[1];
    r.r1 = settings[2];
    return r;
}

std::string Line(const Reading& r, bool csv, double seconds) {
    char text[320];
    if (csv)
        std::snprintf(text, sizeof text,
                      "%s,%s,%s,%s,%s,%s,%s,%02X,%02X,%02X,%02X,%02X,%02X,%02X\n",
                      FormatFixed(seconds, 1).c_str(), FormatReal(r.temperature).c_str(),
                      FormatReal(r.volts[0]).c_str(), FormatReal(r.volts[1]).c_str(),
                      FormatReal(r.volts[2]).c_str(), FormatReal(r.volts[3]).c_str(),
                      FormatReal(r.volts[4]).c_str(), r.logic, r.updates, r.alarm0, r.alarm1,
                      r.index, r.r0, r.r1);
    else
        std::snprintf(text, sizeof text,
                      "T %s C  Vcc %s V  MON1 %s V  MON2 %s V  MON3 %s V  MON4 %s V  "
                      "6E %02X  6F %02X  70 %02X  71 %02X  index %02X  R0 %02X  R1 %02X\n",
                      FormatReal(r.temperature).c_str(), FormatReal(r.volts[0]).c_str(),
                      FormatReal(r.volts[1]).c_str(), FormatReal(r.volts[2]).c_str(),
                      FormatReal(r.volts[3]).c_str(), FormatReal(r.volts[4]).c_str(), r.logic,
                      r.updates, r.alarm0, r.alarm1, r.index, r.r0, r.r1);
    return text;
}

}  // namespace

int RunMonitor(CliSession& s) {
    if (!s.args.operands.empty()) return s.Fail("monitor takes no operands", ExitStatus::kUsage);
    if (!s.Connect()) return ExitStatus::kFailed;
    uint8_t saved = 0;
    if (!s.Bus().ReadByte(Reg::kTableSelect, saved)) return s.Fail(s.ChipSilent());
    s.Bus().WriteByte(Reg::kTableSelect, static_cast<uint8_t>(SettingsTableFor(s.args.variant)));
    s.Bus().WriteByte(Reg::kConvUpdates, 0x00);

    stopRequested = 0;
    auto previousInt = std::signal(SIGINT, RequestStop);
    auto previousTerm = std::signal(SIGTERM, RequestStop);
    if (s.args.csv)
        s.out << "seconds,temperature_c,vcc_v,mon1_v,mon2_v,mon3_v,mon4_v,logic_states_6e,"
                 "conv_updates_6f,alarm_flags_70,alarm_flags_71,temp_index,resistor0,resistor1\n";
    const auto start = std::chrono::steady_clock::now();
    bool failed = false;
    for (long n = 0; !stopRequested && (!s.args.count || n < *s.args.count); ++n) {
        if (n > 0) std::this_thread::sleep_until(start + n * kPeriod);
        if (stopRequested) break;
        std::vector<uint8_t> poll, settings;
        s.Bus().Read(kPollFirst, kPollBytes, poll);
        // As on the page, only the read of 81h to 83h decides whether the reading counts.
        if (!s.Bus().Read(kSettingsFirst, kSettingsBytes, settings)) {
            s.Fail("communication error");
            failed = true;
            continue;
        }
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        s.out << Line(Convert(poll, settings), s.args.csv, seconds);
        s.out.flush();
    }
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
    s.Bus().WriteByte(Reg::kTableSelect, saved);
    return failed ? ExitStatus::kFailed : ExitStatus::kDone;
}
