// The board's end of the cable: the master side of a pseudo-terminal whose slave the program
// opens as its serial port. Packet mode lets the board notice when the program purges.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

class PtyEndpoint {
  public:
    struct Input {
        bool purged = false;
        std::vector<uint8_t> bytes;
    };

    PtyEndpoint() = default;
    ~PtyEndpoint();
    PtyEndpoint(const PtyEndpoint&) = delete;
    PtyEndpoint& operator=(const PtyEndpoint&) = delete;

    bool Open(std::string* error);
    void Close();
    int MasterFd() const;
    const std::string& SlavePath() const;
    // What one read of the master brought: either host bytes or a purge notice.
    Input Read();
    // Whether host bytes have landed, asked without the wait a read or a poll makes while they
    // are still being moved into the terminal.
    bool BytesWaiting() const;
    bool Write(const std::vector<uint8_t>& bytes);

  private:
    bool HoldSlave(std::string* error);
    bool Fail(const char* what, std::string* error);
    bool IsNewPurge(uint8_t status);

    int master_ = -1;
    int heldSlave_ = -1;
    std::string slavePath_;
    bool inputFlushPending_ = false;
};

}  // namespace sim
