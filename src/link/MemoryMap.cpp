/*
 * Turns a model index into the table numbers, names and visible controls that differ between
 * models, and turns a script's model name back into an index. Only kQV7B gets its own table
 * numbers; every other index, including one outside the four models, gets the shared ones.
 */
#include "MemoryMap.h"

#include <map>

int SettingsTableFor(int deviceVariant) { return deviceVariant == Variant::kQV7B ? 3 : 1; }

int LutTableFor(int deviceVariant, int resistor) {
    int first = deviceVariant == Variant::kQV7B ? 4 : 2;
    // Resistor 0 takes the model's first look-up table and any other value the next one: for
    // example, a QV7B with resistor 1 gets table 5, and any other model gets table 3.
    return first + (resistor == 0 ? 0 : 1);
}

// Each entry covers two degrees, starting at -40 for kLutFirst: 81h gives -38 and C7h gives 102.
// The result is not clamped to the table's range.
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

std::optional<int> VariantNamed(std::string text) {
    // Only ASCII letters are upper-cased, so "qv7d/qv7e" matches the combined name.
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    static const std::map<std::string, int> kModels = {
        {"QV7A", Variant::kQV7A},  {"QV7C", Variant::kQV7C},       {"QV7D", Variant::kQV7DE},
        {"QV7E", Variant::kQV7DE}, {"QV7D/QV7E", Variant::kQV7DE}, {"QV7B", Variant::kQV7B}};
    auto found = kModels.find(text);
    if (found == kModels.end()) return std::nullopt;
    return found->second;
}
