// One board command as the link saw it, for whoever watches the line (the traffic view). The
// link calls its observer after every command, on the thread that sent it.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

struct BoardExchange {
    std::chrono::system_clock::time_point at;  // when the answer was taken
    std::array<uint8_t, 2> request{};
    uint8_t requestSize = 0;
    std::array<uint8_t, 5> answer{};
    uint8_t answerSize = 0;      // the bytes that arrived
    uint8_t answerExpected = 0;  // the bytes the command waits for
    bool ok = false;             // every byte arrived and the answer passed the board's check
};

class BoardObserver {
  public:
    virtual ~BoardObserver() = default;
    virtual void OnExchange(const BoardExchange& exchange) = 0;
};
