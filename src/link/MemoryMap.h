// What lives where in a QV7x chip, per model. Pages and file tools take every address, table
// number, bit and mask from here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Index of the chosen model, in the order of the model-selection dialog (not of the names).
namespace Variant {
constexpr int kQV7A = 0;
constexpr int kQV7C = 1;
constexpr int kQV7DE = 2;
constexpr int kQV7B = 3;
}  // namespace Variant

namespace DeviceAddr {
constexpr uint8_t kMain = 0xA2;  // the chip, until the user changes it
constexpr uint8_t kAux = 0xA0;
}  // namespace DeviceAddr

// Lower memory, reached without selecting a table.
namespace Reg {
constexpr uint8_t kTmpLimHi = 0x00;
constexpr uint8_t kTmpLimLo = 0x01;
constexpr uint8_t kTemperature = 0x60;  // MSB; LSB at 61h
constexpr uint8_t kVcc = 0x62;
constexpr uint8_t kMon1 = 0x64;
constexpr uint8_t kMon2 = 0x66;
constexpr uint8_t kMon3 = 0x68;
constexpr uint8_t kMon4 = 0x6A;
constexpr uint8_t kConverterBlock = kTemperature;
constexpr int kConverterBlockLength = 12;  // 60h to 6Bh
constexpr uint8_t kLogicStates = 0x6E;
constexpr uint8_t kConvUpdates = 0x6F;
constexpr uint8_t kAlarmFlags0 = 0x70;
constexpr uint8_t kAlarmFlags1 = 0x71;
constexpr uint8_t kPwe = 0x7B;  // four bytes, most significant first
constexpr uint8_t kTableSelect = 0x7F;
constexpr uint8_t kUpperStart = 0x80;

// Device-settings table (80h to B7h).
constexpr uint8_t kMode = 0x80;
constexpr uint8_t kTempIndex = 0x81;
constexpr uint8_t kResistor0 = 0x82;
constexpr uint8_t kResistor1 = 0x83;
constexpr uint8_t kInterruptEnable = 0x88;
constexpr uint8_t kConfiguration = 0x89;
constexpr uint8_t kDeviceAddress = 0x8C;
constexpr uint8_t kPw1 = 0xB0;  // four bytes, most significant first
constexpr uint8_t kPw2 = 0xB4;
constexpr uint8_t kSettingsEnd = 0xB7;

// Look-up tables: entries 80h to C7h belong to -40 to +102 degrees C in steps of 2.
constexpr uint8_t kLutFirst = 0x80;
constexpr uint8_t kLutLastTemperature = 0xC7;
constexpr int kLutTemperatureEntries = 72;
}  // namespace Reg

namespace Bit {
constexpr uint8_t TEN = 0x02;     // Mode: temperature control of the resistors
constexpr uint8_t AEN = 0x01;     // Mode
constexpr uint8_t HIZSTA = 0x80;  // Logic states, read-only
constexpr uint8_t HIZCO = 0x40;   // Logic states
constexpr uint8_t ADEN = 0x20;    // Configuration
}  // namespace Bit

// The low bits of each converter word's LSB carry no information.
namespace ConverterMask {
constexpr uint8_t kTemperatureLsb = 0xF0;
constexpr uint8_t kVoltageLsb = 0xF8;
}  // namespace ConverterMask

namespace Table {
constexpr uint8_t kAux = 0;
constexpr uint8_t kPasswords = 3;  // PW1 and PW2 are written with table 3 selected on every model
constexpr uint8_t kTestMode = 0x0F;
}  // namespace Table

int SettingsTableFor(int deviceVariant);
int LutTableFor(int deviceVariant, int resistor);
int LutEntryTemperature(uint8_t address);
std::string ModelListName(int deviceVariant);
// The model a script names: QV7A, QV7B, QV7C, QV7D/QV7E, QV7D or QV7E, in any letter case.
std::optional<int> VariantNamed(std::string name);

// Which converter rows, labels and password controls a model shows.
struct ModelPresentation {
    bool mon3;
    bool mon4;
    bool externalLabel;
    bool passwords;
};
ModelPresentation PresentationFor(int deviceVariant);
