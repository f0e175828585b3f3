// Something that hangs on the board's 2-wire bus and reacts to what the board drives on it.
#pragma once

#include <cstdint>
#include <optional>

namespace sim {

class BusDevice {
  public:
    virtual ~BusDevice() = default;
    virtual void Start() = 0;
    // Also used for the nine-clock recovery: both leave a device idle until the next START.
    virtual void Stop() = 0;
    // True when the device acknowledged the byte.
    virtual bool Write(uint8_t byte) = 0;
    // nullopt while the device is not driving the bus.
    virtual std::optional<uint8_t> Read(bool acknowledge) = 0;
};

}  // namespace sim
