// When the board's answer can be complete, learnt from the answers before it, so that a read
// sleeps while the bytes cross the line and is already awake, looking, when the last one lands.
// Waking from a sleep on a small or virtual machine costs tens to hundreds of microseconds, as
// much as a whole short command takes on the wire; waking on each byte costs that every time.
#pragma once

#include <chrono>
#include <cstddef>

class AnswerTiming {
  public:
    using Clock = std::chrono::steady_clock;

    // 10 bits a byte (start, eight data, stop) at 57600 baud.
    static Clock::duration WireTime(size_t bytes);

    // The request's `bytes` were handed to the driver at `at`.
    void Sent(Clock::time_point at, size_t bytes);
    // When an answer of `bytes` bytes is expected to be complete: the request's and the answer's
    // wire time after the write, plus what the adapter and the board added last time.
    Clock::time_point Expected(size_t bytes) const;
    // When to stop sleeping: a little before the expected time, less what sleeps overran lately.
    Clock::time_point WakeAt(size_t bytes) const;
    // How long to keep looking after the expected time before sleeping on the line again.
    Clock::time_point LookUntil(size_t bytes) const { return Expected(bytes) + kLookAfter; }

    // A sleep asked to end at `asked` ended at `woke`.
    void Woke(Clock::time_point asked, Clock::time_point woke);
    // How the read saw its answer complete.
    enum class Seen {
        kWhileLooking,  // awake and looking when it came: the time is exact
        kAtFirstLook,   // already there at the first look: it came some time before
        kWokeTheRead,   // its bytes ended the sleep: it came before, by the cost of the wake-up
    };
    // The answer of `bytes` bytes was seen complete at `seen`.
    void Arrived(size_t bytes, Clock::time_point seen, Seen how);

    // Sleeps shorter than this are not worth it: the read looks instead.
    static bool WorthSleeping(Clock::duration d) { return d >= kShortestSleep; }

    // Waking a sleeping CPU for the bytes costs more than the answer's last bytes take on the
    // wire; the read is awake from this long before the answer is due.
    static constexpr auto kLead = std::chrono::microseconds(60);
    static constexpr auto kShortestSleep = std::chrono::microseconds(100);
    static constexpr auto kLookAfter = std::chrono::microseconds(200);
    // How much earlier to expect the next answer after one that was already there.
    static constexpr auto kEarlierStep = std::chrono::microseconds(100);
    // Beyond this an answer is treated as late, not as the line's normal pace.
    static constexpr auto kMostExtra = std::chrono::milliseconds(20);
    static constexpr auto kMostOverrun = std::chrono::milliseconds(1);

  private:
    Clock::time_point sentAt_{};
    Clock::time_point requestOnLine_{};  // when the request's last bit has left
    Clock::duration extra_{};            // beyond the wire time: adapter, board, pseudo-terminal
    Clock::duration overrun_{};          // how late sleeps end, smoothed
};
