// What a live chip measures: a temperature and a supply that wander a little around the
// values set, and the conversions that keep completing after the host cleared their flags.
// Everything is derived from the clock when asked, so no thread has to tick it.
#pragma once

#include <chrono>
#include <cstdint>

namespace sim {

class LiveConditions {
  public:
    using Clock = std::chrono::steady_clock;

    LiveConditions();
    void SetTemperature(double celsius);
    void SetSupply(double volts);
    double Temperature(Clock::time_point now) const;
    double Supply(Clock::time_point now) const;
    // One monitor input 0..3, in volts.
    double Monitor(int index, Clock::time_point now) const;

    void RestartConversions(Clock::time_point now);
    // One more bit of the conversion-update byte per conversion period since the restart.
    uint8_t CompletedConversions(Clock::time_point now) const;

  private:
    double Wander(Clock::time_point now, double periodSeconds) const;

    Clock::time_point origin_;
    Clock::time_point conversionsRestarted_;
    double temperature_ = 25.0;
    double supply_ = 3.3;
};

}  // namespace sim
