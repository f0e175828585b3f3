/*
 * Stores each exchange in a fixed ring indexed by a running count, so a slot is overwritten once
 * the count passes the ring size.
 */
#include "TrafficRecorder.h"

#include <algorithm>

// A capacity of zero is raised to one, so the modulo never divides by zero.
TrafficRecorder::TrafficRecorder(size_t capacity) : ring_(std::max<size_t>(capacity, 1)) {}

void TrafficRecorder::OnExchange(const BoardExchange& exchange) {
    ring_[recorded_ % ring_.size()] = exchange;
    ++recorded_;
}

uint64_t TrafficRecorder::CopySince(uint64_t from, std::vector<BoardExchange>& out) const {
    // With 5000 slots and 5003 recorded, sequence numbers 3 to 5002 are kept; a reader asking from
    // 1 gets 3 onward and silently misses 1 and 2.
    const uint64_t oldestKept = recorded_ > ring_.size() ? recorded_ - ring_.size() : 0;
    for (uint64_t n = std::max(from, oldestKept); n < recorded_; ++n)
        out.push_back(ring_[n % ring_.size()]);
    return recorded_;
}
