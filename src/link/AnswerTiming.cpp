#include "AnswerTiming.h"

#include <algorithm>

namespace {
constexpr long long kBaud = 57600;
constexpr long long kBitsPerByte = 10;
}  // namespace

AnswerTiming::Clock::duration AnswerTiming::WireTime(size_t bytes) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(
        static_cast<long long>(bytes) * kBitsPerByte * 1'000'000'000LL / kBaud));
}

void AnswerTiming::Sent(Clock::time_point at, size_t bytes) {
    sentAt_ = at;
    requestOnLine_ = at + WireTime(bytes);
}

AnswerTiming::Clock::time_point AnswerTiming::Expected(size_t bytes) const {
    // Never before the write: a board behind a pseudo-terminal answers in microseconds.
    return std::max(sentAt_, requestOnLine_ + WireTime(bytes) + extra_);
}

AnswerTiming::Clock::time_point AnswerTiming::WakeAt(size_t bytes) const {
    return Expected(bytes) - kLead - overrun_;
}

void AnswerTiming::Woke(Clock::time_point asked, Clock::time_point woke) {
    const auto late = std::clamp<Clock::duration>(woke - asked, {}, kMostOverrun);
    overrun_ += (late - overrun_) / 4;
}

void AnswerTiming::Arrived(size_t bytes, Clock::time_point seen, Seen how) {
    const auto onWire = requestOnLine_ + WireTime(bytes);
    const auto earliest = sentAt_ - onWire;
    const auto observed = seen - onWire;
    switch (how) {
        case Seen::kWhileLooking:
            // Exact: earlier answers are believed at once, a later one halfway, so that one slow
            // answer does not leave the next reads asleep when theirs come.
            extra_ = observed < extra_ ? observed : extra_ + (observed - extra_) / 2;
            break;
        case Seen::kAtFirstLook:
            // It came between the write and now: expect the next one halfway to the earliest, and
            // at least a step earlier.
            extra_ -= std::max<Clock::duration>(kEarlierStep, (extra_ - earliest) / 2);
            break;
        case Seen::kWokeTheRead:
            // Taken as the answer's time, the wake-up's cost would keep every later read asleep
            // when its answer comes, and so as late again.
            extra_ = observed - kEarlierStep;
            break;
    }
    extra_ = std::clamp<Clock::duration>(extra_, earliest, kMostExtra);
}
