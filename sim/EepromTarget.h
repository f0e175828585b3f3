// The framing every device on the bus shares with a serial EEPROM: device address, memory
// address, then data with auto-increment. Subclasses supply the address and the memory.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "BusDevice.h"

namespace sim {

class EepromTarget : public BusDevice {
  public:
    void Start() override;
    void Stop() override;
    bool Write(uint8_t byte) override;
    std::optional<uint8_t> Read(bool acknowledge) override;
    // The write cycle of a real EEPROM: after the STOP that ends a write, the device acknowledges
    // nothing (no read, no write) for this long. Zero, the default: it is ready at once.
    void SetWriteCycle(std::chrono::milliseconds time) { writeCycle_ = time; }

  protected:
    virtual bool Present() const = 0;
    // The write address (bit 0 clear).
    virtual uint8_t DeviceAddress() const = 0;
    virtual uint8_t Deliver(uint8_t address) = 0;
    virtual void Accept(uint8_t address, uint8_t value) = 0;
    // A byte held in a register, not in the EEPROM: writing it starts no write cycle.
    virtual bool Volatile(uint8_t /*address*/) const { return false; }

  private:
    enum class State { Idle, DeviceAddress, MemoryAddress, Writing, Reading };

    bool Select(uint8_t byte);

    State state_ = State::Idle;
    uint8_t address_ = 0;
    bool eepromWritten_ = false;  // the write since the START reached the EEPROM
    std::chrono::milliseconds writeCycle_{0};
    std::chrono::steady_clock::time_point busyUntil_{};
};

}  // namespace sim
