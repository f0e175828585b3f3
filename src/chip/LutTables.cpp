/*
 * Reads and writes the chip's look-up tables through a ChipBus: a table is reached by writing its
 * number to the table select byte, its entries move in kLutBlock-byte blocks, and the earlier
 * select byte is put back. WriteLookUpTables writes each chosen table and then, when verify is
 * set, reads each written one back through ReadLookUpTables and compares it entry by entry. Both
 * report progress in blocks through the LutWatch callbacks, check its stop request between tables
 * or blocks, and gather each failure as a line of text.
 */
#include "LutTables.h"

#include "ChipBus.h"
#include "Conversions.h"

bool WriteLookUpTable(ChipBus& bus, int table, const LutEntries& entries) {
    uint8_t saved = 0;
    const bool haveSaved = bus.ReadByte(Reg::kTableSelect, saved);
    const bool selected = bus.WriteByte(Reg::kTableSelect, static_cast<uint8_t>(table));
    bool ok = haveSaved && selected;
    // After a selection that failed, the entries would land in whichever table is selected.
    for (size_t first = 0; selected && first < entries.size(); first += kLutBlock) {
        // Each block takes kLutBlock entries from `first`, so the loop relies on the entry count
        // being a whole number of blocks.
        std::vector<uint8_t> block(entries.begin() + first, entries.begin() + first + kLutBlock);
        // The write is tried before `&& ok`, so every block is attempted even after one failed; ok
        // only remembers the failure.
        ok = bus.Write(LutAddress(static_cast<int>(first)), block) && ok;
        // The EEPROM write time follows every block, the last one too, before the select byte is
        // written back.
        bus.Pause(ChipBus::kEepromWriteMs);
    }
    // Put back only a selection that was really read.
    if (haveSaved) ok = bus.WriteByte(Reg::kTableSelect, saved) && ok;
    return ok;
}

std::string LutTableName(int deviceVariant, int resistor) {
    return "Resistor " + std::to_string(resistor) + " (table " +
           std::to_string(LutTableFor(deviceVariant, resistor)) + ")";
}

// Names the resistor, the entry's address in hex and its temperature, then both values as decimal
// numbers.
std::string LutDifferenceText(const LutDifference& d) {
    return "Resistor " + std::to_string(d.resistor) + " at " + FormatHexPair(LutAddress(d.entry)) +
           "h (" + std::to_string(LutTemperature(d.entry)) + " °C): wrote " +
           std::to_string(d.wrote) + ", read " + std::to_string(d.read);
}

namespace {

enum class BlockRead { kDone, kFailed, kStopped };

// A watch without a stop callback never stops; one without a progress callback is never told.
bool Stopped(const LutWatch& watch) { return watch.stopRequested && watch.stopRequested(); }

void Tell(const LutWatch& watch, size_t done, size_t total) {
    if (watch.progress) watch.progress(done, total);
}

// The entries of the table that is selected, block by block.
BlockRead ReadEntries(ChipBus& bus, LutEntries& entries, const LutWatch& watch, size_t& done,
                      size_t total) {
    for (int block = 0; block < kLutBlocks; ++block) {
        // The stop is checked before each block, so a stopped table is only partly read and the
        // caller keeps none of it.
        if (Stopped(watch)) return BlockRead::kStopped;
        std::vector<uint8_t> bytes;
        const int first = block * kLutBlock;
        if (!bus.Read(LutAddress(first), kLutBlock, bytes)) return BlockRead::kFailed;
        std::copy(bytes.begin(), bytes.end(), entries.begin() + first);
        // `done` counts blocks across every table of the call, so progress runs from 1 up to
        // `total`.
        Tell(watch, ++done, total);
    }
    return BlockRead::kDone;
}

}  // namespace

