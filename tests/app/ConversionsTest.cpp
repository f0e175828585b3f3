#include <gtest/gtest.h>

#include <optional>

#include "Conversions.h"
#include "QVPropertyPage.h"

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

TEST(ParseHex, BoxTextsCountCharactersNotBytes) {
    const std::pair<QString, int> cases[] = {
        {"1é", kHexBadDigit},      {"é", kHexBadDigit},  {"éé", kHexBadDigit}, {"1éé", kHexTooLong},
        {"a\u00A0", kHexBadDigit}, {"ｆ", kHexBadDigit}, {"Fa", kHexOk},       {"", kHexBadDigit},
    };
    for (const auto& [text, code] : cases) {
        uint8_t out = 0x99;
        EXPECT_EQ(ParseHex(text, out), code) << text.toStdString();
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
    EXPECT_DOUBLE_EQ(DecodeTemperature(0xFF, 0x80, false), 31.1);
}

TEST(NumberBoxes, RealsAndWholeNumbers) {
    double real = -1;
    EXPECT_TRUE(ParseDecimalReal(" \t38.1475 ", real));
    EXPECT_DOUBLE_EQ(real, 38.1475);
    EXPECT_TRUE(ParseDecimalReal("0", real));
    EXPECT_TRUE(ParseDecimalReal("-1", real));
    EXPECT_DOUBLE_EQ(real, -1);
    for (const char* bad : {"", "  ", "1x", "1 2", ".0", "-0", "inf", "nan", "0x10"})
        EXPECT_FALSE(ParseDecimalReal(bad, real)) << bad;
    int whole = 0;
    EXPECT_TRUE(ParseWholeNumber(" 31 ", whole));
    EXPECT_EQ(whole, 31);
    EXPECT_TRUE(ParseWholeNumber("-1", whole));
    for (const char* bad : {"", "3.5", "x", "1e2", "99999999999"})
        EXPECT_FALSE(ParseWholeNumber(bad, whole)) << bad;
    EXPECT_EQ(FormatReal(38.1475), "38.1475");
    EXPECT_EQ(FormatReal(0.0001 * 1000000), "100");
}
