/*
 * Answers the SCPI text a program writes to the simulated source-measure unit. Handle splits a
 * message at semicolons. Command matches each header against a fixed list and either changes the
 * model's settings or produces an answer. Reading computes a measurement from the source level and
 * the load. Only the last answer in a message is returned, ending in a newline; settings and
 * unknown commands answer nothing.
 */
#include "SourceMeterModel.h"

#include <cctype>
#include <charconv>
#include <vector>

namespace gpibsim {

namespace {

// The cast to unsigned char keeps toupper defined for bytes above 7Fh.
std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Empty or all-blank text gives an empty string.
std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Keeps empty pieces, so "a;;b" gives three pieces and an empty text gives one empty piece.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

// The instrument speaks "%+.6E" with a decimal point whatever locale the program that loaded
// this library runs in, so no conversion here goes through the C library's locale.
std::string Number(double value) {
    char text[32];
    auto [end, failure] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 6);
    if (failure != std::errc()) return "+0.000000E+00";
    // to_chars writes a lower-case e, which is upper-cased here; for example 1.0 gives
    // "+1.000000E+00" and -0.5 gives "-5.000000E-01".
    std::string number = Upper(std::string(text, end));
    return number[0] == '-' ? number : "+" + number;
}

// Like the instrument, takes the number at the front of the argument and ignores the rest.
double LeadingNumber(const std::string& argument) {
    const char* first = argument.data();
    const char* last = first + argument.size();
    // from_chars accepts no leading '+', so it is skipped here. Text without a number leaves 0;
    // for example "2.5V" gives 2.5 and "V" gives 0.
    if (first != last && *first == '+') ++first;
    double value = 0;
    std::from_chars(first, last, value);
    return value;
}

}  // namespace

std::optional<std::string> SourceMeterModel::Handle(const std::string& message) {
    std::optional<std::string> reply;
    for (const std::string& part : Split(message, ';')) {
        std::string command = Trim(part);
        if (command.empty()) continue;
        // Each answer replaces the one before, so "*IDN?;OUTP?" returns only the output state.
        if (auto answer = Command(command)) reply = *answer + "\n";
    }
    return reply;
}

std::optional<std::string> SourceMeterModel::Command(const std::string& command) {
    // The header is matched upper-cased with one leading colon dropped, while the argument keeps
    // its case. Only the exact spellings below match, so a long form such as SOURCE:VOLT falls
    // through and is ignored.
    std::string header = Upper(command);
    std::string argument;
    if (size_t blank = header.find(' '); blank != std::string::npos) {
        argument = Trim(command.substr(blank + 1));
        header = header.substr(0, blank);
    }
    if (!header.empty() && header[0] == ':') header.erase(0, 1);

    if (header == "*IDN?") return identity;
    if (header == "OUTP:STAT?" || header == "OUTP?") return outputOn ? "1" : "0";
    if (header == "OUTP:STAT" || header == "OUTP") {
        // Any argument other than 1 or ON, an empty one included, turns the output off.
        outputOn = argument == "1" || Upper(argument) == "ON";
        return std::nullopt;
    }
    if (header == "SOUR:FUNC:MODE?") return function;
    if (header == "SOUR:VOLT:LEV:AMPL?") return Number(voltLevel);
    if (header == "SOUR:CURR:LEV:AMPL?") return Number(currLevel);
    if (header == "SOUR:VOLT:IMM:AMPL" || header == "SOUR:VOLT:LEV:AMPL") {
        voltLevel = LeadingNumber(argument);
        // Only voltage changes reach the listener; current changes tell no one.
        if (onVoltLevel) onVoltLevel(voltLevel);
        return std::nullopt;
    }
    if (header == "SOUR:CURR:IMM:AMPL" || header == "SOUR:CURR:LEV:AMPL") {
        currLevel = LeadingNumber(argument);
        return std::nullopt;
    }
    if (header == "FORM:ELEM") {
        // The elements choose which values READ? produces, and in what order.
        elements = Upper(argument);
        return std::nullopt;
    }
    if (header == "READ?") return Reading();
    return std::nullopt;  // range and other settings change nothing that is simulated
}

std::string SourceMeterModel::Reading() {
    double ohms = load ? load() : 10000.0;
    // A non-positive load is treated as one milliohm, so the division stays finite.
    if (ohms <= 0) ohms = 1e-3;
    // Any function not starting with CURR counts as voltage sourcing. For example, 1 V across
    // 10000 ohms reads +1.000000E+00 volts and +1.000000E-04 amps; in CURR mode, 1e-3 A across the
    // same load gives 10 V.
    bool forcingVoltage = Upper(function).rfind("CURR", 0) != 0;
    double volts = forcingVoltage ? voltLevel : currLevel * ohms;
    double amps = forcingVoltage ? voltLevel / ohms : currLevel;
    std::string text;
    // Unknown element names are left out rather than reported as zero; TIME reports how many
    // readings came before this one.
    for (const std::string& element : Split(elements, ',')) {
        std::string name = Trim(element);
        double value = 0;
        if (name.rfind("VOLT", 0) == 0)
            value = volts;
        else if (name.rfind("CURR", 0) == 0)
            value = amps;
        else if (name.rfind("RES", 0) == 0)
            value = 9.91e37;  // the instrument's "not measured"
        else if (name == "TIME")
            value = readings_;
        else if (name.rfind("STAT", 0) == 0)
            value = 21508;
        else
            continue;
        if (!text.empty()) text += ',';
        text += Number(value);
    }
    // The count grows even when no element produced a value.
    readings_ += 1;
    return text;
}

}  // namespace gpibsim
