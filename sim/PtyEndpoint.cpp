#include "PtyEndpoint.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace sim {

PtyEndpoint::~PtyEndpoint() { Close(); }

bool PtyEndpoint::Open(std::string* error) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0) return Fail("posix_openpt", error);
    if (grantpt(master_) != 0) return Fail("grantpt", error);
    if (unlockpt(master_) != 0) return Fail("unlockpt", error);
    const char* name = ptsname(master_);
    if (name == nullptr) return Fail("ptsname", error);
    slavePath_ = name;
    if (!HoldSlave(error)) return false;
    int on = 1;
    if (ioctl(master_, TIOCPKT, &on) != 0) return Fail("TIOCPKT", error);
    return true;
}

// Keeping a slave descriptor of our own means the master never sees a hang-up while the
// program has the port closed, and the line is already raw when the program opens it.
bool PtyEndpoint::HoldSlave(std::string* error) {
    heldSlave_ = open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (heldSlave_ < 0) return Fail("open slave", error);
    termios settings{};
    if (tcgetattr(heldSlave_, &settings) != 0) return Fail("tcgetattr", error);
    cfmakeraw(&settings);
    cfsetispeed(&settings, B57600);
    cfsetospeed(&settings, B57600);
    if (tcsetattr(heldSlave_, TCSANOW, &settings) != 0) return Fail("tcsetattr", error);
    return true;
}

bool PtyEndpoint::Fail(const char* what, std::string* error) {
    if (error) *error = std::string(what) + ": " + std::strerror(errno);
    Close();
    return false;
}

void PtyEndpoint::Close() {
    if (heldSlave_ >= 0) close(heldSlave_);
    if (master_ >= 0) close(master_);
    heldSlave_ = master_ = -1;
}

int PtyEndpoint::MasterFd() const { return master_; }

const std::string& PtyEndpoint::SlavePath() const { return slavePath_; }

PtyEndpoint::Input PtyEndpoint::Read() {
    std::array<uint8_t, 4096> buffer;
    const ssize_t count = read(master_, buffer.data(), buffer.size());
    Input input;
    if (count <= 0) return input;
    if (buffer[0] == TIOCPKT_DATA) {
        input.bytes.assign(buffer.begin() + 1, buffer.begin() + count);
        inputFlushPending_ = false;
    } else {
        input.purged = IsNewPurge(buffer[0]);
    }
    return input;
}

// A purge of both directions flushes input, then output; the board may read the two halves
// as one notice or as two, and must count one purge either way.
bool PtyEndpoint::IsNewPurge(uint8_t status) {
    const bool input = (status & TIOCPKT_FLUSHREAD) != 0;
    const bool output = (status & TIOCPKT_FLUSHWRITE) != 0;
    const bool secondHalf = output && !input && inputFlushPending_;
    inputFlushPending_ = input && !output;
    return (input || output) && !secondHalf;
}

bool PtyEndpoint::BytesWaiting() const {
    int waiting = 0;
    return ioctl(master_, FIONREAD, &waiting) == 0 && waiting > 0;
}

bool PtyEndpoint::Write(const std::vector<uint8_t>& bytes) {
    return write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

}  // namespace sim
