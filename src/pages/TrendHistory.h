// The readings behind the trend plot: a ring of the last 25 hours at two ticks a second, oldest
// first, kept compact (a time, six values and seven bytes per tick, about 11 MB when full), and
// the reduction that draws a long span cheaply: per pixel column the first, last, lowest and
// highest value, so that no peak between columns is lost. Plain C++, no Qt.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "MonitorCsv.h"

class TextFile;

class TrendHistory {
  public:
    static constexpr int kChannels = 6;  // temperature, Vcc, MON1 ... MON4
    static constexpr size_t kDefaultCapacity = size_t{25} * 3600 * 2;

    explicit TrendHistory(size_t capacity = kDefaultCapacity) : capacity_(capacity) {}

    // One tick's reading at `msecs` since the epoch; times never go back (an earlier one is
    // taken as the last time).
    void Add(int64_t msecs, const MonitorReading& reading);
    // A tick that read nothing: a gap, and an empty row when the span is saved.
    void AddFailed(int64_t msecs);
    // Nothing is known from here until the next tick (another tab was current): a gap, no row.
    void Break() { breakPending_ = true; }

    size_t Size() const { return size_; }
    size_t Capacity() const { return capacity_; }
    // Entry i counts from the oldest kept.
    int64_t Time(size_t i) const { return times_[Slot(i)]; }
    bool Failed(size_t i) const { return flags_[Slot(i)][kFlagByte] & kFailed; }
    // A gap lies between entry i-1 and entry i.
    bool BreakBefore(size_t i) const { return flags_[Slot(i)][kFlagByte] & kBreakBefore; }
    double Value(size_t i, int channel) const { return values_[Slot(i)][channel]; }
    MonitorReading Reading(size_t i) const;
    // The first entry at or after `msecs`.
    size_t LowerBound(int64_t msecs) const;
    // The entries from `from` to `to` (ms, both included) as a recording writes them, header
    // first; the seconds count from the first of them. False when the file refused a write.
    bool WriteCsv(TextFile& file, int64_t from, int64_t to, const MonitorChannels& channels) const;
    // The bytes the ring takes when full.
    size_t MemoryBytes() const;

    struct Column {
        bool any = false;
        bool brokenBefore = false;  // a gap between the previous value and this column's first
        double first = 0, last = 0, low = 0, high = 0;
    };
    // The values of `channel` from `from` to `to` (ms, both included) in `columns` columns.
    std::vector<Column> Reduce(int channel, int64_t from, int64_t to, int columns) const;

  private:
    static constexpr int kFlagByte = 7;
    static constexpr uint8_t kFailed = 1;
    static constexpr uint8_t kBreakBefore = 2;

    size_t Slot(size_t i) const { return (head_ + i) % capacity_; }
    size_t Push(int64_t msecs, uint8_t flags);

    size_t capacity_;
    size_t head_ = 0;  // the oldest entry's slot
    size_t size_ = 0;
    bool breakPending_ = false;
    std::vector<int64_t> times_;
    std::vector<std::array<double, kChannels>> values_;
    std::vector<std::array<uint8_t, 8>> flags_;  // the seven bytes, then the flags
};
