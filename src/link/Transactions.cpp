/*
 * Builds whole 2-wire reads and writes from the board's single bus steps, adding each step's flag
 * to a TransferResult. A read sends START, the write address, the register address, a repeated
 * START, the read address, one read per byte and then STOP. A write sends START, the two address
 * bytes, the data bytes and STOP.
 */
#include "Transactions.h"

namespace {

// This is the phase shared by reads and writes: START, then the device's write address, then the
// register address.
void AddressPhase(EvalBoard& board, TransferResult& r, uint8_t device, uint8_t address) {
    r.Add(board.BoardStart());
    r.Add(board.BoardWriteByte(WriteAddressOf(device)));
    r.Add(board.BoardWriteByte(address));
}

}  // namespace

TransferResult ReadBlockAt(EvalBoard& board, uint8_t device, uint8_t address, size_t count) {
    TransferResult r;
    AddressPhase(board, r, device, address);
    r.Add(board.BoardStart());  // repeated START: no STOP between the two phases
    r.Add(board.BoardWriteByte(ReadAddressOf(device)));
    r.bytes.resize(count);
    for (size_t i = 0; i < count; ++i) {
        // Every byte except the last is acknowledged so the device keeps sending; the last is not
        // acknowledged, which ends the read. For example, with a count of 3, bytes 0 and 1 use
        // kAckRead and byte 2 uses kNoAckRead. With a count of 0, STOP follows the read address
        // directly.
        bool last = i + 1 == count;
        r.Add(board.BoardReadByte(last ? EvalBoard::kNoAckRead : EvalBoard::kAckRead, r.bytes[i]));
    }
    r.Add(board.BoardStop());
    return r;
}

TransferResult ReadByteAt(EvalBoard& board, uint8_t device, uint8_t address) {
    return ReadBlockAt(board, device, address, 1);
}

TransferResult WriteBlockAt(EvalBoard& board, uint8_t device, uint8_t address,
                            const std::vector<uint8_t>& data) {
    TransferResult r;
    AddressPhase(board, r, device, address);
    for (uint8_t d : data) r.Add(board.BoardWriteByte(d));
    r.Add(board.BoardStop());
    return r;
}

TransferResult WriteByteAt(EvalBoard& board, uint8_t device, uint8_t address, uint8_t data) {
    return WriteBlockAt(board, device, address, {data});
}

bool ProbeAddress(EvalBoard& board, uint8_t candidate) {
    // The START and STOP flags are ignored; only the address byte's acknowledge decides the
    // result.
    board.BoardStart();
    bool acknowledged = board.BoardWriteByte(candidate);
    board.BoardStop();
    return acknowledged;
}
