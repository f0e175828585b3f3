/*
 * Wraps a non-blocking eventfd: Wake adds one to its counter, which makes the descriptor readable
 * for poll(), and Reset reads the counter back to zero.
 */
#include "Waker.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace sim {

Waker::Waker() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Waker::~Waker() {
    if (fd_ >= 0) close(fd_);
}

int Waker::Fd() const { return fd_; }

void Waker::Wake() {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(fd_, &one, sizeof one);
}

void Waker::Reset() {
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t taken = read(fd_, &count, sizeof count);
}

}  // namespace sim
