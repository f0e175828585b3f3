// The serial port that carries the board's commands: raw 57600 8N1, no flow control, exclusive.
// Reads and writes are bounded by time limits that grow with the byte count, so a silent or
// stuck line never blocks the caller for longer than the protocol allows.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "AnswerTiming.h"
#include "LinePort.h"
#include "PortCause.h"

// One port slot. The program only ever needs slot 0, so a slot is simply an object; the board
// owns the one it uses.
class CommPort : public LinePort {
  public:
    CommPort() = default;
    ~CommPort() override;
    CommPort(const CommPort&) = delete;
    CommPort& operator=(const CommPort&) = delete;

    // `name` is what the user knows the port by (COM1 ... COM9) and what the status texts show;
    // `devicePath` is the device it maps onto here.
    // A failed open leaves its cause in LastOpenCause().
    bool OpenPort(const std::string& name, const std::string& devicePath,
                  std::string& status) override;
    // Drops DTR, purges and closes.
    bool ClosePort(std::string& status) override;
    // Purges and closes with DTR left as it is. The line settings clear HUPCL, so the driver does
    // not drop DTR at the close either: a board that resets when DTR rises stays up for the next
    // open.
    bool ReleasePort() override;
    PortCause LastOpenCause() const override { return openCause_; }
    // Aborts and empties both directions; returns how many received bytes it threw away.
    size_t PurgePort() override;
    bool WritePort(size_t count, const uint8_t* bytes) override;
    // Returns as soon as `count` bytes have arrived, or with what arrived by the driver's time-out
    // (20 ms a byte + 40 ms), or at once when the device hangs up. Bytes beyond those received
    // are left untouched in `buffer`. Reads and writes end by their time limit whatever the
    // device does.
    size_t ReadPort(size_t count, uint8_t* buffer) override;
    // The same with the caller's idea of a whole answer: ends once `enough` bytes arrived (up to
    // `max` are taken when they are already waiting) or `limit` passed.
    // The first read after a write is the request's answer: it sleeps until shortly before the
    // answer can be complete, then looks for it without sleeping for a short while. Bytes after
    // silence wake it early, the rest of the answer does not: it sleeps on for their wire time.
    // A hang-up ends any of these at once.
    size_t ReadPortUntil(size_t max, uint8_t* buffer, std::chrono::milliseconds limit,
                         size_t enough) override;
    static std::chrono::milliseconds ReadLimit(size_t count) {
        return std::chrono::milliseconds(kMsPerByte * count + kMsConstant);
    }

    // DTR control, used by the discovery's pulse. Fails harmlessly on a pseudo-terminal.
    bool DropDtr() override;
    bool RaiseDtr() override;

    bool IsOpen() const { return fd_ >= 0; }
    // The device hung up while open (pulled out, or its far end closed); the port was closed
    // then. Stays true until the next successful open.
    bool Vanished() const override { return vanished_; }
    const std::string& Name() const override { return name_; }

    static constexpr int kMsPerByte = 20;
    static constexpr int kMsConstant = 40;

  private:
    struct Reading {
        uint8_t* buffer;
        size_t max;
        size_t enough;
        size_t got = 0;
        bool Done() const { return got >= enough; }
    };
    void AwaitAnswer(Reading& r, std::chrono::steady_clock::time_point deadline);
    void AwaitBytes(Reading& r, std::chrono::steady_clock::time_point deadline);
    enum class Look { kNothing, kBytes, kLineGone };
    Look LookForBytes();
    void EndWithHangUp(Reading& r);
    bool TakeAvailable(Reading& r);
    bool ApplyLineSettings();
    void RequestLowLatency();
    void CloseDescriptor();
    size_t TakeWhatIsLeft(size_t room, uint8_t* buffer);
    void Vanish();

    int fd_ = -1;
    bool vanished_ = false;
    PortCause openCause_ = PortCause::kNone;
    std::string name_;
    AnswerTiming timing_;
    bool answerAwaited_ = false;  // a request went out and its answer has not been read yet
};
