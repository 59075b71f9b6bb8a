/*
 * Pins down how names and values get into a list and out again. Names are trimmed and upper-cased
 * by TrimRange and NormalizeName before they are stored or looked up, while values keep their
 * case. ParseText chooses between a multi-line and a one-line form, and the tables run both
 * through one test body that compares the error and the entries left behind. Methods that can fail
 * return an empty string on success.
 */
#include "transport/NameValueList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using Entries = CNameValueList::Entries;

struct TrimCase {
    const char* text;
    int first;  // offsets into text; -1 stands for a null pointer
    int last;
    bool upper;
    const char* expected;
};

class TrimRangeCases : public testing::TestWithParam<TrimCase> {};

TEST_P(TrimRangeCases, Trims) {
    const TrimCase& c = GetParam();
    // Negative offsets become null pointers, which the table cannot hold directly because the
    // text's address is known only here.
    const char* first = c.first < 0 ? nullptr : c.text + c.first;
    const char* last = c.last < 0 ? nullptr : c.text + c.last;
    EXPECT_EQ(TrimRange(first, last, c.upper), c.expected);
}

// The last offset is included in the range: "abc" from 1 to 1 gives "B", and from 2 to 1, with
// last before first, gives an empty string. Offsets 2 to 7 of "xx name yy" cover " name ", which
// trims to "name".
INSTANTIATE_TEST_SUITE_P(
    Cases, TrimRangeCases,
    testing::Values(TrimCase{"  ab c \t", 0, 7, false, "ab c"},
                    TrimCase{"  ab c \t", 0, 7, true, "AB C"},
                    TrimCase{"xx name yy", 2, 7, false, "name"},  // only the given range
                    TrimCase{"abc", 1, 1, true, "B"}, TrimCase{"abc", 2, 1, false, ""},
                    TrimCase{"abc", -1, 2, false, ""}, TrimCase{"abc", 0, -1, false, ""},
                    TrimCase{" \t\r\n\v\f", 0, 5, false, ""},
                    TrimCase{"ab\0cd", 0, 4, false, "ab"},           // stops at a zero byte
                    TrimCase{"\xE4z-9_", 0, 4, true, "\xE4Z-9_"}));  // ASCII letters only

TEST(NormalizeName, TrimsAndUpperCases) {
    EXPECT_EQ(NormalizeName("  baudRate\t"), "BAUDRATE");
    EXPECT_EQ(NormalizeName(""), "");
    EXPECT_EQ(NormalizeName(nullptr), "");
    EXPECT_EQ(NormalizeName(" \t "), "");
}

TEST(NameValueListAdd, ReportsEachFaultInOrder) {
    CNameValueList list;
    EXPECT_EQ(list.Add(nullptr, nullptr), "NULL name supplied!");
    EXPECT_EQ(list.Add("A", nullptr), "NULL value supplied!");
    // A blank name with a null value reports the value, so both null checks come before the check
    // for an empty name.
    EXPECT_EQ(list.Add("  ", nullptr), "NULL value supplied!");
    EXPECT_EQ(list.Add(" \t", "v"), "Empty name supplied!");
    EXPECT_EQ(list.Add(" port ", "COM3"), "");
    // The duplicate is named as the caller wrote it.
    EXPECT_EQ(list.Add("Port\t", "COM4"), "Duplicate name: Port\t");
    // None of the refused calls changed the list: the first PORT keeps its value.
    EXPECT_EQ(list.GetEntries(), (Entries{{"PORT", "COM3"}}));
}

TEST(NameValueListFind, IgnoresCaseAndSurroundingBlanks) {
    CNameValueList list;
    ASSERT_EQ(list.Add("baudrate", "115200"), "");
    ASSERT_EQ(list.Add("PORT", "com3"), "");
    ASSERT_NE(list.Find("BAUDRATE"), nullptr);
    EXPECT_STREQ(list.Find("BAUDRATE"), "115200");
    EXPECT_STREQ(list.Find(" port\t"), "com3");  // value keeps its case
    EXPECT_EQ(list.Find("POR"), nullptr);
    EXPECT_EQ(list.Find(""), nullptr);
    // A blank name cannot match, because Add refuses to store one.
    EXPECT_EQ(list.Find("  "), nullptr);
    EXPECT_EQ(list.Find(nullptr), nullptr);
}

