// The evaluation board: its one-byte command protocol over the serial port, the search for it
// on COM1 to COM9 at start-up, and the presence test that every page action asks first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "BoardObserver.h"
#include "CommPort.h"
#include "LateAnswers.h"
#include "PortMap.h"

// Control lines the board drives on request (second request byte: 00 low, 01 high).
namespace BoardLine {
constexpr uint8_t kF1 = 0xF1;
constexpr uint8_t kF2 = 0xF2;
constexpr uint8_t kF6 = 0xF6;
constexpr uint8_t kF9 = 0xF9;
constexpr uint8_t kFA = 0xFA;
}  // namespace BoardLine

class EvalBoard {
  public:
    // Searches the mapped ports for the board; the object is usable either way.
    explicit EvalBoard(const PortMap& ports);
    ~EvalBoard();
    EvalBoard(const EvalBoard&) = delete;
    EvalBoard& operator=(const EvalBoard&) = delete;

    void BoardDiscover();
    void BoardShutdown();

    // True when the board was found at start-up and now reports a status of 00 to 09. Sends
    // nothing when no board was found.
    bool BoardPresent();

    bool BoardIdentify();
    bool BoardStatus(uint8_t& status);
    bool BoardStart();
    bool BoardWriteByte(uint8_t data);               // true: the addressed device acknowledged
    bool BoardReadByte(uint8_t ack, uint8_t& data);  // ack 01: acknowledge, 00: do not
    bool BoardStop();
    bool BoardNineClocks();
    bool BoardSetLine(uint8_t line, uint8_t level);

    // Told of every command from now on; nullptr stops it. The observer must outlive its use.
    void SetObserver(BoardObserver* observer) { observer_ = observer; }

    bool PortOpen() const { return portOpen_; }
    bool Present() const { return present_; }
    // The port hung up during the run (the adapter was pulled out) and was closed then; every
    // command fails at once from then on. A board plugged in again is found only by a restart.
    bool PortVanished() const { return port_.Vanished(); }
    const std::string& IdentificationText() const { return identification_; }
    // The COM name of the port the board was found on, empty when none.
    const std::string& PortName() const { return port_.Name(); }

    static constexpr uint8_t kAckRead = 0x01;
    static constexpr uint8_t kNoAckRead = 0x00;

  private:
    bool TryPort(const std::string& name, const std::string& device);
    // Purge, request, then read the `count` answer bytes, the last of which is `ack` when the
    // command succeeded; true when the whole answer arrived and is beyond doubt this request's.
    // `answer` receives what arrived, even then.
    bool Exchange(std::initializer_list<uint8_t> request, uint8_t* answer, size_t count,
                  uint8_t ack);
    void Report(std::initializer_list<uint8_t> request, const uint8_t* answer, size_t count,
                size_t got, bool ok);
    bool SingleAck(std::initializer_list<uint8_t> request, uint8_t ack);
    size_t LetLineFallQuiet();

    PortMap ports_;
    CommPort port_;
    LateAnswers late_;
    bool portOpen_ = false;
    bool present_ = false;
    std::string identification_;
    BoardObserver* observer_ = nullptr;
};
