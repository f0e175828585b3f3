/*
 * Puts ChipBus on the evaluation board: each read or write becomes the board's single-byte or
 * block transaction at the device address fixed in the constructor, and each pause goes to the
 * callback given there.
 */
#include "BoardBus.h"

#include "EvalBoard.h"
#include "Transactions.h"

BoardBus::BoardBus(EvalBoard& board, uint8_t device, std::function<void(int)> pause)
    : board_(board), device_(device), pause_(std::move(pause)) {}

bool BoardBus::Present() { return board_.BoardPresent(); }

bool BoardBus::Read(uint8_t address, size_t count, std::vector<uint8_t>& bytes) {
    TransferResult r = count == 1 ? ReadByteAt(board_, device_, address)
                                  : ReadBlockAt(board_, device_, address, count);
    // The bytes are handed over even when the transfer failed; only the result says whether they
    // are valid.
    bytes = std::move(r.bytes);
    return r.ok;
}

bool BoardBus::Write(uint8_t address, const std::vector<uint8_t>& data) {
    return (data.size() == 1 ? WriteByteAt(board_, device_, address, data[0])
                             : WriteBlockAt(board_, device_, address, data))
        .ok;
}

void BoardBus::Pause(int milliseconds) {
    // Without a callback the pause does nothing.
    if (pause_) pause_(milliseconds);
}
