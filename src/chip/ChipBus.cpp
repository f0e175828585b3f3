/*
 * Splits a write into pieces that never cross an eight-byte EEPROM group.
 */
#include "ChipBus.h"

#include <algorithm>

bool ChipBus::WriteInGroups(uint8_t address, const std::vector<uint8_t>& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const int at = address + static_cast<int>(done);
        // Example: address 05h with 10 bytes gives a first piece of 8 - 5 = 3 bytes (05h to 07h),
        // then 7 bytes from 08h, with one pause between them.
        const size_t piece =
            std::min<size_t>(bytes.size() - done, kEepromGroup - at % kEepromGroup);
        const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(done);
        if (!Write(static_cast<uint8_t>(at), std::vector<uint8_t>(from, from + piece)))
            return false;
        done += piece;
        if (done < bytes.size()) Pause(kEepromWriteMs);
    }
    return true;
}
