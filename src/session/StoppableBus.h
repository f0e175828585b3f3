// The chip for a front end's work. Once a stop was asked for, every transfer is refused except a
// write of the table select, so the work ends at its next transfer and 7Fh can still be put back.
#pragma once

#include "ChipBus.h"
#include "StopToken.h"

class StoppableBus : public ChipBus {
  public:
    StoppableBus(ChipBus& inner, StopToken& stop) : inner_(inner), stop_(stop) {}

    bool Present() override { return inner_.Present(); }
    bool Read(uint8_t address, size_t count, std::vector<uint8_t>& bytes) override;
    bool Write(uint8_t address, const std::vector<uint8_t>& data) override;
    void Pause(int milliseconds) override;

  private:
    ChipBus& inner_;
    StopToken& stop_;
};
