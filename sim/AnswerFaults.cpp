#include "AnswerFaults.h"

#include <algorithm>

namespace sim {

namespace {
constexpr uint8_t kNoise = 0x55;
}

void AnswerFaults::SetSilent(bool silent) { silent_ = silent; }

bool AnswerFaults::Silent() const { return silent_; }

void AnswerFaults::Drop(int count, int after) {
    toDrop_ = std::max(count, 0);
    toSkipBeforeDrop_ = std::max(after, 0);
}

void AnswerFaults::SetGarbage(bool garbage) { garbage_ = garbage; }

void AnswerFaults::SetLateBy(std::chrono::milliseconds delay) { lateBy_ = delay; }

std::chrono::milliseconds AnswerFaults::LateBy() const { return lateBy_; }

std::vector<uint8_t> AnswerFaults::Apply(std::vector<uint8_t> answer) {
    if (answer.empty() || silent_) return {};
    if (toDrop_ > 0 && toSkipBeforeDrop_ > 0) {
        --toSkipBeforeDrop_;
    } else if (toDrop_ > 0) {
        --toDrop_;
        return {};
    }
    if (garbage_) std::fill(answer.begin(), answer.end(), kNoise);
    return answer;
}

}  // namespace sim
