// Answers waiting for their moment to be written, in the order they were produced.
// The board thread fills and empties it; callers may wait until it has run dry.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace sim {

class AnswerQueue {
  public:
    using Clock = std::chrono::steady_clock;

    void Push(Clock::time_point due, std::vector<uint8_t> bytes);
    std::optional<Clock::time_point> NextDue() const;
    std::vector<uint8_t> Front() const;
    // Called once the front answer is on the line, so waiters see it written, not just taken.
    void PopFront();
    void Clear();
    bool WaitUntilEmpty(std::chrono::milliseconds limit) const;

  private:
    struct Pending {
        Clock::time_point due;
        std::vector<uint8_t> bytes;
    };

    mutable std::mutex mutex_;
    mutable std::condition_variable emptied_;
    std::deque<Pending> pending_;
};

}  // namespace sim
