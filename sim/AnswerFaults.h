// The ways a misbehaving board spoils its answers: silence, dropped answers, noise, lateness.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

namespace sim {

class AnswerFaults {
  public:
    void SetSilent(bool silent);
    bool Silent() const;
    // The next `count` answers are not sent, after `after` answers that still are.
    void Drop(int count, int after = 0);
    void SetGarbage(bool garbage);
    void SetLateBy(std::chrono::milliseconds delay);
    std::chrono::milliseconds LateBy() const;

    // What goes on the line in place of `answer`; empty when nothing does.
    std::vector<uint8_t> Apply(std::vector<uint8_t> answer);

  private:
    bool silent_ = false;
    int toDrop_ = 0;
    int toSkipBeforeDrop_ = 0;
    bool garbage_ = false;
    std::chrono::milliseconds lateBy_{0};
};

}  // namespace sim
