#include "ManualResistors.h"

#include "EvalBoard.h"
#include "MemoryMap.h"
#include "Transactions.h"

namespace {

uint8_t WithBit(uint8_t byte, uint8_t mask, const std::optional<bool>& set) {
    if (!set) return byte;
    return *set ? byte | mask : byte & ~mask;
}

}  // namespace

ManualResistors::ManualResistors(EvalBoard& board, std::function<void(int)> pause)
    : board_(board), pause_(std::move(pause)) {}

uint8_t ManualResistors::PositionAddress(int resistor) {
    return resistor == 0 ? Reg::kResistor0 : Reg::kResistor1;
}

std::optional<uint8_t> ManualResistors::Read(uint8_t device, uint8_t address, bool& ok) {
    TransferResult r = ReadByteAt(board_, device, address);
    ok = ok && r.ok;
    return r.ok ? std::optional<uint8_t>(r.bytes[0]) : std::nullopt;
}

void ManualResistors::Write(uint8_t device, uint8_t address, uint8_t value, bool& ok) {
    ok = WriteByteAt(board_, device, address, value).ok && ok;
}

std::optional<uint8_t> ManualResistors::ModeToModify(uint8_t device, bool& ok) {
    if (savedMode_) return savedMode_;
    return Read(device, Reg::kMode, ok);
}

// A mode byte that could not be read is never written back with TEN cleared, so the look-up then
// stays as the chip had it. Without the settings table selected, 80h is a byte of whatever table
// is, and is left alone.
ManualResistors::Entry ManualResistors::Enter(uint8_t device, int variant) {
    savedMode_.reset();
    savedTableSelect_.reset();
    settingsSelected_ = false;
    Entry e;
    e.present = board_.BoardPresent();
    if (!e.present) return e;
    e.logic = Read(device, Reg::kLogicStates, e.ok);
    savedTableSelect_ = Read(device, Reg::kTableSelect, e.ok);
    settingsSelected_ = true;
    Write(device, Reg::kTableSelect, static_cast<uint8_t>(SettingsTableFor(variant)),
          settingsSelected_);
    e.ok = e.ok && settingsSelected_;
    if (settingsSelected_) savedMode_ = Read(device, Reg::kMode, e.ok);
    if (savedMode_) {
        Write(device, Reg::kMode, *savedMode_ & ~Bit::TEN, e.ok);
        if (pause_) pause_(kEepromWriteMs);
    }
    e.mode = savedMode_;
    TransferResult positions = ReadBlockAt(board_, device, Reg::kResistor0, kCount);
    e.ok = e.ok && positions.ok;
    if (positions.ok)
        e.positions = std::array<uint8_t, kCount>{positions.bytes[0], positions.bytes[1]};
    return e;
}

// The saved mode byte is not written back itself: TEN and AEN end up set.
void ManualResistors::Leave(uint8_t device) {
    bool ok = true;
    if (board_.BoardPresent() && settingsSelected_)
        if (auto mode = ModeToModify(device, ok))
            Write(device, Reg::kMode, *mode | Bit::TEN | Bit::AEN, ok);
    if (board_.BoardPresent() && savedTableSelect_)
        Write(device, Reg::kTableSelect, *savedTableSelect_, ok);
}

std::optional<uint8_t> ManualResistors::ReadPosition(uint8_t device, int resistor, bool& ok) {
    return Read(device, PositionAddress(resistor), ok);
}

bool ManualResistors::WritePosition(uint8_t device, int resistor, uint8_t position) {
    bool ok = true;
    Write(device, PositionAddress(resistor), position, ok);
    return ok;
}

ManualResistors::Bits ManualResistors::ReadBits(uint8_t device, bool& ok) {
    Bits b;
    b.logic = Read(device, Reg::kLogicStates, ok);
    b.mode = Read(device, Reg::kMode, ok);
    if (b.mode) savedMode_ = b.mode;
    return b;
}

std::optional<uint8_t> ManualResistors::WriteBits(uint8_t device, const BitChoice& bits, bool& ok) {
    if (auto logic = Read(device, Reg::kLogicStates, ok)) {
        uint8_t v = WithBit(*logic, Bit::HIZSTA, bits.hizsta);
        Write(device, Reg::kLogicStates, WithBit(v, Bit::HIZCO, bits.hizco), ok);
    }
    // Without the settings table that entering selected, 80h is not the mode byte: TEN and AEN
    // cannot be written, which is a failure to tell.
    if (!settingsSelected_) {
        ok = false;
    } else if (auto mode = ModeToModify(device, ok)) {
        uint8_t v = WithBit(*mode, Bit::TEN, bits.ten);
        Write(device, Reg::kMode, WithBit(v, Bit::AEN, bits.aen), ok);
    }
    return Read(device, Reg::kLogicStates, ok);
}