LutRead ReadLookUpTables(ChipBus& bus, int deviceVariant, const LutChoice& choice,
                         const LutWatch& watch) {
    LutRead result;
    auto fail = [&](int resistor) {
        result.failure += LutTableName(deviceVariant, resistor) + " could not be read.\n";
    };
    uint8_t saved = 0;
    // A select byte that was not read is never written back: nothing is selected then.
    if (!bus.ReadByte(Reg::kTableSelect, saved)) {
        // Every chosen table is then reported unread, and the select byte is never written.
        for (int r = 0; r < kLutResistors; ++r)
            if (choice.resistor[r]) fail(r);
        return result;
    }
    size_t done = 0;
    const size_t total = static_cast<size_t>(choice.Count() * kLutBlocks);
    for (int r = 0; r < kLutResistors; ++r) {
        if (!choice.resistor[r]) continue;
        LutEntries entries{};
        BlockRead outcome = BlockRead::kFailed;
        // Once stopped, later tables are not selected; their outcome stays kFailed but, coming
        // after the stop, adds no failure line.
        if (!result.stopped &&
            bus.WriteByte(Reg::kTableSelect, static_cast<uint8_t>(LutTableFor(deviceVariant, r))))
            outcome = ReadEntries(bus, entries, watch, done, total);
        if (outcome == BlockRead::kDone) result.tables[r] = entries;
        if (outcome == BlockRead::kStopped) result.stopped = true;
        if (outcome == BlockRead::kFailed && !result.stopped) fail(r);
    }
    // The saved selection is written back after the loop whether tables failed or the run stopped.
    result.notRestored = !bus.WriteByte(Reg::kTableSelect, saved);
    if (result.notRestored)
        result.failure += "The table select byte (7Fh) could not be put back.\n";
    return result;
}

LutWrite WriteLookUpTables(ChipBus& bus, int deviceVariant, const LutPair& tables,
                           const LutChoice& choice, bool verify, const LutWatch& watch) {
    LutWrite result;
    std::array<bool, kLutResistors> written{};
    // In blocks: a table's write counts as its nine blocks, and so does its read-back.
    size_t done = 0;
    const size_t total = static_cast<size_t>(choice.Count() * kLutBlocks * (verify ? 2 : 1));
    for (int r = 0; r < kLutResistors; ++r) {
        if (!choice.resistor[r]) continue;
        // A stop is seen only between tables; a table once begun is written to its end.
        if (Stopped(watch)) {
            result.stopped = true;
            break;
        }
        written[r] = WriteLookUpTable(bus, LutTableFor(deviceVariant, r), tables[r]);
        if (!written[r])
            result.failure += LutTableName(deviceVariant, r) + " could not be written.\n";
        // A table whose write failed still counts all its blocks, so progress reaches the total
        // whatever happens.
        done += kLutBlocks;
        Tell(watch, done, total);
    }
    // Without verify, or after a stop, a table counts as confirmed when its write succeeded;
    // nothing is read back.
    if (!verify || result.stopped) {
        result.confirmed = written;
        return result;
    }
    for (int r = 0; r < kLutResistors; ++r) {
        if (!written[r]) continue;
        // The read-back's progress continues the write's.
        LutWatch backWatch{watch.stopRequested, [&, offset = done](size_t read, size_t) {
                               Tell(watch, offset + read, total);
                           }};
        LutRead back = ReadLookUpTables(bus, deviceVariant, LutChoice::Only(r), backWatch);
        done += kLutBlocks;
        // A stop still requested makes each later read-back return at its first block check, so
        // those tables end up unconfirmed with no failure line.
        result.stopped = result.stopped || back.stopped;
        if (!back.tables[r]) {
            if (!back.stopped)
                result.failure += LutTableName(deviceVariant, r) + " could not be read back.\n";
            continue;
        }
        const size_t before = result.differences.size();
        // Every differing entry is recorded, not just the first; the table is confirmed only when
        // it added none.
        for (int e = 0; e < Reg::kLutTemperatureEntries; ++e)
            if ((*back.tables[r])[e] != tables[r][e])
                result.differences.push_back({r, e, tables[r][e], (*back.tables[r])[e]});
        result.confirmed[r] = result.differences.size() == before;
        for (size_t i = before; i < result.differences.size(); ++i)
            result.failure += LutDifferenceText(result.differences[i]) + "\n";
    }
    return result;
}
