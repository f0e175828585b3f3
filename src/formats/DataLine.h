// The address and data of one line of a programming file: two runs of decimal digits, separated by
// anything that is not a digit. No signs, no hexadecimal: "-5" reads as 5 and "A2h" as 2.
#pragma once

#include <cstdint>
#include <string_view>

struct DataLine {
    // A run too long for 32 bits reads as kTooLarge, which every range check refuses.
    static constexpr uint32_t kTooLarge = 0xFFFFFFFF;
    uint32_t address = 0;
    uint32_t data = 0;
    // The low eight bits of the data as written, however long its run (what a byte section writes).
    uint8_t dataLow = 0;
};

// Fails when the line has no digit, ends right after the address, or has no second run of digits.
// Whatever follows the data is ignored.
bool ParseDataLine(std::string_view line, DataLine& out);

inline bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }
