/*
 * Models the chip as a bus device on top of EepromTarget. Deliver and Accept map bus reads and
 * writes onto ChipMemory, and a read passes through the queued sequences and the XOR corruption on
 * its way out. While the chip is not frozen, the converter words, the logic-state and
 * conversion-update bytes, and the index and two resistor positions of the settings table are
 * computed from LiveConditions at read time instead of read from memory. Snapshot and HoldSettings
 * write those computed values into memory, so freezing, or switching the look-up off, keeps what
 * was last visible. In table 0Fh, writes to the test registers take effect only after a four-byte
 * unlock code.
 */
#include "QvChip.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

// Six words fill 12 bytes, 60h..6Bh; each word's even offset is its high byte.
constexpr uint8_t kConverterFirst = 0x60;  // six words, MSB first: temperature, Vcc, MON1-4
constexpr uint8_t kConverterLast = 0x6B;
constexpr uint8_t kLogicStates = 0x6E;
constexpr uint8_t kConversionUpdate = 0x6F;
constexpr uint8_t kHizStatus = 0x80;
constexpr uint8_t kHizControl = 0x40;

constexpr uint8_t kMode = 0x80;
constexpr uint8_t kTemperatureIndex = 0x81;
constexpr uint8_t kResistor0 = 0x82;
constexpr uint8_t kResistor1 = 0x83;
constexpr uint8_t kInterruptEnable = 0x88;
constexpr uint8_t kDeviceAddress = 0x8C;
constexpr uint8_t kModeTen = 0x02;  // the positions follow the look-up tables
constexpr uint8_t kModeAen = 0x01;  // the temperature index follows the temperature
constexpr uint8_t kLutFirst = 0x80;
constexpr int kLutEntries = 72;  // -40 °C .. +102 °C in 2 °C steps
constexpr int kTestModeTable = 0x0F;
constexpr uint8_t kUnlockFirst = 0xC8;
constexpr uint8_t kTestRegisterFirst = 0xCD;
constexpr uint8_t kTestRegisterLast = 0xCF;

uint16_t Quantize(double value, uint16_t lowBitsMask) {
    // Rounds to an unsigned 16-bit code, then clears the bits in the mask; e.g. 3.3 V / 100 µV =
    // 33000 = 80E8h, which has its low three bits already clear.
    const long code = std::lround(std::clamp(value, 0.0, 65535.0));
    return static_cast<uint16_t>(code) & static_cast<uint16_t>(~lowBitsMask);
}

uint16_t TemperatureWord(double celsius) {
    // Two's-complement units of 1/256 °C with the low four bits cleared; e.g. 25.0 °C gives 6400 =
    // 1900h, and -10.5 °C gives -2688 = F580h.
    const long code = std::lround(std::clamp(celsius, -128.0, 127.9) * 256.0);
    return static_cast<uint16_t>(static_cast<int16_t>(code)) & 0xFFF0;
}

}  // namespace

// frozen_ starts false so that the Snapshot in the body computes live values; the requested mode
// applies only after that.
QvChip::QvChip(int settingsTable, bool frozen) : settingsTable_(settingsTable), frozen_(false) {
    LoadDefaults();
    // A frozen chip starts out showing what a live one would at the default conditions.
    Snapshot(Clock::now());
    frozen_ = frozen;
}

void QvChip::LoadDefaults() {
    // The default mode 03h sets both TEN and AEN, so a live chip starts with the index and the
    // positions following the temperature.
    memory_.SetTable(settingsTable_, kMode, 0x03);
    memory_.SetTable(settingsTable_, kInterruptEnable, 0xF8);
    memory_.SetTable(settingsTable_, kDeviceAddress, 0xA2);
    // Two ramps, one rising and one falling with temperature, so each entry is recognisable.
    for (int i = 0; i < kLutEntries; ++i) {
        const auto address = static_cast<uint8_t>(kLutFirst + i);
        // The two look-up tables are the ones after the settings table (2 and 3 for table 1, 4 and
        // 5 for table 3); e.g. entry 10 holds 40 and 220.
        memory_.SetTable(settingsTable_ + 1, address, static_cast<uint8_t>(20 + 2 * i));
        memory_.SetTable(settingsTable_ + 2, address, static_cast<uint8_t>(250 - 3 * i));
    }
}

void QvChip::SetPresent(bool present) { present_ = present; }

void QvChip::SetFrozen(bool frozen) {
    // Freezing keeps what the host last saw instead of falling back to stale stored bytes.
    if (frozen && !frozen_) Snapshot(Clock::now());
    frozen_ = frozen;
}

void QvChip::SetTemperature(double celsius) { conditions_.SetTemperature(celsius); }

void QvChip::SetSupply(double volts) { conditions_.SetSupply(volts); }

void QvChip::SetReadCorruption(uint8_t address, uint8_t mask) {
    if (mask == 0) {
        corruption_.erase(address);
    } else {
        corruption_[address] = mask;
    }
}

void QvChip::SetReadSequence(uint8_t address, std::vector<uint8_t> values) {
    // Replaces any sequence still pending for this address; Deliver takes the values from the
    // front.
    sequences_[address] = std::deque<uint8_t>(values.begin(), values.end());
}

void QvChip::SetWriteProtected(int table, uint8_t address, bool isProtected) {
    memory_.SetProtected(table, address, isProtected);
}

uint8_t QvChip::PeekLower(uint8_t address) const { return ViewLower(address, Clock::now()); }

void QvChip::PokeLower(uint8_t address, uint8_t value) { memory_.SetLower(address, value); }

uint8_t QvChip::PeekTable(int table, uint8_t address) const {
    return ViewTable(table, address, Clock::now());
}

void QvChip::PokeTable(int table, uint8_t address, uint8_t value) {
    memory_.SetTable(table, address, value);
}

bool QvChip::Present() const { return present_; }

// The address is read from byte 8Ch at each Select, so writing a new value over the bus moves the
// chip for later transactions.
uint8_t QvChip::DeviceAddress() const { return memory_.Table(settingsTable_, kDeviceAddress); }

uint8_t QvChip::Deliver(uint8_t address) {
    // A queued value bypasses both the live view and the XOR corruption.
    if (auto sequence = sequences_.find(address);
        sequence != sequences_.end() && !sequence->second.empty()) {
        const uint8_t next = sequence->second.front();
        sequence->second.pop_front();
        return next;
    }
    const auto now = Clock::now();
    // Addresses 80h and above read the table that 7Fh selects at this moment; live values apply
    // only when that table is the settings table.
    const uint8_t value =
        address < 0x80 ? ViewLower(address, now) : ViewTable(memory_.SelectedTable(), address, now);
    auto corrupt = corruption_.find(address);
    // Corruption is keyed by the bus address alone, whatever table is selected.
    return corrupt == corruption_.end() ? value : value ^ corrupt->second;
}

void QvChip::Accept(uint8_t address, uint8_t value) {
    // Still acknowledged, because Write has already returned true by the time Accept runs.
    if (address >= kConverterFirst && address <= kConverterLast) return;  // results, not settings
    if (address == kLogicStates) {
        // Bit 7 is read-only: the stored bit is kept and the written one is dropped; e.g. writing
        // FFh while the stored bit 7 is clear stores 7Fh.
        value = (value & ~kHizStatus) | (memory_.Lower(kLogicStates) & kHizStatus);
    }
    // Any value written here restarts the count of completed conversions.
    if (address == kConversionUpdate) conditions_.RestartConversions(Clock::now());
    // Switching the look-up off keeps the positions (and the index) where it left them.
    if (address == kMode && memory_.SelectedTable() == settingsTable_) HoldSettings(Clock::now());
    if (AcceptTestMode(address, value)) return;
    memory_.Store(address, value);
}

bool QvChip::AcceptTestMode(uint8_t address, uint8_t value) {
    // Only C8h..CFh of table 0Fh come through here; the unlock bytes and CCh are stored freely,
    // while CDh..CFh are guarded.
    if (memory_.SelectedTable() != kTestModeTable || address < kUnlockFirst ||
        address > kTestRegisterLast)
        return false;
    // A locked chip acknowledges the registers but keeps them as they are.
    if (address >= kTestRegisterFirst && !testModeUnlocked_) return true;
    memory_.Store(address, value);
    bool unlocked = true;
    for (int i = 0; i < 4; ++i)
        unlocked = unlocked && memory_.Table(kTestModeTable, uint8_t(kUnlockFirst + i)) ==
                                   kTestModeUnlockCode[i];
    testModeUnlocked_ = unlocked;
    return true;
}

void QvChip::Snapshot(Clock::time_point now) {
    // Covers 60h..6Fh, so the logic-state and conversion-update bytes are kept along with the
    // converter words.
    for (int address = kConverterFirst; address <= kConversionUpdate; ++address) {
        const auto a = static_cast<uint8_t>(address);
        memory_.SetLower(a, ViewLower(a, now));
    }
    HoldSettings(now);
}

void QvChip::HoldSettings(Clock::time_point now) {
    for (uint8_t address : {kTemperatureIndex, kResistor0, kResistor1}) {
        // Each value is read through ViewTable, so a live value is stored and a value written by
        // hand is written back unchanged.
        memory_.SetTable(settingsTable_, address, ViewTable(settingsTable_, address, now));
    }
}

uint8_t QvChip::ViewLower(uint8_t address, Clock::time_point now) const {
    // When frozen, or for addresses without a live value, the byte is the stored one.
    return LiveLower(address, now).value_or(memory_.Lower(address));
}

uint8_t QvChip::ViewTable(int table, uint8_t address, Clock::time_point now) const {
    if (table == settingsTable_) {
        if (auto live = LiveSettings(address, now)) return *live;
    }
    return memory_.Table(table, address);
}

std::optional<uint8_t> QvChip::LiveLower(uint8_t address, Clock::time_point now) const {
    if (frozen_) return std::nullopt;
    if (address >= kConverterFirst && address <= kConverterLast) {
        const int offset = address - kConverterFirst;
        const uint16_t word = ConverterWord(offset / 2, now);
        // Example: address 63h is offset 3, the low byte of word 1 (the supply).
        return static_cast<uint8_t>(offset % 2 == 0 ? word >> 8 : word & 0xFF);
    }
    if (address == kLogicStates) {
        // The outputs settle to whatever the control bit asks for.
        const uint8_t stored = memory_.Lower(kLogicStates) & ~kHizStatus;
        // Bit 7 mirrors bit 6: a stored 40h reads C0h and a stored 80h reads 00h.
        return stored | ((stored & kHizControl) ? kHizStatus : 0);
    }
    if (address == kConversionUpdate) {
        // Bits the host wrote stay set, and every conversion completed since the restart adds its
        // bit.
        return memory_.Lower(kConversionUpdate) | conditions_.CompletedConversions(now);
    }
    return std::nullopt;
}

// With AEN the index follows the temperature, else it stays as written; with TEN the positions
// are the look-up entries at the index, else they stay as written by hand.
std::optional<uint8_t> QvChip::LiveSettings(uint8_t address, Clock::time_point now) const {
    if (frozen_) return std::nullopt;
    const uint8_t mode = memory_.Table(settingsTable_, kMode);
    // Without AEN the written index is capped at 71, so the entry address stays inside the
    // 72-entry tables.
    const uint8_t index =
        (mode & kModeAen)
            ? TemperatureIndex(now)
            : std::min<uint8_t>(memory_.Table(settingsTable_, kTemperatureIndex), kLutEntries - 1);
    const auto entry = static_cast<uint8_t>(kLutFirst + index);
    switch (address) {
        case kTemperatureIndex:
            return (mode & kModeAen) ? std::optional<uint8_t>(index) : std::nullopt;
        case kResistor0:
            return (mode & kModeTen) ? std::optional(memory_.Table(settingsTable_ + 1, entry))
                                     : std::nullopt;
        case kResistor1:
            return (mode & kModeTen) ? std::optional(memory_.Table(settingsTable_ + 2, entry))
                                     : std::nullopt;
        default:
            return std::nullopt;
    }
}

uint16_t QvChip::ConverterWord(int index, Clock::time_point now) const {
    if (index == 0) return TemperatureWord(conditions_.Temperature(now));
    // Supply in 100 µV steps, monitors in 38.1475 µV steps; ignoring the wander, a 0.5 V monitor
    // gives 13107 = 3333h, which becomes 3330h with its low three bits cleared.
    if (index == 1) return Quantize(conditions_.Supply(now) / 100e-6, 0x7);
    return Quantize(conditions_.Monitor(index - 2, now) / 38.1475e-6, 0x7);
}

uint8_t QvChip::TemperatureIndex(Clock::time_point now) const {
    // Example: 25 °C gives floor(65 / 2) = 32, which selects entry A0h; below -40 °C the index
    // clamps to 0, and at 102 °C or above to 71.
    const double index = std::floor((conditions_.Temperature(now) + 40.0) / 2.0);
    return static_cast<uint8_t>(std::clamp(index, 0.0, double(kLutEntries - 1)));
}

}  // namespace sim