TEST(NameValueListToString, ListsInByteOrderOfNames) {
    CNameValueList list;
    ASSERT_EQ(list.Add("port", "COM3"), "");
    ASSERT_EQ(list.Add("BAUDRATE", "3000000"), "");
    ASSERT_EQ(list.Add("_X", ""), "");
    ASSERT_EQ(list.Add("b", "x=y"), "");
    // Names compare by byte: B comes before the longer BAUDRATE, and the underscore (0x5F) after
    // the capital letters. An empty value still gets its line, and an equals sign inside a value
    // is written as it is.
    EXPECT_EQ(list.ToString(), "B=x=y\nBAUDRATE=3000000\nPORT=COM3\n_X=\n");
    list.Clear();
    EXPECT_EQ(list.ToString(), "");
}

struct ParseCase {
    // Becomes part of the test's name, so it may hold only letters and digits and must be unique
    // within its suite. TwoPairs can appear twice because the Lines and OneLine prefixes differ.
    const char* name;
    const char* text;
    const char* error;
    Entries entries;
};

std::string CaseName(const testing::TestParamInfo<ParseCase>& info) {
    return info.param.name;
}

// Every case starts from a list holding OLD=1, so the tests also show when the list is cleared.
class ParseTextCases : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTextCases, GivesEntriesAndError) {
    const ParseCase& c = GetParam();
    CNameValueList list;
    ASSERT_EQ(list.Add("OLD", "1"), "");
    EXPECT_EQ(list.ParseText(c.text), c.error);
    // The entries are compared after failures as well, because pairs stored before the fault stay
    // in the list.
    EXPECT_EQ(list.GetEntries(), c.entries);
}

// The expected result for both forms. The texts give PORT first, so it also shows that the order
// in the text does not matter.
const Entries kPortAndBaud{{"BAUDRATE", "3000000"}, {"PORT", "COM3"}};

// A null or empty text is refused before the list is cleared, so OLD=1 is still there.
INSTANTIATE_TEST_SUITE_P(Refused, ParseTextCases,
                         testing::Values(ParseCase{"Null", nullptr, "NULL string!", {{"OLD", "1"}}},
                                         ParseCase{"Empty", "", "Empty string!", {{"OLD", "1"}}}),
                         CaseName);

// A line feed anywhere selects this form, and a pair counts only if its own line ends with one.
// Each line is split at its first equals sign, so B=c=d gives the value c=d, and quotes stay in
// the value. A fault stops the parse: in NothingBeforeEquals A=1 is kept and B=2 is never reached.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseTextCases,
    testing::Values(
        ParseCase{"TwoPairs", "PORT=COM3\nBAUDRATE=3000000\n", "", kPortAndBaud},
        ParseCase{"WindowsLineEnds", "PORT=COM3\r\n# note\r\nBAUDRATE=3000000\r\n", "",
                  kPortAndBaud},
        ParseCase{"LastLineWithoutLineFeedIgnored",
                  "PORT=COM3\nBAUDRATE=3000000",
                  "",
                  {{"PORT", "COM3"}}},
        ParseCase{"CommentsAndLinesWithoutEquals",
                  "# PORT=X\n  ! A=B\n\t# plain note\nno pair here\nC=1 # part of value\n"
                  "D=2\n",
                  "",
                  {{"C", "1 # part of value"}, {"D", "2"}}},
        ParseCase{"CommentWithoutLineFeedEnds", "A=1\n#B=2", "", {{"A", "1"}}},
        ParseCase{"BlanksAroundNameAndValue",
                  "  \tbaud Rate =  115200 \t\nx= a b \n",
                  "",
                  {{"BAUD RATE", "115200"}, {"X", "a b"}}},
        ParseCase{
            "QuotesAndEqualsKept", "A=\"x y\"\nB=c=d\n", "", {{"A", "\"x y\""}, {"B", "c=d"}}},
        ParseCase{"BlankValueIsEmpty", "A=   \nB=\n", "", {{"A", ""}, {"B", ""}}},
        ParseCase{"DuplicateNamedUpperCased",
                  "port=COM3\nPORT=COM4\n",
                  "Duplicate name: PORT",
                  {{"PORT", "COM3"}}},
        ParseCase{"NothingBeforeEquals", "A=1\n=x\nB=2\n", "Empty name supplied!", {{"A", "1"}}},
        ParseCase{"BlankName", "  \t =x\n", "Empty name supplied!", {}}),
    CaseName);

