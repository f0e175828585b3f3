/*
 * Converts between bytes, text and numbers without the C library's locale-dependent conversions:
 * hex pairs by hand, reals and whole numbers through std::to_chars and std::from_chars, and run
 * progress as built-up texts. The parsers trim blanks, screen the characters first, and then
 * demand that from_chars consume the whole remaining text.
 */
#include "Conversions.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdint>
#include <system_error>

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

int ParseHexPair(const std::optional<std::string_view>& text, uint8_t& out) {
    out = 0;
    if (!text) return kHexAbsent;
    // Length is tested before the digits, so "ABC" gives kHexTooLong rather than kHexBadDigit.
    if (text->size() > 2) return kHexTooLong;
    if (text->empty()) return kHexBadDigit;
    int value = 0;
    for (char c : *text) {
        int digit = HexDigit(c);
        if (digit < 0) return kHexBadDigit;
        // Example: "1f" gives 1 × 16 + 15 = 31; a single "f" gives 15.
        value = value * 16 + digit;
    }
    out = static_cast<uint8_t>(value);
    return kHexOk;
}

std::string FormatHexPair(uint8_t value) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    // The high nibble picks the first digit: A5h gives "A" then "5".
    return {kDigits[value >> 4], kDigits[value & 0x0F]};
}

double DecodeTemperature(uint8_t msb, uint8_t lsb, bool celsius) {
    // The low byte adds 1/256 degree per count, and a set top bit makes the whole part negative.
    // Example: msb FFh, lsb 80h gives 255.5 - 256 = -0.5 °C, or -0.5 × 1.8 + 32 = 31.1 °F.
    double value = msb + lsb * 0.00390625;
    if (msb & 0x80) value -= 256;
    return celsius ? value : value * 1.8 + 32;
}

// std::to_chars with a precision writes what printf writes in the "C" locale, whatever locale
// the desktop's language put in force.
std::string FormatReal(double value) {
    char text[32];
    // A general form with 15 significant digits needs far fewer than 32 characters; should
    // to_chars still fail, the text is empty.
    auto [end, failure] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
    return failure == std::errc() ? std::string(text, end) : std::string();
}

std::string FormatFixed(double value, int decimals) {
    char text[400];  // the longest double in fixed notation with a few decimals
    auto [end, failure] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    // Any conversion error gives an empty string rather than a partial number.
    return failure == std::errc() ? std::string(text, end) : std::string();
}

namespace {

std::string_view TrimBlanks(std::string_view text) {
    // Only spaces and tabs are trimmed; an all-blank text becomes empty.
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool IsDecimalNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// std::from_chars reads the whole text as one number, never in the locale's notation; it takes
// no '+', so a plus sign (and only a plus sign) is stepped over here.
template <typename Number>
bool ParseEntireText(std::string_view body, Number& value) {
    // The plus is dropped only when more follows and that is not a minus, so "+" alone and "+-1"
    // keep it and from_chars refuses them.
    if (body.size() > 1 && body[0] == '+' && body[1] != '-') body.remove_prefix(1);
    const char* end = body.data() + body.size();
    auto [stop, failure] = std::from_chars(body.data(), end, value);
    // Both are required: "1.5x" stops before its end and is refused, and a value out of range
    // reports an error.
    return failure == std::errc() && stop == end;
}

}  // namespace

bool ParseDecimalReal(std::string_view text, double& out) {
    std::string_view body = TrimBlanks(text);
    if (body.empty()) return false;
    for (char c : body)
        if (!IsDecimalNumberChar(c)) return false;  // no hex, inf or nan
    double value = 0;
    if (!ParseEntireText(body, value)) return false;
    // A zero is accepted only when the text starts with the digit 0: "0.0" passes, while ".0",
    // "-0" and "+0" are refused.
    if (value == 0 && body[0] != '0') return false;
    out = value;
    return true;
}

bool ParseTypedReal(std::string_view text, double& out, bool commaIsDecimalMark) {
    if (ParseDecimalReal(text, out)) return true;
    if (!commaIsDecimalMark) return false;
    // Example: "3,5" becomes "3.5" and parses; "1,000,0" has two commas and "1,5.0" also has a
    // point, so both are refused.
    if (std::count(text.begin(), text.end(), ',') != 1 || text.find('.') != text.npos) return false;
    std::string pointed(text);
    pointed[pointed.find(',')] = '.';
    return ParseDecimalReal(pointed, out);
}

bool DesktopWritesDecimalComma() {
    const lconv* numbers = std::localeconv();
    // Only a decimal point of exactly "," counts; a null result or field counts as no comma.
    return numbers && numbers->decimal_point && std::string_view(numbers->decimal_point) == ",";
}

bool ParseWholeNumber(std::string_view text, int& out) {
    std::string_view body = TrimBlanks(text);
    if (body.empty()) return false;
    // One leading sign and digits only, so "1.0" and "1e3" are refused before any conversion.
    for (size_t i = (body[0] == '+' || body[0] == '-') ? 1 : 0; i < body.size(); ++i)
        if (body[i] < '0' || body[i] > '9') return false;
    // Reading into int32_t makes from_chars refuse anything beyond 32 bits, such as "2147483648".
    int32_t value = 0;
    if (!ParseEntireText(body, value)) return false;
    out = value;
    return true;
}

std::string CountText(long long done, long long total, std::string_view unit) {
    return std::to_string(done) + " of " + std::to_string(total) + " " + std::string(unit);
}

std::string StoppedAfterText(long long done, long long total, std::string_view unit) {
    return "Stopped after " + CountText(done, total, unit) + ".";
}

std::string TimeLeftText(long long seconds) {
    // Under a minute the seconds show, at least 1: zero seconds reads "about 1 s left".
    if (seconds < 60) return "about " + std::to_string(std::max(seconds, 1LL)) + " s left";
    // Minutes round to the nearest: 89 s gives (89 + 30) / 60 = 1 min, 90 s gives 2 min, and 3599
    // s gives 60 and so the hour form "about 1 h 0 min left".
    const long long minutes = (seconds + 30) / 60;
    if (minutes < 60) return "about " + std::to_string(minutes) + " min left";
    return "about " + std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) +
           " min left";
}
