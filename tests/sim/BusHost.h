// Memory transfers on the board's 2-wire bus, built from single board commands the way the
// program builds them.
#pragma once

#include "PtyHost.h"

namespace simtest {

class BusHost {
  public:
    explicit BusHost(PtyHost& host) : host_(host) {}

    bool Start() { return host_.Command({0xA0, 0x00}, 1) == Bytes{0xB0}; }
    bool Stop() { return host_.Command({0xA3, 0x00}, 1) == Bytes{0xB3}; }
    bool Write(uint8_t byte) { return host_.Command({0xA1, byte}, 1) == Bytes{0xB1}; }
    // Returns -1 when the answer was malformed.
    int Read(bool acknowledge) {
        const Bytes answer = host_.Command({0xA2, uint8_t(acknowledge ? 1 : 0)}, 2);
        return answer.size() == 2 && answer[1] == 0xB2 ? answer[0] : -1;
    }

    bool WriteBlock(uint8_t device, uint8_t address, const Bytes& data) {
        bool acknowledged = Start() && Write(device) && Write(address);
        for (uint8_t byte : data) acknowledged = acknowledged && Write(byte);
        return Stop() && acknowledged;
    }

    // Random read: set the address, repeated START, read with acknowledge but the last.
    std::vector<int> ReadBlock(uint8_t device, uint8_t address, size_t count) {
        std::vector<int> data;
        if (!(Start() && Write(device) && Write(address) && Start() && Write(device | 1))) {
            Stop();
            return data;
        }
        for (size_t i = 0; i < count; ++i) data.push_back(Read(i + 1 < count));
        Stop();
        return data;
    }

  private:
    PtyHost& host_;
};

}  // namespace simtest
