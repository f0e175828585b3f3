// Byte texts and converter-word conversions shared by every page. Plain C++, no Qt.
// Every number is written and read in the program's own notation (a decimal point) whatever the
// locale the desktop's language puts in force: nothing here goes through the C library's
// locale-dependent conversions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Result codes of ParseHexPair, checked in this order.
enum HexParse : int {
    kHexOk = 0,
    kHexAbsent = 1,   // there is no text at all
    kHexTooLong = 2,  // more than two characters
    kHexBadDigit = 3  // a character that is not a hexadecimal digit, or an empty text
};

// One or two hex digits of either case; one digit is the low nibble. `out` is 0 unless the
// result is kHexOk.
int ParseHexPair(const std::optional<std::string_view>& text, uint8_t& out);
inline int ParseHexPair(std::string_view text, uint8_t& out) {
    return ParseHexPair(std::optional<std::string_view>(text), out);
}

// Two upper-case hex digits.
std::string FormatHexPair(uint8_t value);

// A signed 8.8 temperature word: whole degrees (two's complement) plus 1/256 of a degree.
double DecodeTemperature(uint8_t msb, uint8_t lsb, bool celsius);

// "%.15g": the shortest general form with up to 15 significant digits (100, 38.1475, 3.2768).
std::string FormatReal(double value);
// "%.Nf" with N = decimals: the sweep voltages and the logged temperatures ("%2.4f" is
// FormatFixed(v, 4); the width never matters with four decimals).
std::string FormatFixed(double value, int decimals);

// A decimal real number with optional blanks or tabs around it. Refuses an empty text, text that
// is not entirely one number, and a zero whose text does not begin with the digit 0.
bool ParseDecimalReal(std::string_view text, double& out);
// What a box that takes a real number accepts: ParseDecimalReal, or, where the desktop's language
// writes a decimal comma (its numeric keypad types one), the same text with one comma in place of
// the point. Any other comma is refused: "1,000" is no number where a comma groups thousands.
bool ParseTypedReal(std::string_view text, double& out, bool commaIsDecimalMark);
// Whether the language in force for numbers (LC_NUMERIC, as the desktop set it) writes a decimal
// comma. Only asked, never used to convert.
bool DesktopWritesDecimalComma();
// A whole decimal number (optional sign) with optional blanks or tabs around it, within 32 bits.
bool ParseWholeNumber(std::string_view text, int& out);

// How far a run got, in the program's notation (no thousands separator): "292 of 100000 cycles".
std::string CountText(long long done, long long total, std::string_view unit);
// How far a stopped run got: "Stopped after 292 of 100000 cycles."
std::string StoppedAfterText(long long done, long long total, std::string_view unit);
// A run's remaining time, rounded to what a person plans with: "about 40 s left",
// "about 12 min left", "about 4 h 58 min left".
std::string TimeLeftText(long long seconds);
