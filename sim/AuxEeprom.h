// The plain 256-byte EEPROM that some boards carry next to the chip, at A0h.
#pragma once

#include <array>
#include <cstdint>

#include "EepromTarget.h"

namespace sim {

class AuxEeprom : public EepromTarget {
  public:
    explicit AuxEeprom(bool present);
    void SetPresent(bool present);
    uint8_t Peek(uint8_t address) const;
    void Poke(uint8_t address, uint8_t value);

  protected:
    bool Present() const override;
    uint8_t DeviceAddress() const override;
    uint8_t Deliver(uint8_t address) override;
    void Accept(uint8_t address, uint8_t value) override;

  private:
    bool present_;
    std::array<uint8_t, 256> memory_{};
};

}  // namespace sim
