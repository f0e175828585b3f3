#include "CommPort.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

enum class Wait { Ready, TimedOut, LineGone };

// Sets the calling thread's timer slack to the least while it lives: the default 50 us would be
// added to every wait that ends by its time.
class PreciseTimers {
  public:
    PreciseTimers() : before_(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0)) {
        if (before_ > 1) prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    }
    ~PreciseTimers() {
        if (before_ > 1)
            prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(before_), 0UL, 0UL, 0UL);
    }
    PreciseTimers(const PreciseTimers&) = delete;
    PreciseTimers& operator=(const PreciseTimers&) = delete;

  private:
    int before_;
};

timespec TimespecOf(Clock::duration d) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    return {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

// Sleeps until `events` or `deadline`; with no events, until the deadline, deaf to arriving
// bytes; with a deadline already past, only looks. A hung-up device (a USB adapter pulled out,
// the far end of a pseudo-terminal closed) reports POLLHUP, POLLERR or POLLNVAL at once and for
// ever, events asked or not; that ends the wait instead of looking ready.
Wait WaitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        const auto left = std::max(deadline - Clock::now(), Clock::duration::zero());
        const timespec timeout = TimespecOf(left);
        pollfd p{fd, events, 0};
        int n;
        if (left > Clock::duration::zero()) {
            const PreciseTimers precise;
            n = ppoll(&p, 1, &timeout, nullptr);
        } else {
            n = ppoll(&p, 1, &timeout, nullptr);
        }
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
    answerAwaited_ = false;
    if (fd_ < 0) return 0;
    int waiting = 0;
    if (ioctl(fd_, FIONREAD, &waiting) != 0) waiting = 0;
    tcflush(fd_, TCIOFLUSH);
    return waiting > 0 ? static_cast<size_t>(waiting) : 0;
}

bool CommPort::WritePort(size_t count, const uint8_t* bytes) {
    if (fd_ < 0) return false;
    const auto start = Clock::now();
    timing_.Sent(start, count);
    answerAwaited_ = false;
    auto deadline = start + std::chrono::milliseconds(kMsPerByte * count + 60);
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
    answerAwaited_ = true;
    return true;
}

size_t CommPort::ReadPort(size_t count, uint8_t* buffer) {
    return ReadPortUntil(count, buffer, ReadLimit(count), count);
}

size_t CommPort::ReadPortUntil(size_t max, uint8_t* buffer, std::chrono::milliseconds limit,
                               size_t enough) {
    if (fd_ < 0) return 0;
    const auto deadline = Clock::now() + limit;
    Reading r{buffer, max, std::min(enough, max)};
    if (std::exchange(answerAwaited_, false))
        AwaitAnswer(r, deadline);
    else
        AwaitBytes(r, deadline);
    return r.got;
}

// Sleeps until shortly before the answer can be complete, then looks without sleeping until
// shortly after: the read returns microseconds after the last byte, without the cost of waking
// for it. Bytes after silence end the sleep early (a board behind a pseudo-terminal answers at
// once, a late one later than expected); the sleep then goes on, deaf to the bytes, for as long
// as the rest of the answer takes on the wire. A hang-up ends any sleep at once.
void CommPort::AwaitAnswer(Reading& r, Clock::time_point deadline) {
    auto wakeAt = std::min(timing_.WakeAt(r.enough), deadline);
    auto lookUntil = timing_.LookUntil(r.enough);
    for (;;) {
        short wakingEvents = POLLIN;
        while (AnswerTiming::WorthSleeping(wakeAt - Clock::now())) {
            const Wait w = WaitFor(fd_, wakingEvents, wakeAt);
            const auto now = Clock::now();
            if (w == Wait::LineGone) return EndWithHangUp(r);
            if (w == Wait::TimedOut) {
                timing_.Woke(wakeAt, now);
                break;
            }
            if (!TakeAvailable(r)) return;
            if (r.Done()) return timing_.Arrived(r.enough, now, AnswerTiming::Seen::kWokeTheRead);
            wakingEvents = 0;
            const auto rest = now + AnswerTiming::WireTime(r.enough - r.got) - AnswerTiming::kLead;
            // Not the expected time: after one very late answer it would be late for a while.
            wakeAt = std::min(rest, deadline);
            lookUntil = wakeAt + AnswerTiming::kLead + AnswerTiming::kLookAfter;
        }
        for (auto seen = AnswerTiming::Seen::kAtFirstLook;;
             seen = AnswerTiming::Seen::kWhileLooking) {
            const Look look = LookForBytes();
            if (look == Look::kLineGone) return EndWithHangUp(r);
            if (look == Look::kBytes && !TakeAvailable(r)) return;
            const auto now = Clock::now();
            if (r.Done()) return timing_.Arrived(r.enough, now, seen);
            if (now >= deadline) return;
            if (now >= lookUntil) break;
            // The bytes reach the port through a kernel worker that needs a CPU too.
            sched_yield();
        }
        // Later than expected: asleep until more bytes come.
        wakeAt = lookUntil = deadline;
    }
}

// Counts what has arrived instead of polling or reading for it: the terminal layer makes both
// wait, asleep, while the bytes are still being moved into the port, and waking from that costs
// more than the answer's last bytes take. A pulled adapter fails the count; a closed far end of a
// pseudo-terminal only shows in the poll that follows the looking.
CommPort::Look CommPort::LookForBytes() {
    int waiting = 0;
    if (ioctl(fd_, FIONREAD, &waiting) == 0) return waiting > 0 ? Look::kBytes : Look::kNothing;
    return MeansGone(errno) ? Look::kLineGone : Look::kBytes;
}

void CommPort::EndWithHangUp(Reading& r) {
    r.got += TakeWhatIsLeft(r.max - r.got, r.buffer + r.got);
    Vanish();
}

// With VMIN = VTIME = 0 a read of 0 bytes only means "nothing yet", so the loop ends by the
// deadline, by a complete answer, or by the device going away, never by a single empty read.
void CommPort::AwaitBytes(Reading& r, Clock::time_point deadline) {
    while (r.got < r.max && !r.Done()) {
        if (!TakeAvailable(r)) return;
        if (r.Done() || Clock::now() >= deadline) return;
        // Sleeps until bytes arrive (poll wakes at once then) or the deadline passes: a waiting
        // program costs no CPU, however long the board takes.
        const Wait w = WaitFor(fd_, POLLIN, deadline);
        if (w == Wait::LineGone) EndWithHangUp(r);
        if (w != Wait::Ready) return;
    }
}

// False when the device failed for good (it is closed then) or refused the read.
bool CommPort::TakeAvailable(Reading& r) {
    ssize_t n = read(fd_, r.buffer + r.got, r.max - r.got);
    if (n > 0) r.got += static_cast<size_t>(n);
    if (n >= 0 || errno == EAGAIN || errno == EINTR) return true;
    if (MeansGone(errno)) Vanish();
    return false;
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
