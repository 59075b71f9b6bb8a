/*
 * Checks the parameter object that sits between a text and the typed values read from it. Parse
 * keeps the source text and fills a name/value list; GetPort, GetString and GetInt then look names
 * up without regard to case and fall back to a default. Copies are checked to be independent of
 * their source.
 */
#include "transport/CommunicationParameters.h"

#include <gtest/gtest.h>

namespace {

TEST(CommunicationParameters, ParseKeepsTextAndReportsErrors) {
    CCommunicationParameters parameters;
    EXPECT_EQ(parameters.Parse("port=com3\nBaudRate=115200\n"), "");
    EXPECT_EQ(parameters.GetSourceText(), "port=com3\nBaudRate=115200\n");
    EXPECT_EQ(parameters.GetPort(), "com3");
    EXPECT_EQ(parameters.GetString("baudrate", "x"), "115200");

    // A null text is kept as empty and therefore reported as an empty one.
    EXPECT_EQ(parameters.Parse(nullptr), "Empty string!");
    EXPECT_EQ(parameters.GetSourceText(), "");
    // An error names the text at the point where parsing stopped.
    EXPECT_EQ(parameters.Parse("=1"), "NAME COULD NOT BE DETERMINED IN =1");
}

TEST(CommunicationParameters, MissingNamesGiveDefaults) {
    CCommunicationParameters parameters;
    EXPECT_EQ(parameters.GetPort(), "");
    ASSERT_EQ(parameters.Parse("A=1"), "");
    EXPECT_EQ(parameters.GetPort(), "");
    EXPECT_EQ(parameters.GetString("B", "fallback"), "fallback");
    // A null default is turned into an empty string, so the result can be used without a check.
    EXPECT_EQ(parameters.GetString("B", nullptr), "");
    EXPECT_EQ(parameters.GetInt("B", 77), 77);
}

struct IntCase {
    const char* value;
    int32_t expected;  // kDefault where the value is not a number
};

constexpr int32_t kDefault = -999;

class GetIntCases : public testing::TestWithParam<IntCase> {};

TEST_P(GetIntCases, ReadsNumberOrGivesDefault) {
    CCommunicationParameters parameters;
    // The quotes keep a value such as "1 2" together. Without them the one-line form would end it
    // at the blank, and GetInt would see a plain 1.
    std::string text = std::string("N=\"") + GetParam().value + "\"";
    ASSERT_EQ(parameters.Parse(text.c_str()), "");
    EXPECT_EQ(parameters.GetInt("n", kDefault), GetParam().expected) << GetParam().value;
}

// 0xFFFFFFFF fills all 32 bits and reads as -1. A plus sign, a prefix without digits, or a stray
// character at the end gives the default, never a partial number.
INSTANTIATE_TEST_SUITE_P(Forms, GetIntCases,
                         testing::Values(IntCase{"115200", 115200}, IntCase{"0x1C200", 115200},
                                         IntCase{"0X1c200", 115200}, IntCase{"0b101", 5},
                                         IntCase{"0B101", 5}, IntCase{"-17", -17},
                                         IntCase{"0xFFFFFFFF", -1}, IntCase{"12a", kDefault},
                                         IntCase{"+5", kDefault}, IntCase{"0x", kDefault},
                                         IntCase{"1 2", kDefault}, IntCase{"0b102", kDefault}));

TEST(CommunicationParameters, CopiesCarryTextAndValues) {
    CCommunicationParameters original;
    ASSERT_EQ(original.Parse("PORT=COM3 BAUDRATE=0x10"), "");
    CCommunicationParameters copied(original);
    CCommunicationParameters assigned;
    assigned.CopyFrom(original);
    // Parsing the original again after copying shows that neither copy shares its text or values.
    ASSERT_EQ(original.Parse("PORT=COM9"), "");

    for (const CCommunicationParameters* p : {&copied, &assigned}) {
        EXPECT_EQ(p->GetSourceText(), "PORT=COM3 BAUDRATE=0x10");
        EXPECT_EQ(p->GetPort(), "COM3");
        EXPECT_EQ(p->GetInt("BAUDRATE", 0), 16);
    }
    CNameValueList values = copied.GetValues();
    EXPECT_EQ(values.ToString(), "BAUDRATE=0x10\nPORT=COM3\n");
}

}  // namespace
