// The chip as the file tools see it: the presence test, reads and writes at the device the tools
// address, and the pause after a write to the chip's EEPROM. The program and the command-line tool
// put it on the board's link (BoardBus); the fuzzer and unit tests put it on a recorder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

class ChipBus {
  public:
    virtual ~ChipBus() = default;

    // BoardPresent: false when there is no board, or it does not answer as it should.
    virtual bool Present() = 0;
    // `count` bytes from `address` on (one byte: ReadByteAt, more: ReadBlockAt). `bytes` is
    // resized to `count` and filled whatever happened; only a true result makes them valid.
    virtual bool Read(uint8_t address, size_t count, std::vector<uint8_t>& bytes) = 0;
    // One byte: WriteByteAt, more: WriteBlockAt. True when every step succeeded.
    virtual bool Write(uint8_t address, const std::vector<uint8_t>& data) = 0;
    // The EEPROM's write time after a write in a series.
    virtual void Pause(int milliseconds) = 0;

    bool ReadByte(uint8_t address, uint8_t& byte) {
        std::vector<uint8_t> bytes;
        bool ok = Read(address, 1, bytes);
        byte = bytes.empty() ? 0 : bytes[0];
        return ok;
    }
    bool WriteByte(uint8_t address, uint8_t data) { return Write(address, {data}); }

    // Bytes from `address` on, in pieces that end at the next multiple of eight so that no block
    // leaves its EEPROM group, with the write time between pieces. Stops at the first piece that
    // fails.
    bool WriteInGroups(uint8_t address, const std::vector<uint8_t>& bytes);

    static constexpr int kEepromGroup = 8;
    static constexpr int kEepromWriteMs = 20;
};
