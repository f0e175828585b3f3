/*
 * A mutex-guarded first-in, first-out list of answers with their due times. NextDue and Front peek
 * at the head, and PopFront removes it once it has been written. WaitUntilEmpty waiters wake when
 * PopFront or Clear empties it.
 */
#include "AnswerQueue.h"

namespace sim {

void AnswerQueue::Push(Clock::time_point due, std::vector<uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    pending_.push_back({due, std::move(bytes)});
}

std::optional<AnswerQueue::Clock::time_point> AnswerQueue::NextDue() const {
    std::lock_guard lock(mutex_);
    if (pending_.empty()) return std::nullopt;
    return pending_.front().due;
}

std::vector<uint8_t> AnswerQueue::Front() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so the bytes stay valid after the lock is released.
    return pending_.empty() ? std::vector<uint8_t>{} : pending_.front().bytes;
}

void AnswerQueue::PopFront() {
    std::lock_guard lock(mutex_);
    if (!pending_.empty()) pending_.pop_front();
    if (pending_.empty()) emptied_.notify_all();
}

void AnswerQueue::Clear() {
    std::lock_guard lock(mutex_);
    pending_.clear();
    emptied_.notify_all();
}

bool AnswerQueue::WaitUntilEmpty(std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    // Returns false when the limit passes with answers still pending.
    return emptied_.wait_for(lock, limit, [this] { return pending_.empty(); });
}

}  // namespace sim
