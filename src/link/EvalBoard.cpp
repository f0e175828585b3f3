#include "EvalBoard.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr size_t kAnnouncementMax = 19;
constexpr size_t kLongestAnswer = 5;  // the identification
// How long the rest of the line may take when the bytes read may be a late answer: the board
// sends the next answer right behind it.
constexpr auto kRestOfALateAnswer = std::chrono::milliseconds(5);

std::string IdentificationFrom(const uint8_t* answer) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X%02X V%02X.%02X", answer[0], answer[1], answer[2],
                  answer[3]);
    return text;
}

}  // namespace

EvalBoard::EvalBoard(const PortMap& ports) : ports_(ports), port_(std::make_unique<CommPort>()) {
    BoardDiscover();
}

EvalBoard::EvalBoard(const PortMap& ports, CheckFirst)
    : EvalBoard(ports, CheckFirst{}, std::make_unique<CommPort>()) {}

EvalBoard::EvalBoard(const PortMap& ports, CheckFirst, std::unique_ptr<LinePort> port)
    : ports_(ports), checkFirst_(true), port_(std::move(port)) {
    BoardDiscover();
}

std::unique_ptr<EvalBoard> EvalBoard::OpenKnownPort(const std::string& devicePath,
                                                    PortCause& cause) {
    PortMap map;
    map.devices[0] = devicePath;
    auto board = std::make_unique<EvalBoard>(map, CheckFirst{});
    cause = board->OpenCause(0);
    return board;
}

EvalBoard::~EvalBoard() { BoardShutdown(); }

void EvalBoard::BoardDiscover() {
    portOpen_ = present_ = false;
    openCauses_.fill(PortCause::kNone);
    for (int i = 0; i < PortMap::kPorts && !present_; ++i) present_ = TryPort(i);
    portOpen_ = present_;
}

bool EvalBoard::TryPort(int index) {
    const std::string& device = ports_.devices[index];
    std::string scratch;
    if (device.empty()) return false;
    if (!port_->OpenPort("COM" + std::to_string(index + 1), device, scratch)) {
        openCauses_[index] = port_->LastOpenCause();
        return false;
    }
    // A board that is already up answers at once; the pulse and the wait are for one that is not.
    if (checkFirst_) {
        if (BoardIdentify()) return true;
        port_->PurgePort();  // the check's answer, should it come late, is not an announcement
    }
    if (AwaitAnnouncement() || BoardIdentify()) return true;
    identification_.clear();
    port_->ClosePort(scratch);
    return false;
}

// The start-up's way in: a pause for the reset that DTR rising at the open may cause, the DTR
// pulse, and up to 19 bytes of announcement.
bool EvalBoard::AwaitAnnouncement() {
    port_->Pause(std::chrono::milliseconds(100));
    port_->PurgePort();
    if (port_->DropDtr()) port_->RaiseDtr();
    uint8_t announcement[kAnnouncementMax];
    size_t got = port_->ReadPort(kAnnouncementMax, announcement);
    if (got == 0) return false;
    identification_.assign(reinterpret_cast<const char*>(announcement), got);
    return true;
}

std::string EvalBoard::PortProblems(bool missingToo) const {
    std::string lines;
    for (int i = 0; i < PortMap::kPorts; ++i) {
        const PortCause cause = openCauses_[i];
        if (cause == PortCause::kNone || (cause == PortCause::kNoSuchDevice && !missingToo))
            continue;
        lines += "COM" + std::to_string(i + 1) + " (" + ports_.devices[i] +
                 "): " + PortCauseText(cause) + "\n";
    }
    return lines;
}

void EvalBoard::BoardShutdown() {
    std::string scratch;
    if (portOpen_) {
        if (checkFirst_)
            port_->ReleasePort();
        else
            port_->ClosePort(scratch);
    }
    portOpen_ = present_ = false;
}

bool EvalBoard::BoardPresent() {
    if (!present_) return false;
    uint8_t status = 0;
    return BoardStatus(status) && status <= 9;
}

