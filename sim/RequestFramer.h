// Cuts the byte stream from the host into requests. The line carries no framing, so the
// length is implied by the first byte; a request may arrive in pieces or several at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sim {

class RequestFramer {
  public:
    static size_t RequestLength(uint8_t first);
    // The requests completed by these bytes; an unfinished one is kept for the next call.
    std::vector<std::vector<uint8_t>> Feed(std::span<const uint8_t> bytes);

  private:
    std::vector<uint8_t> partial_;
};

}  // namespace sim
