// Manual control of the chip's two resistors: entering switches the temperature look-up off (TEN
// cleared, with the settings table selected), leaving switches it on again (TEN and AEN set) and
// puts back the table the chip had selected. Reads and writes of the positions and of the TEN,
// AEN, HIZSTA and HIZCO bits follow the same rules. Plain C++, no Qt: the Manual Resistor Control
// page and the Python module both drive the chip through it.
//
// A byte that should have come from a failed read is never written back as if it were valid:
// the mode byte and the table select are only written from reads that succeeded.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class EvalBoard;

class ManualResistors {
  public:
    static constexpr int kCount = 2;
    static constexpr int kMaxPosition = 255;
    static constexpr int kEepromWriteMs = 20;

    // `pause` waits the given milliseconds (the page's goes through its user services).
    ManualResistors(EvalBoard& board, std::function<void(int)> pause);

    // What entering learnt. Each byte is empty when its read failed (or was not made).
    struct Entry {
        bool present = false;          // BoardPresent answered; nothing else was sent otherwise
        bool ok = true;                // every step succeeded
        std::optional<uint8_t> logic;  // 6Eh
        std::optional<uint8_t> mode;   // the saved mode byte
        std::optional<std::array<uint8_t, kCount>> positions;
    };
    // Saves 7Fh, selects the model's settings table, saves the mode byte, writes it back with TEN
    // cleared, waits for the EEPROM and reads both positions.
    Entry Enter(uint8_t device, int variant);
    // Sets TEN and AEN in the mode byte (whatever they were on entry) and puts 7Fh back, each only
    // when the board answers and the byte it starts from was read.
    void Leave(uint8_t device);

    // One position; empty (and `ok` false) when the read failed.
    std::optional<uint8_t> ReadPosition(uint8_t device, int resistor, bool& ok);
    bool WritePosition(uint8_t device, int resistor, uint8_t position);

    struct Bits {
        std::optional<uint8_t> logic;  // 6Eh
        std::optional<uint8_t> mode;   // 80h
    };
    // Reads 6Eh and the mode byte; a mode byte read becomes the saved one.
    Bits ReadBits(uint8_t device, bool& ok);

    // The bits to write; an empty one stays as the chip has it.
    struct BitChoice {
        std::optional<bool> ten, aen, hizsta, hizco;
    };
    // Changes only these bits of 6Eh (read first) and of the saved mode byte (or the chip's
    // current one when none was saved), then reads 6Eh again and returns it (empty when that read
    // failed). A byte whose read failed is not written at all, nor the mode byte when entering
    // did not select the settings table (`ok` is then false).
    std::optional<uint8_t> WriteBits(uint8_t device, const BitChoice& bits, bool& ok);

    static uint8_t PositionAddress(int resistor);
    static bool Bit(uint8_t byte, uint8_t mask) { return (byte & mask) != 0; }

  private:
    std::optional<uint8_t> Read(uint8_t device, uint8_t address, bool& ok);
    void Write(uint8_t device, uint8_t address, uint8_t value, bool& ok);
    // The mode byte whose other bits a write of TEN and AEN keeps.
    std::optional<uint8_t> ModeToModify(uint8_t device, bool& ok);

    EvalBoard& board_;
    std::function<void(int)> pause_;
    std::optional<uint8_t> savedMode_;
    std::optional<uint8_t> savedTableSelect_;
    // Whether entering selected the settings table; 80h of any other table is not the mode byte.
    bool settingsSelected_ = false;
};
