/*
 * Splits the host's unframed byte stream into requests by the length each first byte implies, and
 * keeps an unfinished request for the next Feed call.
 */
#include "RequestFramer.h"

namespace sim {

size_t RequestFramer::RequestLength(uint8_t first) {
    switch (first) {
        case 0xC2:
        case 0xA0:
        case 0xA1:
        case 0xA2:
        case 0xA3:
        case 0xA4:
        case 0xF1:
        case 0xF2:
        case 0xF6:
        case 0xF9:
        case 0xFA:
            return 2;
        default:
            // C3 and anything the board does not know take one byte.
            return 1;
    }
}

std::vector<std::vector<uint8_t>> RequestFramer::Feed(std::span<const uint8_t> bytes) {
    std::vector<std::vector<uint8_t>> complete;
    for (uint8_t byte : bytes) {
        partial_.push_back(byte);
        // Checked after every byte, so a one-byte request completes at once; for example C2 waits
        // for one more byte, while C3 is returned alone.
        if (partial_.size() == RequestLength(partial_.front())) {
            complete.push_back(std::move(partial_));
            partial_.clear();
        }
    }
    return complete;
}

}  // namespace sim
