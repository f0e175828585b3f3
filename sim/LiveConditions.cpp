/*
 * Derives the measured values from the steady clock whenever they are asked for. Each one is its
 * set value plus a sine of the time since construction, with its own amplitude and period. The
 * conversion flags come from the number of whole 100 ms periods since the last restart. The only
 * state kept is the set values, the origin and the restart time.
 */
#include "LiveConditions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sim {

namespace {
constexpr auto kConversionPeriod = std::chrono::milliseconds(100);
}

LiveConditions::LiveConditions()
    : origin_(Clock::now()), conversionsRestarted_(origin_ - std::chrono::hours(1)) {}

void LiveConditions::SetTemperature(double celsius) { temperature_ = celsius; }

void LiveConditions::SetSupply(double volts) { supply_ = volts; }

double LiveConditions::Temperature(Clock::time_point now) const {
    return temperature_ + 0.5 * Wander(now, 120.0);
}

double LiveConditions::Supply(Clock::time_point now) const {
    return supply_ + 0.005 * Wander(now, 90.0);
}

double LiveConditions::Monitor(int index, Clock::time_point now) const {
    // Plausible levels: three fixed sources and a divided-down supply.
    static constexpr double kLevels[] = {1.0, 0.5, 0.25, 0.0};
    const double base = index == 3 ? Supply(now) / 2.0 : kLevels[index];
    // The periods differ per input (30, 37, 44 and 51 s), so the four monitors do not move in
    // step.
    return base + 0.002 * Wander(now, 30.0 + 7.0 * index);
}

void LiveConditions::RestartConversions(Clock::time_point now) { conversionsRestarted_ = now; }

uint8_t LiveConditions::CompletedConversions(Clock::time_point now) const {
    const auto periods = (now - conversionsRestarted_) / kConversionPeriod;
    // A negative count, when now is before the restart, clamps to zero bits.
    const int bits = static_cast<int>(std::clamp<decltype(periods)>(periods, 0, 8));
    // Example: 250 ms after a restart gives 2 periods and the byte 03h; 800 ms or more gives FFh.
    return static_cast<uint8_t>((1u << bits) - 1u);
}

double LiveConditions::Wander(Clock::time_point now, double periodSeconds) const {
    const double seconds = std::chrono::duration<double>(now - origin_).count();
    return std::sin(2.0 * std::numbers::pi * seconds / periodSeconds);
}

}  // namespace sim
