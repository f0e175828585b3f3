// The program's side of the line, cut down to what the board tests need: a raw,
// non-blocking open of the pseudo-terminal slave, purge, write, and a read with a time limit.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace simtest {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

class PtyHost {
  public:
    explicit PtyHost(const std::string& path)
        : fd_(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {
        termios settings{};
        if (fd_ >= 0 && tcgetattr(fd_, &settings) == 0) {
            cfmakeraw(&settings);
            tcsetattr(fd_, TCSANOW, &settings);
        }
    }
    ~PtyHost() {
        if (fd_ >= 0) close(fd_);
    }
    PtyHost(const PtyHost&) = delete;
    PtyHost& operator=(const PtyHost&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    void Purge() { tcflush(fd_, TCIOFLUSH); }
    bool Send(const Bytes& bytes) {
        return write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

    // Whatever arrived once `count` bytes are in or `limit` has passed.
    Bytes Receive(size_t count, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        Bytes received;
        while (received.size() < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd fd{fd_, POLLIN, 0};
            if (left.count() < 0 || poll(&fd, 1, static_cast<int>(left.count()) + 1) <= 0) break;
            uint8_t buffer[256];
            const ssize_t n = read(fd_, buffer, std::min(sizeof buffer, count - received.size()));
            if (n > 0) received.insert(received.end(), buffer, buffer + n);
        }
        return received;
    }

    // One exchange the way the program does it.
    Bytes Command(const Bytes& request, size_t answerLength,
                  std::chrono::milliseconds limit = 500ms) {
        Purge();
        Send(request);
        return Receive(answerLength, limit);
    }

  private:
    int fd_;
};

}  // namespace simtest
