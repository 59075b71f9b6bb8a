// Validation and address range of single Intel HEX record lines.
#include <gtest/gtest.h>

#include "intelhex/IntelHexReader.h"

namespace {

// One input line with its expected outcome. The error text also selects the branch in the test
// body, so a valid case must use "" and not a null pointer.
struct LineCase {
    const char* line;
    const char* error;  // "" for a valid line
};

class ValidateLine : public testing::TestWithParam<LineCase> {};

TEST_P(ValidateLine, AcceptsOrNamesTheFault) {
    CIntelHexBasics basics;
    std::string error = "unchanged";
    // Starts as true so that the check below proves the validator cleared it. The basic class
    // skips none of these lines.
    bool skipped = true;
    bool valid = basics.ValidateIntelHexLine(GetParam().line, 2, false, &error, &skipped);
    EXPECT_FALSE(skipped);
    if (*GetParam().error == '\0') {
        EXPECT_TRUE(valid) << error;
    } else {
        EXPECT_FALSE(valid);
        EXPECT_EQ(error, GetParam().error);
    }
}

// The shortest possible record has 11 characters: colon, count, address, type and checksum. One
// digit less is "too short". A blank or a minus sign inside a field must fail, although common
// number parsers such as strtol accept both. In the line with count 08, the checksum E2 would be
// taken as the fifth data byte and the sixth is missing, so the data is blamed and not the
// checksum. The type 4 line without data has a correct checksum (0x04 + 0xFC = 0x100) and is
// refused for its count alone.
INSTANTIATE_TEST_SUITE_P(
    Lines, ValidateLine,
    testing::Values(
        LineCase{":0400100001020304E2", ""},
        LineCase{":0400100001020304e2", ""},         // lower-case digits
        LineCase{":0400100001020304E2 \t\r\n", ""},  // trailing white space
        LineCase{":00000001FF", ""}, LineCase{":020000040001F9", ""},
        LineCase{":0400100001020304E3",
                 "ValidateIntelHexLine: Checksum mismatch on line: :0400100001020304E3"},
        LineCase{":00000003FD", "ValidateIntelHexLine: Unrecognized record type: :00000003FD"},
        LineCase{":00000001F", "ValidateIntelHexLine: Line too short: :00000001F"},
        LineCase{"00000001FFFF",
                 "ValidateIntelHexLine: Unexpected starting character: 00000001FFFF"},
        LineCase{":G0000001FFF", "ValidateIntelHexLine: Failed to parse #data bytes: :G0000001FFF"},
        LineCase{":00 000001FF",
                 "ValidateIntelHexLine: Failed to parse loading address: :00 000001FF"},
        LineCase{":000000-1FFF", "ValidateIntelHexLine: Failed to parse record type: :000000-1FFF"},
        LineCase{":0400100001020Z04E2",
                 "ValidateIntelHexLine: Failed to parse data value: :0400100001020Z04E2"},
        // The count promises more data than the line holds.
        LineCase{":0800100001020304E2",
                 "ValidateIntelHexLine: Failed to parse data value: :0800100001020304E2"},
        LineCase{":04001000010203040",
                 "ValidateIntelHexLine: Failed to parse checksum: :04001000010203040"},
        // Anything after the checksum would otherwise pass unseen.
        LineCase{":0400100001020304E2FF",
                 "ValidateIntelHexLine: Failed to parse checksum: :0400100001020304E2FF"},
        // Address records must carry the bytes they are read from.
        LineCase{":00000004FC", "ValidateIntelHexLine: Failed to parse #data bytes: :00000004FC"},
        LineCase{":0200000500F9",
                 "ValidateIntelHexLine: Failed to parse #data bytes: :0200000500F9"}));

// The verbose flag sends the message to stderr, and the null pointers show that a caller may leave
// out both outputs. The record bytes add up to 0x1E, hence the computed 0x100 - 0x1E = 0xE2.
TEST(ValidateLineVerbose, PrintsTheComputedAndParsedChecksum) {
    CIntelHexBasics basics;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(basics.ValidateIntelHexLine(":0400100001020304E3", 1, true, nullptr, nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ValidateIntelHexLine: Checksum mismatch on line: :0400100001020304E3\n"
              "                      Computed E2   Parsed E3\n");
}

// The index counts from 0, so [2] is the third pair, 0Z. The error string checked in the table
// above has no index; only the verbose output does.
TEST(ValidateLineVerbose, NamesTheDataPairThatFailed) {
    CIntelHexBasics basics;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(basics.ValidateIntelHexLine(":0400100001020Z04E2", 1, true, nullptr, nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ValidateIntelHexLine: Failed to parse data value [2]: :0400100001020Z04E2\n");
}

// A skipped line counts as valid, so a caller must look at the skipped flag before using the line
// as a record.
TEST(ValidateLine, SkipListMatchesTextAndLineNumber) {
    CIntelHexReader reader;  // skips a "$" on line 1
    bool skipped = false;
    EXPECT_TRUE(reader.ValidateIntelHexLine("$", 1, false, nullptr, &skipped));
    EXPECT_TRUE(skipped);
    std::string error;
    EXPECT_FALSE(reader.ValidateIntelHexLine("$", 2, false, &error, &skipped));
    EXPECT_FALSE(skipped);
    EXPECT_EQ(error, "ValidateIntelHexLine: Line too short: $");

    reader.AddSkipLine("; comment", -1);
    EXPECT_TRUE(reader.ValidateIntelHexLine("; comment", 7, false, nullptr, &skipped));
    EXPECT_TRUE(skipped);
}

// Expected outputs for one line, where -1 stands for a value that the record does not set. segment
// is 1 when upper is a segment, 0 when it is the upper half of a linear address; base is 1 for a
// base address record.
struct RangeCase {
    const char* line;
    int32_t upper, low, high, segment, base;
};

class LineRange : public testing::TestWithParam<RangeCase> {};

TEST_P(LineRange, ReportsWhatTheRecordSets) {
    CIntelHexBasics basics;
    // All outputs start at 0, so an expected -1 can only come from the call itself.
    int32_t upper = 0, low = 0, high = 0, segment = 0, base = 0;
    ASSERT_TRUE(basics.IntelHexLineGetRange(GetParam().line, 1, false, &upper, &low, &high,
                                            &segment, &base));
    EXPECT_EQ(upper, GetParam().upper);
    EXPECT_EQ(low, GetParam().low);
    EXPECT_EQ(high, GetParam().high);
    EXPECT_EQ(segment, GetParam().segment);
    EXPECT_EQ(base, GetParam().base);
}

// Data at 0x10 with 4 bytes ends at 0x10 + 4 - 1 = 0x13, inclusive. The base record's value
// 0x00011234 is split into upper 1 and low 0x1234, with high left at -1 because no data range is
// given. The end record sets nothing.
INSTANTIATE_TEST_SUITE_P(Records, LineRange,
                         testing::Values(RangeCase{":0400100001020304E2", -1, 0x10, 0x13, -1, -1},
                                         RangeCase{":020000040001F9", 1, -1, -1, 0, -1},
                                         RangeCase{":020000021000EC", 0x1000, -1, -1, 1, -1},
                                         RangeCase{":0400000500011234B0", 1, 0x1234, -1, -1, 1},
                                         RangeCase{":00000001FF", -1, -1, -1, -1, -1}));

// The message must carry the name of the method that was called, not that of ValidateIntelHexLine.
// The five outputs are not read after the refusal, so they need no start values.
TEST(LineRange, RefusesWithItsOwnPrefix) {
    CIntelHexBasics basics;
    int32_t v[5];
    testing::internal::CaptureStderr();
    EXPECT_FALSE(
        basics.IntelHexLineGetRange(":00000003FD", 1, true, &v[0], &v[1], &v[2], &v[3], &v[4]));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "IntelHexLineGetRange: Unrecognized record type: :00000003FD\n");
}

}  // namespace
