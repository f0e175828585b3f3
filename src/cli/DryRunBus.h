// The chip of a dry run: nothing is sent. Each write is printed as "ADDR: BYTE..." (lower-case
// hex); reads fail, so nothing is ever written back from a value that was never read.
#pragma once

#include <iosfwd>

#include "ChipBus.h"

class DryRunBus : public ChipBus {
  public:
    explicit DryRunBus(std::ostream& out) : out_(out) {}

    bool Present() override { return true; }
    bool Read(uint8_t address, size_t count, std::vector<uint8_t>& bytes) override;
    bool Write(uint8_t address, const std::vector<uint8_t>& data) override;
    void Pause(int) override {}

  private:
    std::ostream& out_;
};
