#include "LateAnswers.h"

void LateAnswers::Purged(size_t discarded, Clock::time_point now) {
    if (debt_ && (discarded >= debt_->missing || now > debt_->until)) debt_.reset();
}

// Bytes that could be the late answer, or its beginning: the command's own answer is then not
// told from it.
bool LateAnswers::MayBeTheLateOne(const uint8_t* line, size_t got) const {
    if (!debt_) return false;
    return got < debt_->missing || line[debt_->missing - 1] == debt_->ack;
}

bool LateAnswers::Complete(const uint8_t* line, size_t got, Shape shape) const {
    if (got == Owed() + shape.length) return true;
    return got == shape.length && !MayBeTheLateOne(line, got);
}

std::optional<size_t> LateAnswers::Settle(const uint8_t* line, size_t got, Shape shape,
                                          std::chrono::milliseconds window, Clock::time_point now) {
    const size_t owed = Owed();
    if (owed > 0 && got == owed + shape.length) {
        const bool lateOneEndedRight = line[owed - 1] == debt_->ack;
        debt_.reset();
        if (lateOneEndedRight) return owed;
    } else if (got == shape.length && !MayBeTheLateOne(line, got)) {
        return 0;
    }
    // Unanswered, or answered by what may be the late answer: this command's own answer may
    // still come. An answer later than twice its time limit is taken as lost.
    const size_t ownArrived = owed == 0 ? got : 0;
    debt_ = Debt{shape.length - ownArrived, shape.ack, now + window};
    return std::nullopt;
}
