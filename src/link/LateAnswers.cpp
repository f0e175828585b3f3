#include "LateAnswers.h"

#include <algorithm>

void LateAnswers::Purged(size_t discarded, Clock::time_point now) {
    if (debt_ && (discarded >= debt_->missing || now >= debt_->until)) debt_.reset();
}

std::optional<LateAnswers::Clock::time_point> LateAnswers::QuietUntil() const {
    if (!debt_ || !debt_->outOfStep) return std::nullopt;
    return debt_->until;
}

bool LateAnswers::MayBeTheLateOne(const uint8_t* line, size_t got) const {
    if (!debt_) return false;
    return got < debt_->missing || line[debt_->missing - 1] == debt_->ack;
}

std::optional<size_t> LateAnswers::Settle(const uint8_t* line, size_t got, Shape shape,
                                          Clock::time_point windowEnd,
                                          std::chrono::milliseconds window, Clock::time_point now) {
    const size_t owed = Owed();
    const size_t n = shape.length;
    if (owed > 0 && got >= owed + n) {
        // The late answer and this command's own are both here. The late one comes first; should
        // a board not keep the order, an answer that fits either way counts only if both agree.
        const bool lateFirst = line[owed - 1] == debt_->ack;
        const bool ownFirst = line[n - 1] == shape.ack && line[owed + n - 1] == debt_->ack;
        debt_.reset();
        if (lateFirst && (!ownFirst || std::equal(line, line + n, line + owed))) return owed;
        if (ownFirst && !lateFirst) return 0;
        return std::nullopt;
    }
    if (got >= n && !MayBeTheLateOne(line, got)) return 0;
    // Unanswered, or answered by what may be the late one: whatever has not come yet may still
    // come, and since it comes in order, it ends with this command's answer.
    const bool outOfStep = owed > 0 && got > 0;
    const auto until = std::max(now, windowEnd) + window;
    debt_ = Debt{std::min(owed + n - std::min(got, owed + n), kMostOwed), shape.ack,
                 debt_ ? std::max(debt_->until, until) : until, outOfStep};
    return std::nullopt;
}
