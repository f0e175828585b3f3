/*
 * Computes when an answer may be sent. Without wire timing, only the adapter latency is added to
 * the start of the request. With it, the line is busy from the later of that start and the end of
 * the previous exchange, for the request and answer bytes together.
 */
#include "LineTiming.h"

#include <algorithm>

namespace sim {

namespace {
constexpr long long kBaud = 57600;
constexpr long long kBitsPerByte = 10;  // start, eight data, stop
}  // namespace

LineTiming::LineTiming(bool wireTiming, std::chrono::microseconds adapterLatency)
    : wireTiming_(wireTiming), adapterLatency_(adapterLatency) {}

std::chrono::nanoseconds LineTiming::WireTime(size_t bytes) {
    // Example: 3 bytes take 3 × 10 × 1e9 / 57600 ≈ 520833 ns.
    return std::chrono::nanoseconds(static_cast<long long>(bytes) * kBitsPerByte * 1'000'000'000LL /
                                    kBaud);
}

LineTiming::Clock::time_point LineTiming::Due(Clock::time_point requestStarted, size_t requestBytes,
                                              size_t answerBytes) {
    if (!wireTiming_) return requestStarted + adapterLatency_;
    // A request that arrives while the previous answer is still on the line waits for it.
    const auto onLine = std::max(requestStarted, lineFree_);
    lineFree_ = onLine + WireTime(requestBytes + answerBytes);
    return lineFree_ + adapterLatency_;
}

}  // namespace sim
