// The board's firmware: turns one request into the bytes it answers, driving the 2-wire bus
// and the control lines on the way.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "TwoWireBus.h"

namespace sim {

class BoardProtocol {
  public:
    BoardProtocol(TwoWireBus& bus, std::array<uint8_t, 4> identity, bool answersIdentify);

    // Empty when the board answers nothing.
    std::vector<uint8_t> Answer(const std::vector<uint8_t>& request);
    void SetStatusAnswer(std::optional<std::vector<uint8_t>> answer);
    // The `nth` presence answer from now (1: the next) carries `status` as its first byte: a
    // board that is not ready (above 09h) at a chosen step. 0 removes a pending one.
    void SetStatusByteAt(int nth, uint8_t status);
    void SetIdentifyAnswer(std::optional<std::vector<uint8_t>> answer);
    std::optional<uint8_t> LineLevel(uint8_t line) const;

  private:
    std::vector<uint8_t> Identify() const;
    std::vector<uint8_t> Status();
    std::vector<uint8_t> BusCommand(uint8_t command, uint8_t argument);

    TwoWireBus& bus_;
    std::array<uint8_t, 4> identity_;
    bool answersIdentify_;
    std::optional<std::vector<uint8_t>> statusAnswer_;
    int statusRequestsBeforeByte_ = 0;  // counts down to the status answer that carries it
    uint8_t statusByteAt_ = 0;
    std::optional<std::vector<uint8_t>> identifyAnswer_;
    std::map<uint8_t, uint8_t> lineLevels_;
};

}  // namespace sim
