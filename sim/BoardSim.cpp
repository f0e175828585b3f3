#include "BoardSim.h"

#include <poll.h>
#include <sched.h>
#include <sys/prctl.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>
#include <thread>

#include "AnswerFaults.h"
#include "AnswerQueue.h"
#include "AuxEeprom.h"
#include "BoardProtocol.h"
#include "LineTiming.h"
#include "PtyEndpoint.h"
#include "QvChip.h"
#include "RequestFramer.h"
#include "TrafficLog.h"
#include "TwoWireBus.h"
#include "Waker.h"

namespace sim {

namespace {
using Clock = std::chrono::steady_clock;
// Waking from a sleep is late by tens to hundreds of microseconds on a virtual machine, more
// than the wire time of a whole command; the last two milliseconds before an answer is due are
// spun, so answers leave on time to within a few microseconds.
constexpr auto kSpin = std::chrono::milliseconds(2);
// Waking a sleeping thread costs tens of microseconds on a small machine, more than a whole
// command may take. While the program is busy talking, the board stays awake between commands
// (yielding, so it does not steal the CPU from the program) and sleeps only when it falls quiet.
constexpr auto kRequestAfterPurge = std::chrono::microseconds(100);
constexpr auto kDiscoveryPause = std::chrono::milliseconds(50);
constexpr auto kAwakeAfterAnswer = std::chrono::milliseconds(1);

timespec ToTimespec(Clock::duration duration) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count();
    return {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}
}  // namespace

struct BoardSim::Impl {
    explicit Impl(BoardConfig board)
        : config(std::move(board)),
          chip(config.settingsTable, config.frozen),
          aux(config.auxDevice),
          protocol(bus, config.identity, config.answersIdentify),
          timing(config.wireTiming, config.adapterLatency) {
        bus.Attach(&chip);
        bus.Attach(&aux);
    }

    void Run();
    void Drain();
    void OnPurge(Clock::time_point now);
    void OnRequest(std::vector<uint8_t> request, Clock::time_point complete);
    void SendDue();
    bool HangsUpOn();
    void HangUp();
    const timespec* PollTimeout(timespec& storage) const;

    const BoardConfig config;

    // Guards the board's model against callers poking it while the board thread works.
    mutable std::mutex mutex;
    QvChip chip;
    AuxEeprom aux;
    TwoWireBus bus;
    BoardProtocol protocol;
    AnswerFaults faults;
    bool announced = false;
    // The last purge not yet followed by a request (the host's open, during discovery).
    std::optional<Clock::time_point> idlePurge;

    std::atomic<int> purges{0};
    // Requests still answered before the line hangs up; -1: no hang-up pending. Under `mutex`.
    int requestsBeforeHangUp = -1;
    std::atomic<bool> hungUp{false};
    TrafficLog log;
    AnswerQueue queue;

