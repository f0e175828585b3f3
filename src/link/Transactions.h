// Complete 2-wire transfers built from the board's single bus steps. Every step is always sent,
// whatever happened before it, and the STOP is always last, so the bus is released in every case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "EvalBoard.h"

struct TransferResult {
    bool ok = true;              // every step succeeded
    std::vector<bool> steps;     // each step's own flag, in the order sent
    std::vector<uint8_t> bytes;  // for reads: the bytes delivered, even when a step failed

    void Add(bool stepOk) {
        steps.push_back(stepOk);
        ok = ok && stepOk;
    }
};

// Combines the outcome of several transfers that make up one action.
inline bool AllOk(std::initializer_list<const TransferResult*> results) {
    for (const auto* r : results)
        if (!r->ok) return false;
    return true;
}

TransferResult ReadByteAt(EvalBoard& board, uint8_t device, uint8_t address);
TransferResult ReadBlockAt(EvalBoard& board, uint8_t device, uint8_t address, size_t count);
TransferResult WriteByteAt(EvalBoard& board, uint8_t device, uint8_t address, uint8_t data);
TransferResult WriteBlockAt(EvalBoard& board, uint8_t device, uint8_t address,
                            const std::vector<uint8_t>& data);
// START, the candidate address byte, STOP: true when the candidate acknowledged.
bool ProbeAddress(EvalBoard& board, uint8_t candidate);

constexpr uint8_t WriteAddressOf(uint8_t device) { return device & 0xFE; }
constexpr uint8_t ReadAddressOf(uint8_t device) { return device | 0x01; }
