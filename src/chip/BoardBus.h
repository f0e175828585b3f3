// ChipBus on the evaluation board's link: every access is one of the link's 2-wire transactions
// at the given device address.
#pragma once

#include <functional>

#include "ChipBus.h"

class EvalBoard;

class BoardBus : public ChipBus {
  public:
    // `pause` waits the given milliseconds (the program's pause goes through its user services).
    BoardBus(EvalBoard& board, uint8_t device, std::function<void(int)> pause);

    bool Present() override;
    bool Read(uint8_t address, size_t count, std::vector<uint8_t>& bytes) override;
    bool Write(uint8_t address, const std::vector<uint8_t>& data) override;
    void Pause(int milliseconds) override;

  private:
    EvalBoard& board_;
    uint8_t device_;
    std::function<void(int)> pause_;
};
