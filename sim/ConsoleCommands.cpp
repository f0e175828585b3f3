#include "ConsoleCommands.h"

#include <charconv>
#include <cstdlib>
#include <sstream>

namespace sim {

namespace {

constexpr uint8_t kNotReady = 0x0A;  // the least status byte that fails the presence test

bool ParseOnOff(const std::string& text, bool& on) {
    if (text != "on" && text != "off") return false;
    on = text == "on";
    return true;
}

// The simulator runs inside the test programs too, under whatever locale they set: a decimal
// point is read without the C library's locale.
bool ParseDouble(const std::string& text, double& value) {
    const char* first = text.data() + (text.size() > 1 && text[0] == '+' ? 1 : 0);
    const char* end = text.data() + text.size();
    auto [stop, failure] = std::from_chars(first, end, value);
    return !text.empty() && failure == std::errc() && stop == end;
}

bool ParseLong(const std::string& text, int base, long& value) {
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, base);
    return !text.empty() && end == text.c_str() + text.size() && value >= 0;
}

}  // namespace

ConsoleCommands::ConsoleCommands(BoardSim& board) : board_(board) {}

ConsoleCommands::Outcome ConsoleCommands::Apply(const std::string& line) {
    std::istringstream words(line);
    std::string name, argument, second, extra;
    words >> name >> argument >> second >> extra;
    if (name.empty()) return Outcome::Done;
    if (name == "quit") return Outcome::Quit;
    if (!extra.empty()) return Outcome::Unknown;
    if (Counted(name, argument, second)) return Outcome::Done;
    if (!second.empty()) return Outcome::Unknown;
    return Switch(name, argument) || Valued(name, argument) ? Outcome::Done : Outcome::Unknown;
}

bool ConsoleCommands::Switch(const std::string& name, const std::string& argument) {
    bool on = false;
    if (!ParseOnOff(argument, on)) return false;
    if (name == "silent") {
        board_.SetSilent(on);
    } else if (name == "chip") {
        board_.SetChipPresent(on);
    } else if (name == "aux") {
        board_.SetAuxPresent(on);
    } else if (name == "garbage") {
        board_.SetGarbage(on);
    } else {
        return false;
    }
    return true;
}

bool ConsoleCommands::Valued(const std::string& name, const std::string& argument) {
    long number = 0;
    double value = 0;
    if (name == "status" && ParseLong(argument, 16, number) && number <= 0xFF) {
        board_.SetStatusAnswer(std::vector<uint8_t>{static_cast<uint8_t>(number), 0x00, 0xD2});
    } else if (name == "late" && ParseLong(argument, 10, number)) {
        board_.SetLateBy(std::chrono::milliseconds(number));
    } else if (name == "temp" && ParseDouble(argument, value)) {
        board_.SetTemperature(value);
    } else if (name == "supply" && ParseDouble(argument, value)) {
        board_.SetSupply(value);
    } else {
        return false;
    }
    return true;
}

// "drop N [AFTER]": drop N answers, after letting AFTER through. "hangup [N]": the line hangs up
// now, or as the request after the next N arrives. "notready N [HH]": the Nth presence answer from
// now carries status byte HH (0A when left out), once.
bool ConsoleCommands::Counted(const std::string& name, const std::string& first,
                              const std::string& second) {
    long count = 0, after = 0;
    const bool secondOk = second.empty() || ParseLong(second, 10, after);
    if (name == "drop" && ParseLong(first, 10, count) && secondOk) {
        board_.DropAnswers(static_cast<int>(count), static_cast<int>(after));
    } else if (name == "notready" && ParseLong(first, 10, count) &&
               (second.empty() || (ParseLong(second, 16, after) && after <= 0xFF))) {
        board_.SetStatusByteAt(static_cast<int>(count),
                               second.empty() ? kNotReady : static_cast<uint8_t>(after));
    } else if (name == "hangup" && second.empty() &&
               (first.empty() || ParseLong(first, 10, count))) {
        board_.HangUpAfter(static_cast<int>(count));
    } else {
        return false;
    }
    return true;
}

}  // namespace sim
