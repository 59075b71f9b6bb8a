/*
 * Runs tables of texts through ParseHexByteSequence and ParseNumber and compares the result flag
 * and the parsed values. Output variables start with marker values, so the tests also notice a
 * write past the capacity or a number changed by a refused text. Separate tests cover a token
 * count just over the limit and a null text.
 */
#include "support/NumberText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The bytes are compared only when ok is true; after a refusal, neither the count nor the output
// within the capacity is checked.
struct HexCase {
    const char* text;
    uint32_t capacity;
    bool ok;
    std::vector<uint8_t> bytes;
};

class HexByteSequence : public testing::TestWithParam<HexCase> {};

TEST_P(HexByteSequence, Parses) {
    const HexCase& c = GetParam();
    // One byte more than the parser is told about serves as a guard and must still be 0xEE
    // afterwards, also when the text has too many tokens.
    std::vector<uint8_t> out(c.capacity + 1, 0xEE);
    uint32_t count = 99;
    EXPECT_EQ(ParseHexByteSequence(c.text, out.data(), c.capacity, &count), c.ok) << c.text;
    if (c.ok) {
        ASSERT_EQ(count, c.bytes.size());
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + count), c.bytes);
    }
    EXPECT_EQ(out[c.capacity], 0xEE) << "wrote past capacity";
}

// A token is one or two hex digits with an optional 0x, 0X or X in front. The X counts only as a
// prefix, so 1X and 00X1 fail, and a text without tokens fails as well.
INSTANTIATE_TEST_SUITE_P(Cases, HexByteSequence,
                         testing::Values(HexCase{"01 02 FF", 8, true, {0x01, 0x02, 0xFF}},
                                         HexCase{"0x10 0X20", 8, true, {0x10, 0x20}},
                                         HexCase{"X1F\t\n ff", 8, true, {0x1F, 0xFF}},
                                         HexCase{"  a  ", 8, true, {0x0A}},
                                         HexCase{"100", 8, false, {}}, HexCase{"1G", 8, false, {}},
                                         HexCase{"1X", 8, false, {}}, HexCase{"00X1", 8, false, {}},
                                         HexCase{"", 8, false, {}}, HexCase{" \t ", 8, false, {}},
                                         HexCase{"01 02 03", 2, false, {}},
                                         HexCase{"01 02", 2, true, {1, 2}},
                                         HexCase{"-1", 8, false, {}}));

TEST(HexByteSequenceLimits, MoreTokensThanCapacityFail) {
    std::string text;
    for (int i = 0; i < 129; ++i) {
        text += "AB ";
    }
    std::vector<uint8_t> out(129);
    uint32_t count = 0;
    EXPECT_FALSE(ParseHexByteSequence(text.c_str(), out.data(), 128, &count));
    // Each token takes three characters, so this cuts the 129th and leaves exactly 128 with a
    // trailing space.
    text.resize(text.size() - 3);
    EXPECT_TRUE(ParseHexByteSequence(text.c_str(), out.data(), 128, &count));
    EXPECT_EQ(count, 128u);
}

struct NumberCase {
    const char* text;
    bool ok;
    int32_t value;
};

class Number : public testing::TestWithParam<NumberCase> {};

TEST_P(Number, Parses) {
    const NumberCase& c = GetParam();
    int32_t value = 12345;
    EXPECT_EQ(ParseNumber(c.text, &value), c.ok) << c.text;
    // A refused text must leave the caller's value as it was, which is why 12345 is expected then.
    EXPECT_EQ(value, c.ok ? c.value : 12345) << c.text;
}

// Decimal must fit a signed 32-bit integer, while hexadecimal may fill all 32 bits, so 0xFFFFFFFF
// gives -1. Leading zeros do not count towards the size: 0x000000001 has nine digits and is still
// 1. A minus sign is accepted, a plus sign is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, Number,
    testing::Values(
        NumberCase{"42", true, 42}, NumberCase{"-42", true, -42}, NumberCase{"0x2A", true, 42},
        NumberCase{"0X2a", true, 42}, NumberCase{"0b101010", true, 42}, NumberCase{"0B1", true, 1},
        NumberCase{"0x1C200", true, 115200}, NumberCase{"007", true, 7},
        NumberCase{"0xFFFFFFFF", true, -1}, NumberCase{"0x000000001", true, 1},
        NumberCase{"2147483647", true, 2147483647}, NumberCase{"-2147483648", true, INT32_MIN},
        // Out of the 32-bit range: not a number rather than a wrapped value.
        NumberCase{"2147483648", false, 0}, NumberCase{"-2147483649", false, 0},
        NumberCase{"99999999999999999999", false, 0}, NumberCase{"0x100000000", false, 0},
        // Base-2 keeps the low 32 bits.
        NumberCase{"0b100000000000000000000000000000001", true, 1}, NumberCase{"0x", false, 0},
        NumberCase{"0b", false, 0}, NumberCase{"0b102", false, 0}, NumberCase{"42h", false, 0},
        NumberCase{"-", false, 0}, NumberCase{"+5", false, 0}, NumberCase{"", false, 0},
        NumberCase{"4 2", false, 0}, NumberCase{"12a", false, 0}, NumberCase{"--1", false, 0}));

TEST(NumberNull, NullIsNotANumber) {
    int32_t value = 3;
    EXPECT_FALSE(ParseNumber(nullptr, &value));
    EXPECT_EQ(value, 3);
}

}  // namespace
