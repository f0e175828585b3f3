/*
 * Maps each request to the board's answer by its first byte. Identify needs only that byte, while
 * every other command needs a second byte as its argument. Bus commands drive the TwoWireBus, and
 * control-line commands record a level per line for LineLevel. Unknown commands get no answer, and
 * the status and identify answers can be overridden.
 */
#include "BoardProtocol.h"

namespace sim {

namespace {
constexpr uint8_t kIdentify = 0xC3;
constexpr uint8_t kStatus = 0xC2;
constexpr uint8_t kLineDone = 0xF0;
constexpr uint8_t kNobodyAcknowledged = 0xE1;

// Only these five codes are control lines, and each stores its argument under its own code.
bool IsControlLine(uint8_t command) {
    return command == 0xF1 || command == 0xF2 || command == 0xF6 || command == 0xF9 ||
           command == 0xFA;
}

bool IsBusCommand(uint8_t command) { return command >= 0xA0 && command <= 0xA4; }
}  // namespace

BoardProtocol::BoardProtocol(TwoWireBus& bus, std::array<uint8_t, 4> identity, bool answersIdentify)
    : bus_(bus), identity_(identity), answersIdentify_(answersIdentify) {}

std::vector<uint8_t> BoardProtocol::Answer(const std::vector<uint8_t>& request) {
    if (request.empty()) return {};
    const uint8_t command = request[0];
    if (command == kIdentify) return Identify();
    // Status, bus and control-line commands all go unanswered without their argument byte.
    if (request.size() < 2) return {};  // a byte the board does not understand
    if (command == kStatus) return Status();
    if (IsBusCommand(command)) return BusCommand(command, request[1]);
    if (IsControlLine(command)) {
        lineLevels_[command] = request[1];
        return {kLineDone};
    }
    return {};
}

void BoardProtocol::SetStatusAnswer(std::optional<std::vector<uint8_t>> answer) {
    statusAnswer_ = std::move(answer);
}

void BoardProtocol::SetIdentifyAnswer(std::optional<std::vector<uint8_t>> answer) {
    identifyAnswer_ = std::move(answer);
}

std::optional<uint8_t> BoardProtocol::LineLevel(uint8_t line) const {
    auto found = lineLevels_.find(line);
    if (found == lineLevels_.end()) return std::nullopt;
    return found->second;
}

std::vector<uint8_t> BoardProtocol::Identify() const {
    // An override wins even when the board is set not to answer identify, and an empty override
    // means no answer.
    if (identifyAnswer_) return *identifyAnswer_;
    if (!answersIdentify_) return {};
    // The four identity bytes, followed by the identify code itself.
    return {identity_[0], identity_[1], identity_[2], identity_[3], kIdentify};
}

void BoardProtocol::SetStatusByteAt(int nth, uint8_t status) {
    statusRequestsBeforeByte_ = nth > 0 ? nth : 0;
    statusByteAt_ = status;
}

std::vector<uint8_t> BoardProtocol::Status() {
    std::vector<uint8_t> answer = statusAnswer_.value_or(std::vector<uint8_t>{0x00, 0x00, 0xD2});
    // With nth=2, the first status answer is left alone and the second gets the byte. The count
    // drops even for an empty answer, but only a non-empty one is changed.
    if (statusRequestsBeforeByte_ > 0 && --statusRequestsBeforeByte_ == 0 && !answer.empty())
        answer[0] = statusByteAt_;
    return answer;
}

std::vector<uint8_t> BoardProtocol::BusCommand(uint8_t command, uint8_t argument) {
    // Each bus command is acknowledged with its own code plus 10h.
    const auto done = static_cast<uint8_t>(command + 0x10);
    switch (command) {
        case 0xA0:
            bus_.Start();
            return {done};
        case 0xA1:
            // A write nobody acknowledges answers the no-acknowledge code instead of B1h.
            return {bus_.Write(argument) ? done : kNobodyAcknowledged};
        case 0xA2:
            // The byte read comes first, then the acknowledge.
            return {bus_.Read(argument != 0), done};
        case 0xA3:
            bus_.Stop();
            return {done};
        // Only A4h reaches here, since IsBusCommand admits A0h to A4h.
        default:
            bus_.NineClocks();
            return {done};
    }
}

}  // namespace sim
