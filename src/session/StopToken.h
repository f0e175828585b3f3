// One request to stop the work on the board, whoever makes it: the tool's signals, Python's
// KeyboardInterrupt, the window's Stop. The work looks at it at every transfer and ends there; a
// stop is told as a stop, never as a failure of the board.
#pragma once

#include <atomic>
#include <functional>
#include <utility>

class StopToken {
  public:
    // Asked at every look, for a front end whose requests arrive elsewhere (the process's signals,
    // the interpreter's): true asks to stop. Set before the work starts.
    void SetCheck(std::function<bool()> check) { check_ = std::move(check); }
    void Request() { requested_ = true; }
    // A new call starts unstopped.
    void Clear() { requested_ = false; }
    bool Requested() {
        if (!requested_ && check_ && check_()) requested_ = true;
        return requested_;
    }

  private:
    std::atomic<bool> requested_{false};
    std::function<bool()> check_;
};
