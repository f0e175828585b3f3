/*
 * A 256-byte memory served on the two-wire bus through the EepromTarget hooks. Peek and Poke reach
 * the same bytes directly, and any uint8_t address stays inside the array.
 */
#include "AuxEeprom.h"

namespace sim {

AuxEeprom::AuxEeprom(bool present) : present_(present) {}

void AuxEeprom::SetPresent(bool present) { present_ = present; }

uint8_t AuxEeprom::Peek(uint8_t address) const { return memory_[address]; }

void AuxEeprom::Poke(uint8_t address, uint8_t value) { memory_[address] = value; }

bool AuxEeprom::Present() const { return present_; }

uint8_t AuxEeprom::DeviceAddress() const { return 0xA0; }

uint8_t AuxEeprom::Deliver(uint8_t address) { return memory_[address]; }

void AuxEeprom::Accept(uint8_t address, uint8_t value) { memory_[address] = value; }

}  // namespace sim
