// The record of every request the board took and what it answered, for tests to inspect.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "BoardSim.h"

namespace sim {

class TrafficLog {
  public:
    void Record(std::vector<uint8_t> request, std::vector<uint8_t> answer,
                std::chrono::steady_clock::time_point due = {});
    std::vector<Exchange> Exchanges() const;
    size_t Count() const;
    std::string RequestsText() const;
    void Clear();
    bool WaitFor(size_t count, std::chrono::milliseconds limit) const;

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable recorded_;
    std::vector<Exchange> exchanges_;
};

}  // namespace sim
