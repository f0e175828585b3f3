// What the board's protocol needs of a port, and the clock its waits run on: a CommPort on a
// device, or a port in memory with a clock of its own (the fuzzer's, which lets a call's time
// limit be checked without waiting for it).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

#include "PortCause.h"

class LinePort {
  public:
    using Clock = std::chrono::steady_clock;

    virtual ~LinePort() = default;

    virtual bool OpenPort(const std::string& name, const std::string& devicePath,
                          std::string& status) = 0;
    virtual bool ClosePort(std::string& status) = 0;
    virtual bool ReleasePort() = 0;
    virtual PortCause LastOpenCause() const = 0;
    virtual size_t PurgePort() = 0;
    virtual bool WritePort(size_t count, const uint8_t* bytes) = 0;
    virtual size_t ReadPort(size_t count, uint8_t* buffer) = 0;
    virtual size_t ReadPortUntil(size_t max, uint8_t* buffer, std::chrono::milliseconds limit,
                                 size_t enough) = 0;
    virtual bool DropDtr() = 0;
    virtual bool RaiseDtr() = 0;
    virtual bool Vanished() const = 0;
    virtual const std::string& Name() const = 0;

    virtual Clock::time_point Now() const { return Clock::now(); }
    virtual void Pause(Clock::duration d) { std::this_thread::sleep_for(d); }
};