    // Touched by the board thread only (and by Start/Stop while it is not running).
    RequestFramer framer;
    LineTiming timing;
    PtyEndpoint pty;
    Waker waker;
    std::thread thread;
    Clock::time_point awakeUntil{};
};

void BoardSim::Impl::Run() {
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    pollfd fds[2] = {{pty.MasterFd(), POLLIN, 0}, {waker.Fd(), POLLIN, 0}};
    while (true) {
        timespec storage{};
        if (ppoll(fds, 2, PollTimeout(storage), nullptr) < 0 && errno != EINTR) return;
        if (fds[1].revents != 0) return;
        if (fds[0].revents & (POLLERR | POLLNVAL)) return;
        if (fds[0].revents & (POLLIN | POLLPRI)) Drain();
        if (hungUp) return;
        SendDue();
    }
}

const timespec* BoardSim::Impl::PollTimeout(timespec& storage) const {
    const auto due = queue.NextDue();
    if (!due && Clock::now() < awakeUntil) {
        sched_yield();
        storage = {};
        return &storage;
    }
    if (!due) return nullptr;
    const auto remaining = *due - kSpin - Clock::now();
    storage = ToTimespec(remaining > Clock::duration::zero() ? remaining : Clock::duration{});
    return &storage;
}

void BoardSim::Impl::Drain() {
    // A purge is the program's first move of every command and its request follows within
    // microseconds.
    const auto giveUp = Clock::now() + kRequestAfterPurge;
    bool awaitingRequest = false;
    do {
        // Taking the request as its bytes land, rather than asleep in a read until they have.
        if (awaitingRequest && !pty.BytesWaiting()) {
            sched_yield();
            continue;
        }
        PtyEndpoint::Input input = pty.Read();
        const auto now = Clock::now();
        if (input.purged) OnPurge(now);
        awaitingRequest = (awaitingRequest || input.purged) && input.bytes.empty();
        for (auto& request : framer.Feed(input.bytes)) {
            if (hungUp) return;
            OnRequest(std::move(request), now);
        }
    } while (awaitingRequest && !hungUp && Clock::now() < giveUp);
}

void BoardSim::Impl::OnPurge(Clock::time_point now) {
    ++purges;
    // The DTR pulse is invisible on a pseudo-terminal. The discovery's tell-tale is a purge that
    // follows the open's purge after a quiet pause, with no request in between: that is where
    // the pulse comes, and the board announces itself then (once, and only while it speaks).
    const bool afterQuietPause = idlePurge && now - *idlePurge >= kDiscoveryPause;
    idlePurge = now;
    {
        std::lock_guard lock(mutex);
        if (!afterQuietPause || announced || config.announcement.empty() || faults.Silent()) return;
        announced = true;
    }
    std::vector<uint8_t> text(config.announcement.begin(), config.announcement.end());
    const auto due = timing.Due(now, 0, text.size());
    queue.Push(due, std::move(text));
}

void BoardSim::Impl::OnRequest(std::vector<uint8_t> request, Clock::time_point complete) {
    // The program writes its request right after its purge, so on a real line the request's
    // bytes start crossing then; the pseudo-terminal only hands them over a little later.
    const bool justPurged = idlePurge && complete - *idlePurge < kRequestAfterPurge;
    const auto started = justPurged ? *idlePurge : complete;
    idlePurge.reset();
    if (HangsUpOn()) {
        log.Record(std::move(request), {});
        HangUp();
        return;
    }
    std::vector<uint8_t> sent;
    std::chrono::milliseconds late{};
    {
        std::lock_guard lock(mutex);
        sent = faults.Apply(protocol.Answer(request), late);
    }
    if (sent.empty()) {
        log.Record(std::move(request), sent);
        return;
    }
    const auto due = timing.Due(started, request.size(), sent.size()) + late;
    log.Record(std::move(request), sent, due);
    queue.Push(due, std::move(sent));
}

void BoardSim::Impl::SendDue() {
    while (auto due = queue.NextDue()) {
        if (*due - Clock::now() > kSpin) return;
        while (Clock::now() < *due) sched_yield();
        pty.Write(queue.Front());
        queue.PopFront();
        awakeUntil = Clock::now() + kAwakeAfterAnswer;
    }
}

// Counts the request against a pending hang-up; true when this request is the one the line dies
// on. Answers already on the line have reached the program by then.
bool BoardSim::Impl::HangsUpOn() {
    std::lock_guard lock(mutex);
    if (requestsBeforeHangUp < 0) return false;
    return requestsBeforeHangUp-- == 0;
}

void BoardSim::Impl::HangUp() {
    pty.Close();
    queue.Clear();
    hungUp = true;
}

BoardSim::BoardSim(BoardConfig config) : impl_(std::make_unique<Impl>(std::move(config))) {}

BoardSim::~BoardSim() { Stop(); }

bool BoardSim::Start(std::string* error) {
    if (impl_->thread.joinable()) {
        if (error) *error = "the board is already running";
        return false;
    }
    if (!impl_->pty.Open(error)) return false;
    impl_->hungUp = false;
    impl_->waker.Reset();
    impl_->thread = std::thread([impl = impl_.get()] { impl->Run(); });
    return true;
}

void BoardSim::Stop() {
    if (!impl_->thread.joinable()) return;
    impl_->waker.Wake();
    impl_->thread.join();
    impl_->pty.Close();
    impl_->queue.Clear();
}

std::string BoardSim::PortPath() const { return impl_->pty.SlavePath(); }

std::vector<Exchange> BoardSim::Traffic() const { return impl_->log.Exchanges(); }

size_t BoardSim::RequestCount() const { return impl_->log.Count(); }

std::string BoardSim::RequestsText() const { return impl_->log.RequestsText(); }

void BoardSim::ClearTraffic() { impl_->log.Clear(); }

bool BoardSim::WaitForRequests(size_t n, std::chrono::milliseconds limit) const {
    return impl_->log.WaitFor(n, limit);
}

bool BoardSim::WaitForIdle(std::chrono::milliseconds limit) const {
    return impl_->queue.WaitUntilEmpty(limit);
}

int BoardSim::PurgesSeen() const { return impl_->purges; }

std::optional<uint8_t> BoardSim::LineLevel(uint8_t line) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->protocol.LineLevel(line);
}

