// The ways a misbehaving board spoils its answers: silence, dropped answers, noise, wrong
// acknowledges, lateness; for good, or for a few answers at a chosen step.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

namespace sim {

// What a spoiled answer becomes.
enum class Spoil {
    Drop,      // not sent
    Garbage,   // the right length, every byte 55h
    WrongAck,  // the right bytes but the acknowledge (the last byte) is off by one bit
    Late,      // sent, but later than the board would
};

class AnswerFaults {
  public:
    void SetSilent(bool silent);
    bool Silent() const;
    // `count` answers are spoiled, after `after` answers that are not; `late` is the extra delay
    // of a late one.
    void SpoilAnswers(Spoil how, int count, int after = 0, std::chrono::milliseconds late = {});
    void SetGarbage(bool garbage);
    void SetLateBy(std::chrono::milliseconds delay);

    // What goes on the line in place of `answer` (empty when nothing does), and how much later
    // than usual it goes.
    std::vector<uint8_t> Apply(std::vector<uint8_t> answer, std::chrono::milliseconds& delay);

  private:
    bool silent_ = false;
    Spoil spoil_ = Spoil::Drop;
    int toSpoil_ = 0;
    int toSkipBeforeSpoiling_ = 0;
    std::chrono::milliseconds spoiledLate_{0};
    bool garbage_ = false;
    std::chrono::milliseconds lateBy_{0};
};

}  // namespace sim
