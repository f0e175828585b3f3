// The application-wide values every page shares. Nothing is stored between runs: every run
// starts from these values.
#pragma once

#include <cstdint>

class CQVApp {
  public:
    // Converter weights in volts per count (shown and edited in µV per count).
    double Mon4Resolution = 0;
    double Mon3Resolution = 0;
    double Mon2Resolution = 0;
    double Mon1Resolution = 0;
    double VccResolution = 0;

    int DeviceVariant = 0;             // the chosen model, see Variant
    uint8_t SoftwareSlaveAddress = 0;  // device address of every transaction
    uint8_t AuxDeviceAddress = 0;

    // The start-up weights: 38.1475 µV for MON1 to MON4, 100 µV for Vcc.
    void SetDefaultWeights() {
        Mon4Resolution = Mon3Resolution = Mon2Resolution = Mon1Resolution = 0.0000381475;
        VccResolution = 0.0001;
    }
};
