#include "StoppableBus.h"

#include "MemoryMap.h"

bool StoppableBus::Read(uint8_t address, size_t count, std::vector<uint8_t>& bytes) {
    if (stop_.Requested()) {
        bytes.assign(count, 0);
        return false;
    }
    return inner_.Read(address, count, bytes);
}

bool StoppableBus::Write(uint8_t address, const std::vector<uint8_t>& data) {
    // Putting 7Fh back is asked first, so that closing never waits on the front end's check.
    const bool putBack = address == Reg::kTableSelect && data.size() == 1;
    if (!putBack && stop_.Requested()) return false;
    return inner_.Write(address, data);
}

void StoppableBus::Pause(int milliseconds) {
    if (!stop_.Requested()) inner_.Pause(milliseconds);
}
