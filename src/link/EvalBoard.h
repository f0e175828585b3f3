// The evaluation board: its one-byte command protocol over the serial port, the search for it
// on COM1 to COM9 at start-up, and the presence test that every page action asks first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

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
    // Searches the mapped ports for the board as the program does at start-up; the object is
    // usable either way.
    explicit EvalBoard(const PortMap& ports);

    // For ports the caller knows (a tool given a device, or QV7X_PORTS): each port is asked for
    // the board's identification at once, right after the open; only a port that does not answer
    // goes through the start-up's pause, DTR pulse and wait for the announcement. Closing such a
    // board leaves DTR up, so the next caller finds the board as it was left, without a reset.
    struct CheckFirst {};
    EvalBoard(const PortMap& ports, CheckFirst);

    // The board on one device, checked first; `cause` tells why the device could not be opened
    // (kNone when it opened, whether or not a board answered: see Present()).
    // The same over a port the caller made (a port in memory).
    EvalBoard(const PortMap& ports, CheckFirst, std::unique_ptr<LinePort> port);

    static std::unique_ptr<EvalBoard> OpenKnownPort(const std::string& devicePath,
                                                    PortCause& cause);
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

    // Told of every command from now on, after those added before it, until removed. An
    // observer must outlive its use; adding one twice tells it twice.
    void AddObserver(BoardObserver* observer) { observers_.push_back(observer); }
    void RemoveObserver(BoardObserver* observer) { std::erase(observers_, observer); }

    bool PortOpen() const { return portOpen_; }
    bool Present() const { return present_; }
    // The port hung up during the run (the adapter was pulled out) and was closed then; every
    // command fails at once from then on. A board plugged in again is found only by a restart.
    bool PortVanished() const { return port_->Vanished(); }
    const std::string& IdentificationText() const { return identification_; }
    // The COM name of the port the board was found on, empty when none.
    const std::string& PortName() const { return port_->Name(); }
    // Why COM(index+1) could not be opened by the search; kNone when it opened or was not tried.
    PortCause OpenCause(int index) const { return openCauses_[index]; }
    // One line "COMn (device): cause" for each mapped port that exists but could not be opened
    // by the search (a missing device is no problem: most machines lack most of COM1 to COM9).
    // With `missingToo`, a port named that does not exist is told as well ("no such device"):
    // the window's reason for running in emulation.
    std::string PortProblems(bool missingToo = false) const;

    static constexpr uint8_t kAckRead = 0x01;
    static constexpr uint8_t kNoAckRead = 0x00;

  private:
    bool TryPort(int index);
    bool AwaitAnnouncement();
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
    bool checkFirst_ = false;
    std::array<PortCause, PortMap::kPorts> openCauses_{};
    std::unique_ptr<LinePort> port_;
    LateAnswers late_;
    bool portOpen_ = false;
    bool present_ = false;
    std::string identification_;
    std::vector<BoardObserver*> observers_;
};