bool EvalBoard::Exchange(std::initializer_list<uint8_t> request, uint8_t* answer, size_t count,
                         uint8_t ack) {
    size_t thrownAway = LetLineFallQuiet();
    thrownAway += port_->PurgePort();
    late_.Purged(thrownAway, port_->Now());
    port_->WritePort(request.size(), request.begin());
    const auto limit = CommPort::ReadLimit(count);
    const auto windowEnd = port_->Now() + limit;
    const size_t owed = late_.Owed();
    uint8_t line[LateAnswers::kMostOwed + kLongestAnswer] = {};
    // Ends with the answer's length, or with more when it was already waiting.
    size_t got = port_->ReadPortUntil(owed + count, line, limit, count);
    if (got >= count && got < owed + count && late_.MayBeTheLateOne(line, got)) {
        // Perhaps the late answer: the board's own answer would follow it at once.
        got += port_->ReadPortUntil(owed + count - got, line + got, kRestOfALateAnswer,
                                    owed + count - got);
    }
    const auto own = late_.Settle(line, got, {count, ack}, windowEnd, limit, port_->Now());
    const size_t from = own.value_or(0);
    const size_t mine = got > from ? std::min(got - from, count) : 0;
    std::copy(line + from, line + from + mine, answer);
    const bool ok = own.has_value() && answer[count - 1] == ack;
    if (!observers_.empty()) Report(request, answer, count, mine, ok);
    return ok;
}

// After an answer that may have been a late one, nothing on the line can be trusted until what is
// owed has come or can no longer come; the bytes taken here count as thrown away.
size_t EvalBoard::LetLineFallQuiet() {
    const auto until = late_.QuietUntil();
    if (!until) return 0;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - port_->Now());
    if (left.count() <= 0) return 0;
    const size_t owed = late_.Owed();
    uint8_t scratch[LateAnswers::kMostOwed];
    return port_->ReadPortUntil(owed, scratch, left, owed);
}

void EvalBoard::Report(std::initializer_list<uint8_t> request, const uint8_t* answer, size_t count,
                       size_t got, bool ok) {
    BoardExchange e;
    e.at = std::chrono::system_clock::now();
    e.requestSize = static_cast<uint8_t>(std::min(request.size(), e.request.size()));
    std::copy_n(request.begin(), e.requestSize, e.request.begin());
    e.answerExpected = static_cast<uint8_t>(count);
    e.answerSize = static_cast<uint8_t>(std::min(got, e.answer.size()));
    std::copy_n(answer, e.answerSize, e.answer.begin());
    e.ok = ok;
    // By index: an observer may serve the window, and the window may add or remove one.
    for (size_t i = 0; i < observers_.size(); ++i) observers_[i]->OnExchange(e);
}

bool EvalBoard::SingleAck(std::initializer_list<uint8_t> request, uint8_t ack) {
    uint8_t answer = 0;
    return Exchange(request, &answer, 1, ack);
}

bool EvalBoard::BoardIdentify() {
    uint8_t answer[5] = {};
    if (!Exchange({0xC3}, answer, 5, 0xC3)) return false;
    identification_ = IdentificationFrom(answer);
    return true;
}

bool EvalBoard::BoardStatus(uint8_t& status) {
    uint8_t answer[3] = {};
    if (!Exchange({0xC2, 0x00}, answer, 3, 0xD2)) return false;
    status = answer[0];
    return true;
}

bool EvalBoard::BoardStart() { return SingleAck({0xA0, 0x00}, 0xB0); }

bool EvalBoard::BoardWriteByte(uint8_t data) { return SingleAck({0xA1, data}, 0xB1); }

bool EvalBoard::BoardReadByte(uint8_t ack, uint8_t& data) {
    uint8_t answer[2] = {};
    bool ok = Exchange({0xA2, ack}, answer, 2, 0xB2);
    data = answer[0];
    return ok;
}

bool EvalBoard::BoardStop() { return SingleAck({0xA3, 0x00}, 0xB3); }

bool EvalBoard::BoardNineClocks() { return SingleAck({0xA4, 0x00}, 0xB4); }

bool EvalBoard::BoardSetLine(uint8_t line, uint8_t level) { return SingleAck({line, level}, 0xF0); }
