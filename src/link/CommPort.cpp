#include "CommPort.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Round up so that a poll never returns a hair before the deadline and spins.
    return left.count() < 0 ? 0 : static_cast<int>(left.count()) + 1;
}

enum class Wait { Ready, TimedOut, LineGone };

// A hung-up device (a USB adapter pulled out, the far end of a pseudo-terminal closed) reports
// POLLHUP, POLLERR or POLLNVAL at once and for ever; that ends the wait instead of looking ready.
Wait WaitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        int n = poll(&p, 1, MillisecondsLeft(deadline));
        if (n > 0) {
            if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) return Wait::LineGone;
            return (p.revents & events) ? Wait::Ready : Wait::TimedOut;
        }
        if (n == 0 || errno != EINTR) return Wait::TimedOut;
        if (Clock::now() >= deadline) return Wait::TimedOut;
    }
}

// The errors a device gives once it has gone for good.
bool MeansGone(int error) { return error == EIO || error == ENXIO || error == ENODEV; }

}  // namespace

CommPort::~CommPort() { CloseDescriptor(); }

bool CommPort::OpenPort(const std::string& name, const std::string& devicePath,
                        std::string& status) {
    name_.clear();
    CloseDescriptor();
    auto fail = [&](int error) {
        openCause_ = PortCauseOfErrno(error);
        CloseDescriptor();
        status = "Could not open port " + name + ", aborting.\nClosing port " + name + ".\n";
        return false;
    };
    fd_ = open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return fail(errno);
    if (!isatty(fd_)) return fail(ENOTTY);
    // TIOCEXCL keeps out other openers but not root; the lock keeps out every cooperating one.
    if (ioctl(fd_, TIOCEXCL) != 0) return fail(errno);
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) return fail(errno);
    tcflush(fd_, TCIOFLUSH);
    if (!ApplyLineSettings()) return fail(EIO);
    RequestLowLatency();
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd_, TIOCMBIS, &lines);  // refused by pseudo-terminals, which is fine
    status = name + " opened\n";
    name_ = name.substr(0, 127);
    vanished_ = false;
    openCause_ = PortCause::kNone;
    return true;
}

bool CommPort::ApplyLineSettings() {
    termios t{};
    if (tcgetattr(fd_, &t) != 0) return false;
    cfmakeraw(&t);
    t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | PARMRK);
    t.c_iflag |= IGNBRK;
    // Without HUPCL the last close leaves DTR alone; ClosePort drops it itself.
    t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS | HUPCL);
    t.c_cflag |= CS8 | CREAD | CLOCAL;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (cfsetispeed(&t, B57600) != 0 || cfsetospeed(&t, B57600) != 0) return false;
    return tcsetattr(fd_, TCSANOW, &t) == 0;
}

void CommPort::RequestLowLatency() {
    // USB adapters otherwise hold each answer back for up to 16 ms.
    serial_struct ss{};
    if (ioctl(fd_, TIOCGSERIAL, &ss) != 0) return;
    ss.flags |= ASYNC_LOW_LATENCY;
    ioctl(fd_, TIOCSSERIAL, &ss);
}

bool CommPort::ClosePort(std::string& status) {
    status = "Closing port " + name_ + ".\n";
    if (fd_ < 0) return false;
    DropDtr();
    tcflush(fd_, TCIOFLUSH);
    bool closed = close(fd_) == 0;
    fd_ = -1;
    return closed;
}

bool CommPort::ReleasePort() {
    if (fd_ < 0) return false;
    tcflush(fd_, TCIOFLUSH);
    bool closed = close(fd_) == 0;
    fd_ = -1;
    return closed;
}

void CommPort::CloseDescriptor() {
    if (fd_ < 0) return;
    close(fd_);
    fd_ = -1;
}

size_t CommPort::PurgePort() {
    if (fd_ < 0) return 0;
    int waiting = 0;
    if (ioctl(fd_, FIONREAD, &waiting) != 0) waiting = 0;
    tcflush(fd_, TCIOFLUSH);
    return waiting > 0 ? static_cast<size_t>(waiting) : 0;
}

bool CommPort::WritePort(size_t count, const uint8_t* bytes) {
    if (fd_ < 0) return false;
    auto deadline = Clock::now() + std::chrono::milliseconds(kMsPerByte * count + 60);
    size_t done = 0;
    while (done < count) {
        ssize_t n = write(fd_, bytes + done, count - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            if (MeansGone(errno)) Vanish();
            return false;
        }
        if (Clock::now() >= deadline) return false;
        Wait w = WaitFor(fd_, POLLOUT, deadline);
        if (w == Wait::LineGone) Vanish();
        if (w != Wait::Ready) return false;
    }
    return true;
}

// With VMIN = VTIME = 0 a read of 0 bytes only means "nothing yet", so the loop ends by the
// deadline, by a complete answer, or by the device going away, never by a single empty read.
size_t CommPort::ReadPort(size_t count, uint8_t* buffer) {
    return ReadPortUntil(count, buffer, ReadLimit(count),
                         [count](size_t got) { return got >= count; });
}

size_t CommPort::ReadPortUntil(size_t max, uint8_t* buffer, std::chrono::milliseconds limit,
                               const std::function<bool(size_t)>& complete) {
    if (fd_ < 0) return 0;
    const auto deadline = Clock::now() + limit;
    size_t got = 0;
    while (got < max && !complete(got)) {
        ssize_t n = read(fd_, buffer + got, max - got);
        if (n > 0) {
            got += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            if (MeansGone(errno)) Vanish();
            break;
        }
        if (Clock::now() >= deadline) break;
        // Sleeps until bytes arrive (poll wakes at once then) or the deadline passes: a waiting
        // program costs no CPU, however long the board takes.
        Wait w = WaitFor(fd_, POLLIN, deadline);
        if (w == Wait::LineGone) {
            got += TakeWhatIsLeft(max - got, buffer + got);
            Vanish();
        }
        if (w != Wait::Ready) break;
    }
    return got;
}

// Bytes that arrived just before the hang-up are still the board's.
size_t CommPort::TakeWhatIsLeft(size_t room, uint8_t* buffer) {
    ssize_t n = read(fd_, buffer, room);
    return n > 0 ? static_cast<size_t>(n) : 0;
}

// A device that hung up never comes back on this descriptor (a re-plugged adapter is a new
// device), so it is closed at once: later commands fail without waiting and the exclusive lock
// is released.
void CommPort::Vanish() {
    vanished_ = true;
    CloseDescriptor();
}

bool CommPort::DropDtr() {
    int dtr = TIOCM_DTR;
    return fd_ >= 0 && ioctl(fd_, TIOCMBIC, &dtr) == 0;
}

bool CommPort::RaiseDtr() {
    int dtr = TIOCM_DTR;
    return fd_ >= 0 && ioctl(fd_, TIOCMBIS, &dtr) == 0;
}
