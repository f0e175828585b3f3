/*
 * Unit tests for the program's text and number conversions: hex bytes with their result codes,
 * temperature decoding, decimal and whole-number parsing, number formatting checked against
 * C-locale printf, the comma as a decimal mark, and the texts that report a run's progress.
 * Several tests depend on the C library's locale. One test checks that the locale named for the
 * run is really in force, and another saves and restores LC_NUMERIC.
 */
#include <gtest/gtest.h>
#include <locale.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "Conversions.h"
#include "QVPropertyPage.h"

// out starts at 0x99 so the checks show that every failure also writes 0 to it.
TEST(ParseHexPair, ResultCodesAndValues) {
    struct Case {
        std::optional<std::string_view> text;
        int code;
        uint8_t value;
    } cases[] = {
        {"A", kHexOk, 0x0A},           {"a", kHexOk, 0x0A},     {"0a", kHexOk, 0x0A},
        {"FF", kHexOk, 0xFF},          {"ff", kHexOk, 0xFF},    {"7", kHexOk, 0x07},
        {"100", kHexTooLong, 0},       {"G1", kHexBadDigit, 0}, {"1G", kHexBadDigit, 0},
        {" 1", kHexBadDigit, 0},       {"-1", kHexBadDigit, 0}, {"", kHexBadDigit, 0},
        {std::nullopt, kHexAbsent, 0}, {"G12", kHexTooLong, 0},
    };
    for (const auto& c : cases) {
        uint8_t out = 0x99;
        EXPECT_EQ(ParseHexPair(c.text, out), c.code) << (c.text ? *c.text : "<absent>");
        EXPECT_EQ(out, c.value) << (c.text ? *c.text : "<absent>");
    }
}

// QString length counts characters, so "1é" is two long and has a bad digit, while "1éé" is three
// long and too long.
TEST(ParseHex, BoxTextsCountCharactersNotBytes) {
    const std::pair<QString, int> cases[] = {
        {"1é", kHexBadDigit},      {"é", kHexBadDigit},  {"éé", kHexBadDigit}, {"1éé", kHexTooLong},
        {"a\u00A0", kHexBadDigit}, {"ｆ", kHexBadDigit}, {"Fa", kHexOk},       {"", kHexBadDigit},
    };
    for (const auto& [text, code] : cases) {
        uint8_t out = 0x99;
        EXPECT_EQ(ParseHex(text, out), code) << text.toStdString();
        // Only "Fa" succeeds, giving 0xFA; every failure leaves 0.
        EXPECT_EQ(out, code == kHexOk ? 0xFA : 0) << text.toStdString();
    }
}

TEST(FormatHexPair, TwoUpperCaseDigits) {
    EXPECT_EQ(FormatHexPair(0x0A), "0A");
    EXPECT_EQ(FormatHexPair(0x00), "00");
    EXPECT_EQ(FormatHexPair(0xAB), "AB");
}

