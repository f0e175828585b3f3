// Keeps the last board commands in a ring, cheaply enough to stay attached to the link all the
// time: recording one is a copy of a small record. Readers take what is new since their last
// look by sequence number. Single-threaded, like the link.
#pragma once

#include <cstdint>
#include <vector>

#include "BoardObserver.h"

class TrafficRecorder : public BoardObserver {
  public:
    explicit TrafficRecorder(size_t capacity = 5000);

    void OnExchange(const BoardExchange& exchange) override;

    // How many commands were recorded since construction: the sequence number of the next one.
    uint64_t Recorded() const { return recorded_; }
    size_t Capacity() const { return ring_.size(); }
    // Appends to `out` the commands still kept whose sequence number is `from` or later, oldest
    // first; returns the sequence number to ask from next time.
    uint64_t CopySince(uint64_t from, std::vector<BoardExchange>& out) const;

  private:
    std::vector<BoardExchange> ring_;
    uint64_t recorded_ = 0;
};
