// The chip for one run of qv7x. Once a stop was asked for (a signal, a closed output) every
// transfer is refused except a write of the table select, so the work ends at its next transfer
// and 7Fh can still be put back.
#pragma once

#include "BoardBus.h"

class StoppableBus : public ChipBus {
  public:
    StoppableBus(EvalBoard& board, uint8_t device);

    bool Present() override { return inner_.Present(); }
    bool Read(uint8_t address, size_t count, std::vector<uint8_t>& bytes) override;
    bool Write(uint8_t address, const std::vector<uint8_t>& data) override;
    void Pause(int milliseconds) override;

  private:
    BoardBus inner_;
};
