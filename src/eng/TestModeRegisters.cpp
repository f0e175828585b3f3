#include "TestModeRegisters.h"

#include <vector>

#include "Conversions.h"
#include "EngHost.h"
#include "EvalBoard.h"
#include "MemoryMap.h"
#include "QVPropertyPage.h"
#include "Transactions.h"

namespace {

constexpr uint8_t kUnlockFirst = 0xC8;
constexpr uint8_t kRegistersFirst = 0xCD;  // CDh, CEh, CFh
constexpr const char* kUnlockPieces[] = {"51", "56", "37", "58"};

// Register index (0: CDh) and bit of each TMB check box.
struct BitPlace {
    int reg;
    int bit;
};
BitPlace PlaceOf(int tmb) {
    if (tmb < 8) return {2, tmb};       // TMB0-7: CFh
    if (tmb < 16) return {1, tmb - 8};  // TMB8-15: CEh
    return {0, tmb - 16};               // TMB16-18: CDh bits 0-2
}

// Each box in turn: a text that is no byte is named in a message and taken as 00h; every box
// shows the byte used afterwards.
template <size_t N>
std::vector<uint8_t> Convert(const EngHost& host, std::array<QString, N>& boxes, uint8_t first) {
    std::vector<uint8_t> bytes(N);
    for (size_t i = 0; i < N; ++i) {
        if (ParseHex(boxes[i], bytes[i]) != kHexOk)
            host.Message(QString("Invalid data in byte %1h.").arg(HexPair(uint8_t(first + i))));
        boxes[i] = HexPair(bytes[i]);
    }
    return bytes;
}

void ShowRegisters(TestModeFields& fields, const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < fields.registers.size(); ++i) fields.registers[i] = HexPair(bytes[i]);
}

void SetBitsFrom(TestModeFields& fields, const std::vector<uint8_t>& bytes) {
    for (int tmb = 0; tmb < TestModeFields::kBits; ++tmb) {
        BitPlace place = PlaceOf(tmb);
        fields.bits[tmb] = (bytes[place.reg] >> place.bit) & 1;
    }
}

void WriteRegisters(const EngHost& host, const std::vector<uint8_t>& bytes) {
    if (host.board.BoardPresent()) WriteBlockAt(host.board, host.device, kRegistersFirst, bytes);
}

}  // namespace

std::array<QString, 4> DefaultUnlockCode() {
    std::array<QString, 4> code;
    for (size_t i = 0; i < code.size(); ++i) code[i] = kUnlockPieces[i];
    return code;
}

void UnlockAndRead(const EngHost& host, TestModeFields& fields) {
    std::vector<uint8_t> unlock = Convert(host, fields.unlock, kUnlockFirst);
    // Without a board nothing is read, so the register boxes and check boxes stay as they were.
    if (!host.board.BoardPresent()) return;
    // Without the test-mode table selected, the code would land in another table's C8h to CBh.
    bool ok = WriteByteAt(host.board, host.device, Reg::kTableSelect, Table::kTestMode).ok;
    ok = ok && WriteBlockAt(host.board, host.device, kUnlockFirst, unlock).ok;
    TransferResult read;
    ok = ok && (read = ReadBlockAt(host.board, host.device, kRegistersFirst, 3)).ok;
    if (!ok) {
        // Neither the bytes of a failed read nor what the boxes showed before are the chip's
        // registers, and WrTMRegs would write them: the register boxes are emptied.
        for (QString& box : fields.registers) box.clear();
        host.Message("Communication Error.");
        return;
    }
    ShowRegisters(fields, read.bytes);
    SetBitsFrom(fields, read.bytes);
}

void WriteTestModeRegisters(const EngHost& host, TestModeFields& fields) {
    std::vector<uint8_t> bytes = Convert(host, fields.registers, kRegistersFirst);
    WriteRegisters(host, bytes);
    SetBitsFrom(fields, bytes);
}

void WriteTestModeBits(const EngHost& host, TestModeFields& fields) {
    std::vector<uint8_t> bytes(3, 0);
    for (int tmb = 0; tmb < TestModeFields::kBits; ++tmb) {
        BitPlace place = PlaceOf(tmb);
        if (fields.bits[tmb]) bytes[place.reg] |= uint8_t(1 << place.bit);
    }
    WriteRegisters(host, bytes);
    ShowRegisters(fields, bytes);
}
