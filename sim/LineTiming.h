// When an answer may leave the board: after the request and the answer have crossed a
// 57600-baud line (if the board pretends to have one) and after the adapter held it back.
#pragma once

#include <chrono>
#include <cstddef>

namespace sim {

class LineTiming {
  public:
    using Clock = std::chrono::steady_clock;

    LineTiming(bool wireTiming, std::chrono::microseconds adapterLatency);
    static std::chrono::nanoseconds WireTime(size_t bytes);
    Clock::time_point Due(Clock::time_point requestStarted, size_t requestBytes,
                          size_t answerBytes);

  private:
    bool wireTiming_;
    std::chrono::microseconds adapterLatency_;
    // The line carries one byte at a time, so back-to-back requests queue up behind each other.
    Clock::time_point lineFree_{};
};

}  // namespace sim
