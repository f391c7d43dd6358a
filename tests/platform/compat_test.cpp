// The same answers from the standard library's number conversions and from the bridges the
// browser build's library needs (platform/compat.h): this suite runs natively and under node.
#include "platform/compat.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace {

// Checks number writing, number reading and bit casting in compat against fixed expected answers.
// Two helpers print a value into a 64-character buffer and return it as a string, so the writing
// tests can compare plain text. The reading tests send a table of inputs through one parameterised
// body that checks the error code, the characters consumed and the resulting value together. The
// tests share no state.
template <class T>
std::string Text(T value) {
    char buf[64];
    const auto res = compat::to_chars(buf, buf + sizeof buf, value);
    EXPECT_EQ(res.ec, std::errc());
    // to_chars writes no terminating null, so the string must end at res.ptr.
    return std::string(buf, res.ptr);
}

std::string FixedText(float value) {
    char buf[64];
    const auto res = compat::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    EXPECT_EQ(res.ec, std::errc());
    return std::string(buf, res.ptr);
}

TEST(CompatToChars, ShortestTextThatReadsBack) {
    EXPECT_EQ(Text(0.1f), "0.1");
    EXPECT_EQ(Text(1.5f), "1.5");
    EXPECT_EQ(Text(-2.0f), "-2");
    EXPECT_EQ(Text(0.0f), "0");
    EXPECT_EQ(Text(-0.0f), "-0");
    EXPECT_EQ(Text(100.0f), "100");
    EXPECT_EQ(Text(1e20f), "1e+20");
    EXPECT_EQ(Text(1.25e-7f), "1.25e-07");
    EXPECT_EQ(Text(16777216.0f), "16777216");
    // The shortest digits that read back are 2.1474836e+09, 13 characters against 10 in fixed
    // form, so fixed wins and is written exactly, not padded to 2147483600.
    EXPECT_EQ(Text(2147483648.0f), "2147483648");  // every digit of a whole number
    EXPECT_EQ(Text(-3e9f), "-3e+09");  // shorter than its fixed form
    EXPECT_EQ(Text(0.3), "0.3");
    EXPECT_EQ(Text(1.017), "1.017");
    EXPECT_EQ(Text(1.0 / 3.0), "0.3333333333333333");
    EXPECT_EQ(Text(std::numeric_limits<float>::max()), "3.4028235e+38");
    EXPECT_EQ(Text(std::numeric_limits<float>::infinity()), "inf");
}

TEST(CompatToChars, FixedNotation) {
    EXPECT_EQ(FixedText(1e-5f), "0.00001");
    EXPECT_EQ(FixedText(123456.5f), "123456.5");
    EXPECT_EQ(FixedText(1e10f), "10000000000");
    EXPECT_EQ(FixedText(-3e9f), "-3000000000");
}

TEST(CompatToChars, TooSmallABufferIsReported) {
    char buf[3];
    // "0.125" needs five characters and the buffer holds three.
    EXPECT_EQ(compat::to_chars(buf, buf + sizeof buf, 0.125f).ec, std::errc::value_too_large);
}

struct ParseCase {
    const char* text;
    std::errc ec;
    size_t used;  // characters consumed
    float value;
};

class CompatFromChars : public testing::TestWithParam<ParseCase> {};

TEST_P(CompatFromChars, ReadsTheStandardsGrammar) {
    const ParseCase& c = GetParam();
    const std::string text = c.text;
    // No row parses successfully to -7, so a row that expects -7 shows that a failed read left the
    // variable untouched.
    float value = -7.0f;
    const auto res = compat::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    EXPECT_EQ(res.ec, c.ec);
    EXPECT_EQ(static_cast<size_t>(res.ptr - text.data()), c.used);
    // NaN is unequal even to itself, so that row needs isnan instead of a comparison.
    if (std::isnan(c.value)) EXPECT_TRUE(std::isnan(value));
    else EXPECT_EQ(value, c.value);
}

// In the last row 1e60 is beyond the float maximum of about 3.4e38: all four characters are
// consumed, yet the value stays as it was.
INSTANTIATE_TEST_SUITE_P(
    Floats, CompatFromChars,
    testing::Values(ParseCase{"1.5", std::errc(), 3, 1.5f}, ParseCase{"-0.25e2", std::errc(), 7, -25.0f},
                    ParseCase{".5", std::errc(), 2, 0.5f}, ParseCase{"3.", std::errc(), 2, 3.0f},
                    ParseCase{"2e", std::errc(), 1, 2.0f},  // an exponent without digits is not read
                    ParseCase{"7abc", std::errc(), 1, 7.0f}, ParseCase{"0x10", std::errc(), 1, 0.0f},  // no hexadecimal in general format
                    ParseCase{"inf", std::errc(), 3, std::numeric_limits<float>::infinity()},
                    ParseCase{"-Infinity", std::errc(), 9, -std::numeric_limits<float>::infinity()},
                    ParseCase{"nan", std::errc(), 3, std::numeric_limits<float>::quiet_NaN()},
                    ParseCase{"+1", std::errc::invalid_argument, 0, -7.0f},  // the value is left alone
                    ParseCase{" 1", std::errc::invalid_argument, 0, -7.0f}, ParseCase{"", std::errc::invalid_argument, 0, -7.0f},
                    ParseCase{"-", std::errc::invalid_argument, 0, -7.0f}, ParseCase{"1e60", std::errc::result_out_of_range, 4, -7.0f}));

TEST(CompatFromCharsOthers, IntegersAndDoubles) {
    const std::string text = "-42 0.1";
    int i = 0;
    double d = 0.0;
    // The range stops after "-42"; the double is then read from index 4, past the space, because
    // leading spaces are rejected.
    EXPECT_EQ(compat::from_chars(text.data(), text.data() + 3, i).ec, std::errc());
    EXPECT_EQ(i, -42);
    EXPECT_EQ(compat::from_chars(text.data() + 4, text.data() + text.size(), d).ec, std::errc());
    EXPECT_EQ(d, 0.1);
}

TEST(CompatBitCast, KeepsTheBits) {
    // Sign 0, exponent field 127 and an empty fraction make 1.0; the static_assert also requires
    // the cast to work at compile time.
    static_assert(compat::bit_cast<uint32_t>(1.0f) == 0x3f800000u);
    EXPECT_EQ(compat::bit_cast<float>(0xbf000000u), -0.5f);
}

}  // namespace
