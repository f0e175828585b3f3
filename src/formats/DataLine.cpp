/*
 * Parses two decimal runs from a line, capping an overlong number at kTooLarge while keeping its
 * low byte exact.
 */
#include "DataLine.h"

namespace {

// Reads the run of digits at `at`, leaving `at` after it.
uint32_t ReadRun(std::string_view line, size_t& at, uint8_t& low) {
    // Value stops growing once it reaches kTooLarge, so value times 10 plus a digit always fits in
    // 64 bits; lowBits tracks the number modulo 256, so "300" gives 44.
    uint64_t value = 0;
    unsigned lowBits = 0;
    for (; at < line.size() && IsDecimalDigit(line[at]); ++at) {
        unsigned digit = static_cast<unsigned>(line[at] - '0');
        if (value < DataLine::kTooLarge) value = value * 10 + digit;
        lowBits = (lowBits * 10 + digit) & 0xFF;
    }
    low = static_cast<uint8_t>(lowBits);
    return value < DataLine::kTooLarge ? static_cast<uint32_t>(value) : DataLine::kTooLarge;
}

size_t NextDigit(std::string_view line, size_t at) {
    while (at < line.size() && !IsDecimalDigit(line[at])) ++at;
    return at;
}

}  // namespace

bool ParseDataLine(std::string_view line, DataLine& out) {
    out = {};
    size_t at = NextDigit(line, 0);
    if (at == line.size()) return false;
    uint8_t unused = 0;
    uint32_t address = ReadRun(line, at, unused);
    // A line that ends with the address run has no data, and fails.
    if (at == line.size()) return false;
    at = NextDigit(line, at);
    if (at == line.size()) return false;
    uint8_t low = 0;
    uint32_t data = ReadRun(line, at, low);
    out = {address, data, low};
    return true;
}