void BoardSim::SetSilent(bool silent) {
    std::lock_guard lock(impl_->mutex);
    impl_->faults.SetSilent(silent);
}

void BoardSim::SetStatusAnswer(std::optional<std::vector<uint8_t>> answer) {
    std::lock_guard lock(impl_->mutex);
    impl_->protocol.SetStatusAnswer(std::move(answer));
}

void BoardSim::SetStatusByteAt(int nth, uint8_t status) {
    std::lock_guard lock(impl_->mutex);
    impl_->protocol.SetStatusByteAt(nth, status);
}

void BoardSim::SetIdentifyAnswer(std::optional<std::vector<uint8_t>> answer) {
    std::lock_guard lock(impl_->mutex);
    impl_->protocol.SetIdentifyAnswer(std::move(answer));
}

void BoardSim::SetChipPresent(bool present) {
    std::lock_guard lock(impl_->mutex);
    impl_->chip.SetPresent(present);
}

void BoardSim::SetAuxPresent(bool present) {
    std::lock_guard lock(impl_->mutex);
    impl_->aux.SetPresent(present);
}

void BoardSim::DropAnswers(int count, int after) {
    std::lock_guard lock(impl_->mutex);
    impl_->faults.SpoilAnswers(Spoil::Drop, count, after);
}

void BoardSim::SpoilAnswers(Spoil how, int count, int after, std::chrono::milliseconds late) {
    std::lock_guard lock(impl_->mutex);
    impl_->faults.SpoilAnswers(how, count, after, late);
}

void BoardSim::SetGarbage(bool garbage) {
    std::lock_guard lock(impl_->mutex);
    impl_->faults.SetGarbage(garbage);
}

void BoardSim::SetLateBy(std::chrono::milliseconds delay) {
    std::lock_guard lock(impl_->mutex);
    impl_->faults.SetLateBy(delay);
}

void BoardSim::HangUpAfter(int answers) {
    if (answers <= 0) {
        Stop();  // closing the master is what hangs the line up
        impl_->hungUp = true;
        return;
    }
    std::lock_guard lock(impl_->mutex);
    impl_->requestsBeforeHangUp = answers;
}

bool BoardSim::HungUp() const { return impl_->hungUp; }

void BoardSim::SetReadCorruption(uint8_t address, uint8_t mask) {
    std::lock_guard lock(impl_->mutex);
    impl_->chip.SetReadCorruption(address, mask);
}

void BoardSim::SetReadSequence(uint8_t address, std::vector<uint8_t> values) {
    std::lock_guard lock(impl_->mutex);
    impl_->chip.SetReadSequence(address, std::move(values));
}

void BoardSim::SetWriteProtected(int table, uint8_t address, bool isProtected) {
    std::lock_guard lock(impl_->mutex);
    impl_->chip.SetWriteProtected(table, address, isProtected);
}

void BoardSim::SetChipWriteCycle(std::chrono::milliseconds time) {
    std::lock_guard lock(impl_->mutex);
    impl_->chip.SetWriteCycle(time);
}

uint8_t BoardSim::PeekLower(uint8_t address) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->chip.PeekLower(address);
}

void BoardSim::PokeLower(uint8_t address, uint8_t value) {
    std::lock_guard lock(impl_->mutex);
    impl_->chip.PokeLower(address, value);
}

uint8_t BoardSim::PeekTable(int table, uint8_t address) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->chip.PeekTable(table, address);
}

void BoardSim::PokeTable(int table, uint8_t address, uint8_t value) {
    std::lock_guard lock(impl_->mutex);
    impl_->chip.PokeTable(table, address, value);
}

uint8_t BoardSim::PeekAux(uint8_t address) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->aux.Peek(address);
}

void BoardSim::PokeAux(uint8_t address, uint8_t value) {
    std::lock_guard lock(impl_->mutex);
    impl_->aux.Poke(address, value);
}

void BoardSim::SetTemperature(double celsius) {
    std::lock_guard lock(impl_->mutex);
    impl_->chip.SetTemperature(celsius);
}

void BoardSim::SetSupply(double volts) {
    std::lock_guard lock(impl_->mutex);
    impl_->chip.SetSupply(volts);
}

void BoardSim::SetFrozen(bool frozen) {
    std::lock_guard lock(impl_->mutex);
    impl_->chip.SetFrozen(frozen);
}

}  // namespace sim
