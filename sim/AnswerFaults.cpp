/*
 * Decides what goes on the line in place of each answer. Silence or an empty answer yields
 * nothing, and a standing garbage flag overwrites every byte. A one-off plan set by SpoilAnswers
 * lets some answers pass and then spoils a counted run of them in one chosen way. Apply always
 * reports the standing lateness through `delay`.
 */
#include "AnswerFaults.h"

#include <algorithm>

namespace sim {

namespace {
constexpr uint8_t kNoise = 0x55;
}

void AnswerFaults::SetSilent(bool silent) { silent_ = silent; }

bool AnswerFaults::Silent() const { return silent_; }

void AnswerFaults::SpoilAnswers(Spoil how, int count, int after, std::chrono::milliseconds late) {
    spoil_ = how;
    // Negative values clamp to zero, so a zero or negative count cancels any pending spoiling.
    toSpoil_ = std::max(count, 0);
    toSkipBeforeSpoiling_ = std::max(after, 0);
    spoiledLate_ = late;
}

void AnswerFaults::SetGarbage(bool garbage) { garbage_ = garbage; }

void AnswerFaults::SetLateBy(std::chrono::milliseconds delay) { lateBy_ = delay; }

std::vector<uint8_t> AnswerFaults::Apply(std::vector<uint8_t> answer,
                                         std::chrono::milliseconds& delay) {
    delay = lateBy_;
    // Returning here leaves both counters alone, so empty or silenced answers use up neither skips
    // nor spoils.
    if (answer.empty() || silent_) return {};
    if (garbage_) std::fill(answer.begin(), answer.end(), kNoise);
    if (toSpoil_ == 0) return answer;
    if (toSkipBeforeSpoiling_ > 0) {
        --toSkipBeforeSpoiling_;
        return answer;
    }
    --toSpoil_;
    switch (spoil_) {
        case Spoil::Drop:
            return {};
        case Spoil::Garbage:
            std::fill(answer.begin(), answer.end(), kNoise);
            break;
        case Spoil::WrongAck:
            answer.back() ^= 0x01;
            break;
        case Spoil::Late:
            delay += spoiledLate_;
            break;
    }
    return answer;
}

}  // namespace sim
