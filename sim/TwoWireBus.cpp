#include "TwoWireBus.h"

namespace sim {

void TwoWireBus::Attach(BusDevice* device) { devices_.push_back(device); }

void TwoWireBus::Start() {
    for (BusDevice* device : devices_) device->Start();
}

void TwoWireBus::Stop() {
    for (BusDevice* device : devices_) device->Stop();
}

void TwoWireBus::NineClocks() {
    // Nine clocks release a device stuck in the middle of a byte; afterwards it waits for
    // a START just as after a STOP.
    Stop();
}

bool TwoWireBus::Write(uint8_t byte) {
    bool acknowledged = false;
    // Every device must see the byte, so no short-circuit on the first acknowledge.
    for (BusDevice* device : devices_) acknowledged = device->Write(byte) || acknowledged;
    return acknowledged;
}

uint8_t TwoWireBus::Read(bool acknowledge) {
    uint8_t line = 0xFF;
    for (BusDevice* device : devices_) {
        if (auto driven = device->Read(acknowledge)) line &= *driven;
    }
    return line;
}

}  // namespace sim