TEST(DecodeTemperature, SignedEightDotEight) {
    struct Case {
        uint8_t msb, lsb;
        double celsius;
    } cases[] = {
        {0x19, 0x80, 25.5}, {0x00, 0x00, 0.0},   {0x7F, 0xFF, 127.99609375},
        {0xFF, 0x80, -0.5}, {0xE7, 0x00, -25.0}, {0x80, 0x00, -128.0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(DecodeTemperature(c.msb, c.lsb, true), c.celsius);
    // With the third argument false, the same bytes read differently.
    EXPECT_DOUBLE_EQ(DecodeTemperature(0xFF, 0x80, false), 31.1);
}

TEST(NumberBoxes, RealsAndWholeNumbers) {
    double real = -1;
    EXPECT_TRUE(ParseDecimalReal(" \t38.1475 ", real));
    EXPECT_DOUBLE_EQ(real, 38.1475);
    EXPECT_TRUE(ParseDecimalReal("0", real));
    EXPECT_TRUE(ParseDecimalReal("-1", real));
    EXPECT_DOUBLE_EQ(real, -1);
    // A bare ".0", "-0", inf, nan and hex forms are all refused.
    for (const char* bad : {"", "  ", "1x", "1 2", ".0", "-0", "inf", "nan", "0x10"})
        EXPECT_FALSE(ParseDecimalReal(bad, real)) << bad;
    int whole = 0;
    EXPECT_TRUE(ParseWholeNumber(" 31 ", whole));
    EXPECT_EQ(whole, 31);
    EXPECT_TRUE(ParseWholeNumber("-1", whole));
    // "99999999999" is beyond int range and is refused.
    for (const char* bad : {"", "3.5", "x", "1e2", "99999999999"})
        EXPECT_FALSE(ParseWholeNumber(bad, whole)) << bad;
    EXPECT_EQ(FormatReal(38.1475), "38.1475");
    // 0.0001 * 1000000 is not exactly 100 in binary, yet it prints as "100".
    EXPECT_EQ(FormatReal(0.0001 * 1000000), "100");
}

// The runs under a language with a decimal comma prove nothing unless that language is in
// force: the C library itself writes a comma there (a locale that was never generated fails here).
TEST(Locale, TheLanguageOfTheRunIsInForce) {
    const char* all = std::getenv("LC_ALL");
    // A non-empty LC_ALL overrides LANG, as in POSIX.
    const char* lang = all && *all ? all : std::getenv("LANG");
    const std::string name = lang ? lang : "";
    const bool comma = name.starts_with("de_DE") || name.starts_with("fr_FR");
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 0.5);
    EXPECT_EQ(std::string(text), comma ? "0,5" : "0.5") << "locale " << name;
}

// What printf writes in the "C" locale, whatever locale is in force.
std::string CPrintf(const char* format, double value) {
    // uselocale changes only this thread's locale; the previous one is restored and the "C" locale
    // freed before returning.
    locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    locale_t previous = uselocale(c);
    // 512 bytes holds the widest case: "%2.4f" of the largest double gives 309 digits, a point and
    // 4 decimals, 314 characters.
    char text[512];
    std::snprintf(text, sizeof text, format, value);
    uselocale(previous);
    freelocale(c);
    return text;
}

TEST(NumberText, ThePointWhateverTheLocale) {
    const double values[] = {
        38.1475, 0.5,       -0.5,         100,     3.2768,  1.25001728, 1e-7,
        1.5e20,  0.1 + 0.2, 2.0 / 3,      0,       -0.0,    5e-324,     1.7976931348623157e308,
        25.5,    -128,      127.99609375, 0.00005, 0.00015, 12345.67895};
    for (double v : values) {
        // FormatReal must match "%.15g" and FormatFixed must match "%.Nf" for each value,
        // including -0.0, the smallest denormal and the halfway cases 0.00005 and 0.00015.
        EXPECT_EQ(FormatReal(v), CPrintf("%.15g", v)) << v;
        EXPECT_EQ(FormatFixed(v, 4), CPrintf("%2.4f", v)) << v;
        EXPECT_EQ(FormatFixed(v, 1), CPrintf("%.1f", v)) << v;
    }
    EXPECT_EQ(FormatFixed(0.5, 4), "0.5000");
    EXPECT_EQ(FormatReal(1.25001728), "1.25001728");
}

TEST(NumberText, TextsAreReadInTheProgramsNotationOnly) {
    double real = -1;
    EXPECT_TRUE(ParseDecimalReal("0.5", real));
    EXPECT_DOUBLE_EQ(real, 0.5);
    // A sign and an exponent are accepted: "+1.5e1" is 15.
    EXPECT_TRUE(ParseDecimalReal("+1.5e1", real));
    EXPECT_DOUBLE_EQ(real, 15);
    for (const char* bad : {"0,5", "1,000", "+-1", "1e999", "+"})
        EXPECT_FALSE(ParseDecimalReal(bad, real)) << bad;
    int whole = 0;
    EXPECT_TRUE(ParseWholeNumber("+7", whole));
    EXPECT_EQ(whole, 7);
    // INT32_MIN is accepted, and 2147483648, one past INT32_MAX, is refused below.
    EXPECT_TRUE(ParseWholeNumber("-2147483648", whole));
    EXPECT_EQ(whole, INT32_MIN);
    for (const char* bad : {"+-7", "1,0", "2147483648", "+"})
        EXPECT_FALSE(ParseWholeNumber(bad, whole)) << bad;
}

// Where the desktop writes a decimal comma, a comma typed out of habit stands for the point;
// elsewhere a comma groups thousands, and "1,000" is refused rather than read as 1.
TEST(NumberText, ACommaIsTheDecimalMarkOnlyWhereTheDesktopWritesOne) {
    struct Case {
        const char* text;
        bool okWithComma;
        bool okWithPoint;
        double value;
    } cases[] = {
        {"0,5", true, false, 0.5},
        {"-0,5", true, false, -0.5},
        {" 38,1475 ", true, false, 38.1475},
        {",5", true, false, 0.5},
        {"1,", true, false, 1},
        {"0,0", true, false, 0},
        {"1,000", true, false, 1},
        {"0.5", true, true, 0.5},
        {"1,2,3", false, false, 0},
        {"1.2,3", false, false, 0},
        {"1,2.3", false, false, 0},
        {",", false, false, 0},
        {"1.000,5", false, false, 0},
        {"1 000,5", false, false, 0},
        {"0x1,8", false, false, 0},
        {",0", false, false, 0},
    };
    for (const Case& c : cases)
        for (bool comma : {true, false}) {
            // Each text is tried in both modes. real starts at -99, and a refusal must leave it
            // unchanged, unlike the hex parsers, which write 0.
            const bool ok = comma ? c.okWithComma : c.okWithPoint;
            double real = -99;
            EXPECT_EQ(ParseTypedReal(c.text, real, comma), ok) << c.text << " comma " << comma;
            EXPECT_DOUBLE_EQ(real, ok ? c.value : -99) << c.text;
        }
}

// The decimal mark is the numeric language's (LC_NUMERIC), whatever the others say.
TEST(NumberText, TheDesktopsDecimalMarkIsTheNumericLanguages) {
    // Copied into a string, because the pointer setlocale returns may be overwritten by the next
    // call.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_FALSE(DesktopWritesDecimalComma());
    for (const char* comma : {"de_DE.UTF-8", "fr_FR.UTF-8"}) {
        // A locale not installed on the machine is skipped rather than failed.
        if (!std::setlocale(LC_NUMERIC, comma)) continue;  // not installed here
        EXPECT_TRUE(DesktopWritesDecimalComma()) << comma;
    }
    // Restores the numeric locale, so later tests run under the one they started with.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// How far a run got, in the program's notation whatever the desktop's language (this test runs
// under de_DE and fr_FR too): no thousands separator.
TEST(RunText, CountsAndTimeLeft) {
    EXPECT_EQ(StoppedAfterText(292, 100000, "cycles"), "Stopped after 292 of 100000 cycles.");
    EXPECT_EQ(CountText(1024, 1024, "samples"), "1024 of 1024 samples");
    struct Case {
        long long seconds;
        const char* text;
    } cases[] = {
        {0, "about 1 s left"},
        {40, "about 40 s left"},
        {59, "about 59 s left"},
        {60, "about 1 min left"},
        {89, "about 1 min left"},
        {90, "about 2 min left"},
        {3569, "about 59 min left"},
        {3570, "about 1 h 0 min left"},
        {17880, "about 4 h 58 min left"},
        {100000, "about 27 h 47 min left"},
    };
    // Under a minute the text counts seconds, and 0 shows as 1 s. Minutes are rounded: 89 s gives
    // 1 min and 90 s gives 2 min. From 3570 s, which rounds to 60 min, hours appear: 100000 s is
    // 27 h 46 min 40 s, so it reads 27 h 47 min.
    for (const Case& c : cases) EXPECT_EQ(TimeLeftText(c.seconds), c.text) << c.seconds;
}
