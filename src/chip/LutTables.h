// The two resistor look-up tables of a model on the chip: 72 positions each, one for every 2 °C
// from -40 to +102 °C at 80h to C7h of the table LutTableFor names. Reading them, writing them as
// a programming file's look-up-table section does, and reading them back to compare. The window,
// qv7x and the Python module all go through here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "MemoryMap.h"

class ChipBus;

// What a read or write asks between its blocks (a stop, which ends it there) and tells as it
// goes (blocks done of the total). Either may be left empty.
struct LutWatch {
    std::function<bool()> stopRequested;
    std::function<void(size_t done, size_t total)> progress;
};

using LutEntries = std::array<uint8_t, Reg::kLutTemperatureEntries>;
// Resistor 0's table, then resistor 1's.
using LutPair = std::array<LutEntries, 2>;

constexpr int kLutResistors = 2;
// The EEPROM's group: the write's block, and the read's.
constexpr int kLutBlock = 8;
constexpr int kLutBlocks = Reg::kLutTemperatureEntries / kLutBlock;

inline uint8_t LutAddress(int entry) { return static_cast<uint8_t>(Reg::kLutFirst + entry); }
inline int LutTemperature(int entry) { return LutEntryTemperature(LutAddress(entry)); }

// What a programming file's look-up-table section sends: 7Fh read, the table selected, nine
// 8-byte blocks from 80h each followed by the EEPROM's write time, and 7Fh put back when it was
// read, also after a failure. True when every step succeeded.
bool WriteLookUpTable(ChipBus& bus, int table, const LutEntries& entries);

// Which tables a read or write takes: one resistor's, or both.
struct LutChoice {
    bool resistor[kLutResistors] = {true, true};
    static LutChoice Only(int resistor) {
        LutChoice c;
        c.resistor[1 - resistor] = false;
        return c;
    }
    int Count() const { return int(resistor[0]) + int(resistor[1]); }
};

struct LutRead {
    // A table is here only when all of its 72 entries were read.
    std::array<std::optional<LutEntries>, kLutResistors> tables;
    bool stopped = false;
    // 7Fh could not be put back after the read (the tables were read all the same).
    bool notRestored = false;
    // One line per table that was asked for and could not be read, "" when all were read.
    std::string failure;
};

// Saves 7Fh, selects each chosen table and reads its entries in 8-byte blocks, then puts 7Fh
// back. A 7Fh that cannot be read stops the read before anything is selected.
LutRead ReadLookUpTables(ChipBus& bus, int deviceVariant, const LutChoice& choice,
                         const LutWatch& watch = {});

struct LutDifference {
    int resistor;
    int entry;
    uint8_t wrote;
    uint8_t read;
};

struct LutWrite {
    // Per resistor: written and (when verified) read back equal. Only these are on the chip.
    std::array<bool, kLutResistors> confirmed{};
    std::vector<LutDifference> differences;
    bool stopped = false;
    // Every failure and difference, one line each; "" after a complete success.
    std::string failure;
};

// Writes each chosen table (WriteLookUpTable), then, with `verify`, reads them back and compares.
LutWrite WriteLookUpTables(ChipBus& bus, int deviceVariant, const LutPair& tables,
                           const LutChoice& choice, bool verify, const LutWatch& watch = {});

// "Resistor 0 (table 2)"
std::string LutTableName(int deviceVariant, int resistor);
// "Resistor 1 at 84h (-32 °C): wrote 10, read 11"
std::string LutDifferenceText(const LutDifference& d);
