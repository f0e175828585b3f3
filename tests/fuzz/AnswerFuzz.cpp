// libFuzzer target: any bytes as what comes back from the board. The link (start-up with its
// identification check and announcement wait, presence, ReadByteAt, ReadBlockAt, WriteBlockAt)
// runs over a port in memory whose clock is its own: the answers are the input's bytes, arriving
// in pieces at times the input chooses. Beyond the sanitizers' own checks it stops on any broken
// promise of the link: a command that takes longer than its time limits allow, or one that
// reports success with bytes that did not come, whole and in order, from the line.
//
// The input: one byte for the number of operations, then one byte per operation, then the line:
// pieces of [delay in 100 us steps][length 1 to 8, top bit: the line hangs up after it][bytes].
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "AnswerOperations.h"
#include "LinePort.h"

namespace {

using Clock = LinePort::Clock;

void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

// The line as the input tells it: a piece of answer arrives a chosen delay after the later of the
// piece before it and the last request (a board answers what it is asked).
class MemoryPort : public LinePort {
  public:
    MemoryPort(const uint8_t* data, size_t size) {
        for (size_t i = 0; i + 1 < size;) {
            Piece p;
            p.delay = std::chrono::microseconds(100 * data[i]);
            const size_t length = std::min<size_t>((data[i + 1] & 7) + 1, size - i - 2);
            p.hangUp = (data[i + 1] & 0x80) != 0;
            p.bytes.assign(data + i + 2, data + i + 2 + length);
            pieces_.push_back(std::move(p));
            i += 2 + length;
        }
    }

    bool OpenPort(const std::string& name, const std::string&, std::string& status) override {
        name_ = name;
        status = name + " opened\n";
        return open_ = !vanished_;
    }
    bool ClosePort(std::string&) override { return std::exchange(open_, false); }
    bool ReleasePort() override { return std::exchange(open_, false); }
    PortCause LastOpenCause() const override { return PortCause::kNone; }
    size_t PurgePort() override {
        Arrive(now_);
        const size_t thrown = waiting_.size();
        waiting_.clear();
        return thrown;
    }
    bool WritePort(size_t, const uint8_t*) override {
        if (!open_) return false;
        lastWrite_ = now_;
        return true;
    }
    size_t ReadPort(size_t count, uint8_t* buffer) override {
        return ReadPortUntil(count, buffer, CommPort::ReadLimit(count), count);
    }
    size_t ReadPortUntil(size_t max, uint8_t* buffer, std::chrono::milliseconds limit,
                         size_t enough) override {
        if (!open_) return 0;
        const auto deadline = now_ + limit;
        size_t got = 0;
        for (;;) {
            Arrive(now_);
            while (got < max && !waiting_.empty()) {
                buffer[got++] = waiting_.front();
                read_.push_back(waiting_.front());
                waiting_.pop_front();
            }
            if (got >= std::min(enough, max) || !open_) return got;
            const auto next = NextArrival();
            if (!next || *next > deadline) {
                now_ = deadline;
                return got;
            }
            now_ = std::max(now_, *next);
        }
    }
    bool DropDtr() override { return open_; }
    bool RaiseDtr() override { return open_; }
    bool Vanished() const override { return vanished_; }
    const std::string& Name() const override { return name_; }
    Clock::time_point Now() const override { return now_; }
    void Pause(Clock::duration d) override { now_ += d; }

    // Every byte a read took, in order.
    const std::vector<uint8_t>& Read() const { return read_; }

  private:
    struct Piece {
        Clock::duration delay;
        bool hangUp;
        std::vector<uint8_t> bytes;
    };

    std::optional<Clock::time_point> NextArrival() const {
        if (pieces_.empty() || vanished_) return std::nullopt;
        return std::max(lastArrival_, lastWrite_) + pieces_.front().delay;
    }
    void Arrive(Clock::time_point now) {
        while (auto at = NextArrival()) {
            if (*at > now) return;
            lastArrival_ = *at;
            Piece& p = pieces_.front();
            waiting_.insert(waiting_.end(), p.bytes.begin(), p.bytes.end());
            if (p.hangUp) vanished_ = true, open_ = false;
            pieces_.pop_front();
        }
    }

    std::deque<Piece> pieces_;
    std::deque<uint8_t> waiting_;
    std::vector<uint8_t> read_;
    Clock::time_point now_{};
    Clock::time_point lastWrite_{}, lastArrival_{};
    bool open_ = false, vanished_ = false;
    std::string name_;
};

// Every command of a call, to check each one it reports a success for.
struct Commands : BoardObserver {
    void OnExchange(const BoardExchange& e) override { seen.push_back(e); }
    std::vector<BoardExchange> seen;
};

bool Contains(const std::vector<uint8_t>& line, const uint8_t* bytes, size_t count) {
    return std::search(line.begin(), line.end(), bytes, bytes + count) != line.end();
}

// The longest any one command may take: letting the line fall quiet after an answer that may have
// been a late one, the longest read a command makes with owed bytes ahead of its own, and the
// rest of a late answer.
const auto kMostPerCommand =
    2 * CommPort::ReadLimit(LateAnswers::kMostOwed + 5) + std::chrono::milliseconds(5);

class Session {
  public:
    Session(MemoryPort* port, EvalBoard& board) : port_(port), board_(board) {
        board_.AddObserver(&commands_);
    }
    ~Session() { board_.RemoveObserver(&commands_); }

    void Run(uint8_t op) {
        commands_.seen.clear();
        const auto start = port_->Now();
        const OperationResult result = RunOperation(board_, op);
        const auto took = port_->Now() - start;
        Require(took <= kMostPerCommand * std::max<size_t>(commands_.seen.size(), 1),
                "a call outlasted its commands' time limits");
        CheckSuccesses(result.readOk, result.read);
    }

  private:
    void CheckSuccesses(bool readOk, const std::vector<uint8_t>& read) {
        std::vector<uint8_t> data;
        for (const BoardExchange& e : commands_.seen) {
            if (!e.ok) continue;
            Require(e.answerSize == e.answerExpected, "a success with part of its answer");
            Require(Contains(port_->Read(), e.answer.data(), e.answerSize),
                    "a success with an answer the line did not carry");
            if (e.request[0] == 0xA2) data.push_back(e.answer[0]);
        }
        if (readOk) Require(read == data, "a read that succeeded with bytes no answer carried");
    }

    MemoryPort* port_;
    EvalBoard& board_;
    Commands commands_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t ops = std::min<size_t>(data[0] % 16, size - 1);
    auto owned = std::make_unique<MemoryPort>(data + 1 + ops, size - 1 - ops);
    MemoryPort* port = owned.get();
    PortMap map;
    map.devices[0] = "memory";
    const auto start = port->Now();
    EvalBoard board(map, EvalBoard::CheckFirst{}, std::move(owned));
    // The identification, the start-up's pause, the announcement and the identification again.
    Require(port->Now() - start <=
                3 * kMostPerCommand + std::chrono::milliseconds(100) + CommPort::ReadLimit(19),
            "the start-up outlasted its time limits");
    if (board.Present()) {
        Require(board.IdentificationText().size() <= 19, "an identification longer than the line");
    }
    Session session(port, board);
    for (size_t i = 0; i < ops; ++i) session.Run(data[1 + i]);
    return 0;
}
