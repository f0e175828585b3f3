/*
 * Holds the chip's bytes as one 128-byte lower array and a map of 128-byte tables, where an
 * address is masked to its low seven bits, so 80h and 00h name the same entry of a table. Store is
 * the bus path: it pages the upper half by the table number in lower byte 7Fh and skips (table,
 * address) pairs marked protected.
 */
#include "ChipMemory.h"

namespace sim {

ChipMemory::ChipMemory() {
    // Only these tables exist, so a table-select value outside this set reads FFh and loses its
    // writes.
    for (int table : {0, 1, 2, 3, 4, 5, 0x0F}) tables_[table] = {};
}

uint8_t ChipMemory::Lower(uint8_t address) const { return lower_[address & 0x7F]; }

void ChipMemory::SetLower(uint8_t address, uint8_t value) { lower_[address & 0x7F] = value; }

uint8_t ChipMemory::Table(int table, uint8_t address) const {
    auto found = tables_.find(table);
    return found == tables_.end() ? 0xFF : found->second[address & 0x7F];
}

void ChipMemory::SetTable(int table, uint8_t address, uint8_t value) {
    auto found = tables_.find(table);
    if (found != tables_.end()) found->second[address & 0x7F] = value;
}

int ChipMemory::SelectedTable() const { return lower_[kTableSelect]; }

void ChipMemory::Store(uint8_t address, uint8_t value) {
    if (address < 0x80) {
        SetLower(address, value);
        return;
    }
    // Protection is checked against the table selected at the moment of the write, so protecting
    // (1, 90h) blocks 90h only while 7Fh holds 1.
    if (protected_.count({SelectedTable(), address}) == 0)
        SetTable(SelectedTable(), address, value);
}

void ChipMemory::SetProtected(int table, uint8_t address, bool isProtected) {
    if (isProtected) {
        protected_.insert({table, address});
    } else {
        protected_.erase({table, address});
    }
}

}  // namespace sim
