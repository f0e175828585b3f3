/*
 * Implements the fixed-capacity ring. Push picks a slot and writes its time and flag byte; Add and
 * AddFailed then fill the values. The three parallel vectors grow one entry at a time until
 * capacity is reached, after which head_ advances and the oldest entry is overwritten. Logical
 * index i maps to a slot through Slot, and times never decrease. That ordering lets LowerBound
 * binary-search, and Reduce and WriteCsv walk forward from its result.
 */
#include "TrendHistory.h"

#include <algorithm>
#include <chrono>

#include "TextFile.h"

size_t TrendHistory::Push(int64_t msecs, uint8_t flags) {
    // Clamping to the last time keeps times sorted, which LowerBound depends on.
    if (size_ > 0) msecs = std::max(msecs, Time(size_ - 1));
    // A break requested while the ring is empty is dropped: the first entry never has a gap before
    // it.
    if (breakPending_ && size_ > 0) flags |= kBreakBefore;
    breakPending_ = false;
    size_t slot;
    if (size_ < capacity_) {
        // head_ stays 0 until the ring is full, so the slot equals size_ and the vectors grow by
        // exactly one.
        slot = Slot(size_++);
        if (slot >= times_.size()) {
            // Address space for the whole ring at once: pages become resident only as they are
            // written, and a growing vector never doubles past the ring or copies it.
            if (times_.capacity() < capacity_) {
                times_.reserve(capacity_);
                values_.reserve(capacity_);
                flags_.reserve(capacity_);
            }
            times_.resize(slot + 1);
            values_.resize(slot + 1);
            flags_.resize(slot + 1);
        }
    } else {
        // When full, the oldest slot is reused and head_ moves on. With capacity 3 and head_ 0,
        // slot 0 is written, head_ becomes 1, and logical entry 0 now lives in slot 1.
        slot = head_;
        head_ = (head_ + 1) % capacity_;
    }
    times_[slot] = msecs;
    // Clearing the bytes removes the overwritten entry's data, so a failed tick keeps all seven
    // bytes zero.
    flags_[slot] = {};
    flags_[slot][kFlagByte] = flags;
    return slot;
}

void TrendHistory::Add(int64_t msecs, const MonitorReading& r) {
    const size_t slot = Push(msecs, 0);
    values_[slot] = {r.temperature, r.volts[0], r.volts[1], r.volts[2], r.volts[3], r.volts[4]};
    // The last byte keeps the flags Push set.
    flags_[slot] = {r.logic, r.updates, r.alarm0, r.alarm1,
                    r.index, r.r0,      r.r1,     flags_[slot][kFlagByte]};
}

void TrendHistory::AddFailed(int64_t msecs) { values_[Push(msecs, kFailed)] = {}; }

MonitorReading TrendHistory::Reading(size_t i) const {
    const auto& v = values_[Slot(i)];
    const auto& b = flags_[Slot(i)];
    MonitorReading r;
    r.temperature = v[0];
    // Values 1 to 5 are the five voltages.
    std::copy(v.begin() + 1, v.end(), r.volts.begin());
    r.logic = b[0];
    r.updates = b[1];
    r.alarm0 = b[2];
    r.alarm1 = b[3];
    r.index = b[4];
    r.r0 = b[5];
    r.r1 = b[6];
    return r;
}

// Binary search over logical indices; it returns size_ when every time is earlier than msecs.
size_t TrendHistory::LowerBound(int64_t msecs) const {
    size_t low = 0, high = size_;
    while (low < high) {
        const size_t mid = (low + high) / 2;
        if (Time(mid) < msecs)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

size_t TrendHistory::MemoryBytes() const {
    // This counts the full ring whatever the fill: 8 + 48 + 8 bytes per entry, so the default
    // 180000 entries take about 11.5 MB.
    return capacity_ * (sizeof(int64_t) + sizeof(values_[0]) + sizeof(flags_[0])) + sizeof(*this);
}

std::vector<TrendHistory::Column> TrendHistory::Reduce(int channel, int64_t from, int64_t to,
                                                       int columns) const {
    std::vector<Column> out(static_cast<size_t>(std::max(columns, 0)));
    if (out.empty() || to <= from) return out;
    // perMs is columns per millisecond. With 600 columns over 60000 ms it is 0.01, so a reading at
    // from + 30000 goes to column 300, and one at exactly `to` gives 600, which is clamped to 599.
    const double perMs = static_cast<double>(columns) / static_cast<double>(to - from);
    bool broken = false;
    for (size_t i = LowerBound(from); i < size_ && Time(i) <= to; ++i) {
        // A break, or any failed ticks, carry forward to mark the next good value's column.
        broken = broken || BreakBefore(i);
        if (Failed(i)) {
            broken = true;
            continue;
        }
        const double v = Value(i, channel);
        const int c =
            std::min(columns - 1, static_cast<int>(static_cast<double>(Time(i) - from) * perMs));
        Column& col = out[static_cast<size_t>(c)];
        if (!col.any) {
            // Only a column's first value records whether a gap precedes it.
            col = {true, broken, v, v, v, v};
        } else {
            col.last = v;
            col.low = std::min(col.low, v);
            col.high = std::max(col.high, v);
        }
        broken = false;
    }
    return out;
}

bool TrendHistory::WriteCsv(TextFile& file, int64_t from, int64_t to,
                            const MonitorChannels& channels) const {
    constexpr size_t kRowsPerWrite = 2000;  // each write is flushed: not one per row
    std::string text = MonitorCsvHeader(channels);
    const size_t first = LowerBound(from);
    size_t rows = 0;
    for (size_t i = first; i < size_ && Time(i) <= to; ++i) {
        const std::string time =
            IsoTime(std::chrono::system_clock::time_point(std::chrono::milliseconds(Time(i))));
        // Seconds count from the first row in range; rows at its time and 500 ms later get 0 and
        // 0.5.
        const double seconds = static_cast<double>(Time(i) - Time(first)) / 1000.0;
        text += Failed(i) ? MonitorCsvFailedRow(time, seconds, channels)
                          : MonitorCsvRow(time, seconds, Reading(i), channels);
        if (++rows % kRowsPerWrite == 0) {
            if (!file.Write(text)) return false;
            text.clear();
        }
    }
    // Writes the last partial batch, or just the header when no entry lies in range.
    return file.Write(text);
}
