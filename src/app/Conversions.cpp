/*
 * Converts bytes, sensor temperatures and real or whole numbers to and from text. The parsers
 * check every character themselves before calling strtod or strtoll, so a library call only ever
 * sees a complete number.
 */
#include "Conversions.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

int ParseHexPair(const std::optional<std::string_view>& text, uint8_t& out) {
    // Out is zeroed first, so every failing code leaves it at 0.
    out = 0;
    if (!text) return kHexAbsent;
    // Length is checked before emptiness: "ABC" is too long, "" and "1G" are bad digits, and "0F"
    // gives 15.
    if (text->size() > 2) return kHexTooLong;
    if (text->empty()) return kHexBadDigit;
    int value = 0;
    for (char c : *text) {
        int digit = HexDigit(c);
        if (digit < 0) return kHexBadDigit;
        value = value * 16 + digit;
    }
    out = static_cast<uint8_t>(value);
    return kHexOk;
}

std::string FormatHexPair(uint8_t value) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

double DecodeTemperature(uint8_t msb, uint8_t lsb, bool celsius) {
    // The low byte counts in 1/256 steps and a set top bit makes the value negative: 0x19,0x80 is
    // 25.5 °C or 77.9 °F, and 0xFF,0x80 is -0.5 °C.
    double value = msb + lsb * 0.00390625;
    if (msb & 0x80) value -= 256;
    return celsius ? value : value * 1.8 + 32;
}

std::string FormatReal(double value) {
    char text[32];
    // Up to 15 significant digits, with no trailing zeros, so 0.1 prints as "0.1".
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

namespace {

std::string_view TrimBlanks(std::string_view text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool IsDecimalNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

}  // namespace

bool ParseDecimalReal(std::string_view text, double& out) {
    std::string body(TrimBlanks(text));
    if (body.empty()) return false;
    for (char c : body)
        if (!IsDecimalNumberChar(c)) return false;  // no hex, inf or nan
    char* end = nullptr;
    double value = std::strtod(body.c_str(), &end);
    if (end != body.c_str() + body.size()) return false;
    // A zero not written with a leading '0', such as "-0" or ".0", is refused.
    if (value == 0 && body[0] != '0') return false;
    out = value;
    return true;
}

bool ParseWholeNumber(std::string_view text, int& out) {
    std::string body(TrimBlanks(text));
    if (body.empty()) return false;
    // A lone "+" or "-" has no digits after the sign and is refused.
    size_t digits = (body[0] == '+' || body[0] == '-') ? 1 : 0;
    if (digits == body.size()) return false;
    for (size_t i = digits; i < body.size(); ++i)
        if (body[i] < '0' || body[i] > '9') return false;
    errno = 0;
    long long value = std::strtoll(body.c_str(), nullptr, 10);
    // Values past the 32-bit range, such as "3000000000", are refused rather than cut down.
    if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return false;
    out = static_cast<int>(value);
    return true;
}
