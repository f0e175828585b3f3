#include "MemoryMap.h"

int SettingsTableFor(int deviceVariant) { return deviceVariant == Variant::kQV7B ? 3 : 1; }

int LutTableFor(int deviceVariant, int resistor) {
    int first = deviceVariant == Variant::kQV7B ? 4 : 2;
    return first + (resistor == 0 ? 0 : 1);
}

int LutEntryTemperature(uint8_t address) { return -40 + 2 * (address - Reg::kLutFirst); }

std::string ModelListName(int deviceVariant) {
    switch (deviceVariant) {
        case Variant::kQV7A:
            return "QV7A";
        case Variant::kQV7C:
            return "QV7C";
        case Variant::kQV7DE:
            return "QV7D/QV7E";
        case Variant::kQV7B:
            return "QV7B";
        default:
            return "QV7A/C/D/E";
    }
}

ModelPresentation PresentationFor(int deviceVariant) {
    switch (deviceVariant) {
        case Variant::kQV7A:
            return {false, false, false, false};
        case Variant::kQV7C:
            return {false, false, true, false};
        case Variant::kQV7DE:
            return {true, false, false, false};
        case Variant::kQV7B:
            return {true, false, false, true};
        default:
            return {true, true, false, true};
    }
}
