/*
 * Dry-run chip bus: reads fill zeros and report failure; writes print the address and bytes in hex
 * and succeed.
 */
#include "DryRunBus.h"

#include <ostream>

#include "CliFormat.h"

bool DryRunBus::Read(uint8_t, size_t count, std::vector<uint8_t>& bytes) {
    bytes.assign(count, 0);
    return false;
}

bool DryRunBus::Write(uint8_t address, const std::vector<uint8_t>& data) {
    out_ << HexPair(address) << ":";
    for (uint8_t b : data) out_ << " " << HexPair(b);
    out_ << "\n";
    return true;
}
