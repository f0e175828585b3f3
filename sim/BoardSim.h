// The simulated evaluation board with a QV7x chip (and optionally an auxiliary EEPROM at A0h)
// behind it, speaking the board's serial protocol on the master side of a pseudo-terminal.
// The program under test opens PortPath() exactly like a real serial device.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AnswerFaults.h"

namespace sim {

// One request the board took from the line and the answer it sent (empty when it sent none).
struct Exchange {
    std::vector<uint8_t> request;
    std::vector<uint8_t> answer;
    // When the answer was due to leave; the board sends it then to within microseconds.
    std::chrono::steady_clock::time_point due{};
};

struct BoardConfig {
    // Sent once, when the program pulses DTR during its discovery: the purge that follows the
    // open's purge after a pause with no request between them. Empty: no announcement.
    std::string announcement;
    // The four bytes before the closing C3 of the identification answer.
    std::array<uint8_t, 4> identity{0x12, 0x34, 0x01, 0x05};
    bool answersIdentify = true;
    // Delay each answer by the time its request and answer bytes take on a 57600-baud line
    // (10 bits a byte), counted from the moment the program began to send the request.
    bool wireTiming = false;
    // Extra delay of every answer, like a USB adapter that holds bytes back.
    std::chrono::microseconds adapterLatency{0};
    bool auxDevice = false;  // a 256-byte EEPROM answering at A0h
    int settingsTable = 1;   // 3 for a QV7B chip
    bool frozen = true;      // converter words stay where they are put (tests); false: they drift
};

class BoardSim {
  public:
    explicit BoardSim(BoardConfig config = {});
    ~BoardSim();  // stops the board thread and closes the pseudo-terminal
    BoardSim(const BoardSim&) = delete;
    BoardSim& operator=(const BoardSim&) = delete;

    // Creates the pseudo-terminal and starts answering. False (with a reason) on failure.
    bool Start(std::string* error = nullptr);
    void Stop();
    std::string PortPath() const;  // the slave device, e.g. /dev/pts/7

    // --- What crossed the line (thread-safe) ---
    std::vector<Exchange> Traffic() const;
    // How many requests Traffic() would hold, without copying them.
    size_t RequestCount() const;
    // The requests only, as "A0 00, A1 A2, A1 6F" (upper-case hex, blanks within a request,
    // ", " between requests).
    std::string RequestsText() const;
    void ClearTraffic();
    // Waits until at least n requests were recorded since the last ClearTraffic.
    bool WaitForRequests(size_t n, std::chrono::milliseconds limit) const;
    // Waits until the board has written an answer it was holding back (late or delayed).
    bool WaitForIdle(std::chrono::milliseconds limit) const;
    int PurgesSeen() const;
    // Level last set on a control line by the F1/F2/F6/F9/FA commands; nullopt if never set.
    std::optional<uint8_t> LineLevel(uint8_t line) const;

    // --- Fault switches (thread-safe, may change at any time) ---
    void SetSilent(bool silent);  // the board answers nothing at all
    void SetStatusAnswer(std::optional<std::vector<uint8_t>> answer);  // replaces "00 00 D2"
    // The `nth` presence answer from now (1: the next) carries `status` in place of its first
    // byte, once: a board that is not ready (above 09h) just at a chosen request.
    void SetStatusByteAt(int nth, uint8_t status);
    void SetIdentifyAnswer(std::optional<std::vector<uint8_t>> answer);  // replaces the C3 answer
    void SetChipPresent(bool present);  // absent: the chip acknowledges nothing
    void SetAuxPresent(bool present);
    // The next `count` answers are not sent, after `after` answers that are (a drop at a chosen
    // step of a transaction).
    void DropAnswers(int count, int after = 0);
    // The same for the other ways an answer can go wrong (`late`: how much later a late one is).
    void SpoilAnswers(Spoil how, int count, int after = 0, std::chrono::milliseconds late = {});
    void SetGarbage(bool garbage);                    // answers of the right length, wrong bytes
    void SetLateBy(std::chrono::milliseconds delay);  // every answer sent this much later
    // The board's end of the line closes, as when a USB adapter is pulled out: the program's
    // port hangs up and nothing more is answered. 0: at once; n: the next n requests are
    // answered and the line dies as the one after them arrives (a hang-up in the middle of a
    // transaction).
    void HangUpAfter(int answers);
    bool HungUp() const;
    // Reads of `address` (as seen on the bus, in the table selected at the time) deliver the
    // stored byte XOR `mask`; mask 0 removes the fault.
    void SetReadCorruption(uint8_t address, uint8_t mask);
    // The next reads of `address` (as seen on the bus) deliver these bytes in turn, then the
    // stored byte again: a byte the chip changes between reads, as the conversion flags do.
    void SetReadSequence(uint8_t address, std::vector<uint8_t> values);
    // Writes to this byte of table `table` are acknowledged but not stored (a protected byte).
    void SetWriteProtected(int table, uint8_t address, bool isProtected);
    // After each write to its EEPROM the chip acknowledges nothing for `time`, as a real one
    // does while it writes; zero (the default) makes it ready at once.
    void SetChipWriteCycle(std::chrono::milliseconds time);

    // --- The chip's memory (thread-safe) ---
    uint8_t PeekLower(uint8_t address) const;  // 00h..7Fh
    void PokeLower(uint8_t address, uint8_t value);
    uint8_t PeekTable(int table, uint8_t address) const;  // address 80h..FFh
    void PokeTable(int table, uint8_t address, uint8_t value);
    uint8_t PeekAux(uint8_t address) const;
    void PokeAux(uint8_t address, uint8_t value);
    // Simulated conditions behind the converter words (used while not frozen).
    void SetTemperature(double celsius);
    void SetSupply(double volts);
    void SetFrozen(bool frozen);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sim
