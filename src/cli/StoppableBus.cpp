/*
 * Forwards every call to a BoardBus on the given board and device, checking the process-wide stop
 * flag from StopSignals before each read, write and pause.
 */
#include "StoppableBus.h"

#include <chrono>
#include <thread>

#include "MemoryMap.h"
#include "StopSignals.h"

StoppableBus::StoppableBus(EvalBoard& board, uint8_t device) : inner_(board, device, nullptr) {}

bool StoppableBus::Read(uint8_t address, size_t count, std::vector<uint8_t>& bytes) {
    if (StopRequested()) {
        // Zero-filled to the asked length, so a caller that ignores the false result still finds
        // count bytes to index.
        bytes.assign(count, 0);
        return false;
    }
    return inner_.Read(address, count, bytes);
}

bool StoppableBus::Write(uint8_t address, const std::vector<uint8_t>& data) {
    if (StopRequested() && !(address == Reg::kTableSelect && data.size() == 1)) return false;
    return inner_.Write(address, data);
}

void StoppableBus::Pause(int milliseconds) {
    if (!StopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
