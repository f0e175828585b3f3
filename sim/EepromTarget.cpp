/*
 * Runs the byte framing of a serial EEPROM. After Start, the first byte selects the device and the
 * direction. A write then takes one memory address and any number of data bytes, and a read
 * delivers bytes from the current address; both advance an 8-bit address that wraps. Stop ends the
 * transfer, and if a non-volatile byte was written it opens a write cycle during which Select
 * refuses every device byte.
 */
#include "EepromTarget.h"

namespace sim {

void EepromTarget::Start() {
    state_ = State::DeviceAddress;
    eepromWritten_ = false;
}

void EepromTarget::Stop() {
    // A write of only volatile bytes, or a zero write cycle, leaves busyUntil_ as it was.
    if (eepromWritten_ && writeCycle_.count() > 0)
        busyUntil_ = std::chrono::steady_clock::now() + writeCycle_;
    eepromWritten_ = false;
    state_ = State::Idle;
}

bool EepromTarget::Write(uint8_t byte) {
    switch (state_) {
        case State::DeviceAddress:
            return Select(byte);
        case State::MemoryAddress:
            address_ = byte;
            state_ = State::Writing;
            return true;
        case State::Writing:
            // The flag stays set for the rest of the transfer once any non-volatile byte is
            // written.
            eepromWritten_ = eepromWritten_ || !Volatile(address_);
            Accept(address_++, byte);
            return true;
        case State::Idle:
        case State::Reading:
            return false;
    }
    return false;
}

std::optional<uint8_t> EepromTarget::Read(bool acknowledge) {
    if (state_ != State::Reading) return std::nullopt;
    const uint8_t value = Deliver(address_++);
    // Without the master's acknowledge the device lets go of the bus until the next START.
    if (!acknowledge) state_ = State::Idle;
    return value;
}

bool EepromTarget::Select(uint8_t byte) {
    const bool writing = std::chrono::steady_clock::now() < busyUntil_;
    // Bit 0 is the direction bit, so A2h and A3h both select a device whose write address is A2h.
    if (!Present() || writing || (byte & 0xFE) != (DeviceAddress() & 0xFE)) {
        state_ = State::Idle;
        return false;
    }
    state_ = (byte & 0x01) ? State::Reading : State::MemoryAddress;
    return true;
}

}  // namespace sim
