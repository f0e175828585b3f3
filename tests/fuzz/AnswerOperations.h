// What the answer fuzzer does on the link for each operation byte of its input; the seed maker
// runs the same against the simulated board to record its answers.
#pragma once

#include <cstdint>
#include <vector>

#include "EvalBoard.h"
#include "Transactions.h"

struct OperationResult {
    bool readOk = false;
    std::vector<uint8_t> read;  // the bytes a read reported
};

// Presence, ReadByteAt, ReadBlockAt (1 to 18 bytes), WriteBlockAt (1 to 8 bytes) or the
// identification, at an address and with a length the byte chooses.
inline OperationResult RunOperation(EvalBoard& board, uint8_t op) {
    const uint8_t address = static_cast<uint8_t>(op * 37);
    OperationResult result;
    switch (op % 5) {
        case 0:
            board.BoardPresent();
            break;
        case 1: {
            TransferResult r = ReadByteAt(board, 0xA2, address);
            result = {r.ok, r.bytes};
            break;
        }
        case 2: {
            TransferResult r = ReadBlockAt(board, 0xA2, address, 1 + (op >> 3) % 18);
            result = {r.ok, r.bytes};
            break;
        }
        case 3:
            WriteBlockAt(board, 0xA2, address, std::vector<uint8_t>(1 + (op >> 5), op));
            break;
        case 4:
            board.BoardIdentify();
            break;
    }
    return result;
}
