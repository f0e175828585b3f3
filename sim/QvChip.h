// The QV7x chip as its 2-wire bus sees it: paged memory, converter results, and the two
// resistor positions that follow the temperature through their look-up tables.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "ChipMemory.h"
#include "EepromTarget.h"
#include "LiveConditions.h"

namespace sim {

class QvChip : public EepromTarget {
  public:
    // The resistor look-up tables sit right after the settings table (2 and 3, or 4 and 5).
    QvChip(int settingsTable, bool frozen);

    // Written to C8h-CBh of table 0Fh, it opens the test-mode registers CDh-CFh for writing.
    static constexpr uint8_t kTestModeUnlockCode[4] = {0x51, 0x56, 0x37, 0x58};  // "QV7X"

    void SetPresent(bool present);
    void SetFrozen(bool frozen);
    void SetTemperature(double celsius);
    void SetSupply(double volts);
    void SetReadCorruption(uint8_t address, uint8_t mask);
    // The next reads of `address` deliver these bytes in turn, then the stored byte again.
    void SetReadSequence(uint8_t address, std::vector<uint8_t> values);
    void SetWriteProtected(int table, uint8_t address, bool isProtected);

    uint8_t PeekLower(uint8_t address) const;
    void PokeLower(uint8_t address, uint8_t value);
    uint8_t PeekTable(int table, uint8_t address) const;
    void PokeTable(int table, uint8_t address, uint8_t value);

  protected:
    bool Present() const override;
    uint8_t DeviceAddress() const override;
    uint8_t Deliver(uint8_t address) override;
    void Accept(uint8_t address, uint8_t value) override;
    // The table select is a register: selecting a table starts no write cycle.
    bool Volatile(uint8_t address) const override { return address == ChipMemory::kTableSelect; }

  private:
    using Clock = LiveConditions::Clock;

    void LoadDefaults();
    // Makes the stored bytes what a live chip would show right now.
    void Snapshot(Clock::time_point now);
    // Stores the index and positions the look-up shows now.
    void HoldSettings(Clock::time_point now);
    uint8_t ViewLower(uint8_t address, Clock::time_point now) const;
    uint8_t ViewTable(int table, uint8_t address, Clock::time_point now) const;
    std::optional<uint8_t> LiveLower(uint8_t address, Clock::time_point now) const;
    std::optional<uint8_t> LiveSettings(uint8_t address, Clock::time_point now) const;
    uint16_t ConverterWord(int index, Clock::time_point now) const;
    uint8_t TemperatureIndex(Clock::time_point now) const;
    // Test-mode bytes of table 0Fh; false when the write is not one of them.
    bool AcceptTestMode(uint8_t address, uint8_t value);

    const int settingsTable_;
    bool frozen_;
    bool present_ = true;
    ChipMemory memory_;
    LiveConditions conditions_;
    std::map<uint8_t, uint8_t> corruption_;
    std::map<uint8_t, std::deque<uint8_t>> sequences_;
    bool testModeUnlocked_ = false;
};

}  // namespace sim
