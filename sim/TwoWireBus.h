// The bus between the board and its devices. Lines are open-drain, so a byte nobody drives
// reads as FFh and several drivers combine by AND.
#pragma once

#include <cstdint>
#include <vector>

#include "BusDevice.h"

namespace sim {

class TwoWireBus {
  public:
    void Attach(BusDevice* device);
    void Start();
    void Stop();
    void NineClocks();
    bool Write(uint8_t byte);
    uint8_t Read(bool acknowledge);

  private:
    std::vector<BusDevice*> devices_;
};

}  // namespace sim