// Without a line feed a value ends at a blank unless it is quoted, and the quotes are dropped. An
// empty value is skipped here, while the multi-line form stores it. The name is the word just
// before the equals sign, so "more junk B=2" gives B. Errors quote the text from the end of the
// last good pair: "A=1 =2" reports " =2" with its leading blank.
INSTANTIATE_TEST_SUITE_P(
    OneLine, ParseTextCases,
    testing::Values(
        ParseCase{"TwoPairs", "PORT=COM3 BAUDRATE=3000000", "", kPortAndBaud},
        ParseCase{"BlanksAroundEquals", "  port = COM3\tBaudRate=\t3000000 ", "", kPortAndBaud},
        ParseCase{"QuotedValueKeepsInnerBlanks", "A=\"x  y\" B=2", "", {{"A", "x  y"}, {"B", "2"}}},
        ParseCase{"UnclosedQuoteRunsToEnd", "A=\"x y=z", "", {{"A", "x y=z"}}},
        ParseCase{"EmptyQuotedValueSkipped", "A=\"\" B=1", "", {{"B", "1"}}},
        ParseCase{"MissingValueSkipped", "A=   ", "", {}},
        ParseCase{"EqualsInsideValue", "A=b=c", "", {{"A", "b=c"}}},
        ParseCase{
            "TextBetweenPairsIgnored", "junk A=1 more junk B=2 tail", "", {{"A", "1"}, {"B", "2"}}},
        ParseCase{"StartsWithEquals", "=x A=1", "NAME COULD NOT BE DETERMINED IN =x A=1", {}},
        ParseCase{
            "SecondNameMissing", "A=1 =2", "NAME COULD NOT BE DETERMINED IN  =2", {{"A", "1"}}},
        ParseCase{
            "QuoteInsideValue", "A=b\"c", "Double-quote in the middle of a value in A=b\"c", {}},
        ParseCase{"QuoteInsideSecondValue",
                  "A=1 B=x\"y\"",
                  "Double-quote in the middle of a value in  B=x\"y\"",
                  {{"A", "1"}}},
        ParseCase{"Duplicate", "a=1 A=2", "Duplicate name: A", {{"A", "1"}}}),
    CaseName);

TEST(NameValueListParseLine, IsUsedDirectlyAsWell) {
    CNameValueList list;
    EXPECT_EQ(list.ParseLine("PORT=COM3 BAUDRATE=3000000"), "");
    EXPECT_EQ(list.GetEntries(), kPortAndBaud);
}

TEST(NameValueListCopy, IsIndependentOfTheOriginal) {
    CNameValueList original;
    ASSERT_EQ(original.ParseText("A=1 B=2"), "");
    CNameValueList copy(original);
    // The copy, the assigned list and the original are changed at different moments, so shared
    // storage between two of them would show in the texts below.
    ASSERT_EQ(copy.Add("C", "3"), "");
    CNameValueList assigned;
    assigned = copy;
    original.Clear();
    EXPECT_EQ(copy.ToString(), "A=1\nB=2\nC=3\n");
    EXPECT_EQ(assigned.ToString(), "A=1\nB=2\nC=3\n");
    EXPECT_EQ(original.ToString(), "");
}

}  // namespace
