// The chip's stored bytes: lower memory 00h-7Fh and the 128-byte tables paged in at 80h-FFh
// by the table-select byte at 7Fh.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <utility>

namespace sim {

class ChipMemory {
  public:
    static constexpr uint8_t kTableSelect = 0x7F;

    ChipMemory();

    uint8_t Lower(uint8_t address) const;
    void SetLower(uint8_t address, uint8_t value);
    // Tables that do not exist read FFh and ignore writes.
    uint8_t Table(int table, uint8_t address) const;
    void SetTable(int table, uint8_t address, uint8_t value);
    int SelectedTable() const;

    // What a bus write does: pages through 7Fh and honours protected bytes.
    void Store(uint8_t address, uint8_t value);
    void SetProtected(int table, uint8_t address, bool isProtected);

  private:
    std::array<uint8_t, 128> lower_{};
    std::map<int, std::array<uint8_t, 128>> tables_;
    std::set<std::pair<int, uint8_t>> protected_;
};

}  // namespace sim
