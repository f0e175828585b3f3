/*
 * Keeps the exchanges behind one mutex, so the board thread can record while a test thread reads
 * copies or waits for a count to be reached.
 */
#include "TrafficLog.h"

#include <cstdio>

namespace sim {

namespace {
// Upper-case byte pairs separated by single spaces, for example {0xC2, 0x0A} becomes "C2 0A"; no
// bytes give an empty string.
std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (uint8_t byte : bytes) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02X", byte);
        if (!text.empty()) text += ' ';
        text += digits;
    }
    return text;
}
}  // namespace

void TrafficLog::Record(std::vector<uint8_t> request, std::vector<uint8_t> answer,
                        std::chrono::steady_clock::time_point due) {
    {
        std::lock_guard lock(mutex_);
        exchanges_.push_back({std::move(request), std::move(answer), due});
    }
    // Notifies after the lock is released, so a woken waiter can take the mutex at once.
    recorded_.notify_all();
}

std::vector<Exchange> TrafficLog::Exchanges() const {
    std::lock_guard lock(mutex_);
    return exchanges_;
}

size_t TrafficLog::Count() const {
    std::lock_guard lock(mutex_);
    return exchanges_.size();
}

// Requests are joined by commas, as in "C2 0A, C3".
std::string TrafficLog::RequestsText() const {
    std::lock_guard lock(mutex_);
    std::string text;
    for (const Exchange& exchange : exchanges_) {
        if (!text.empty()) text += ", ";
        text += Hex(exchange.request);
    }
    return text;
}

void TrafficLog::Clear() {
    std::lock_guard lock(mutex_);
    exchanges_.clear();
}

// True at once if the count is already reached, false if the limit passes first; the predicate
// guards against spurious wakeups, and Clear wakes no one.
bool TrafficLog::WaitFor(size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return recorded_.wait_for(lock, limit, [&] { return exchanges_.size() >= count; });
}

}  // namespace sim
