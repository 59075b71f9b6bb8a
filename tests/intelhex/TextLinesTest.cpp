// Reading a text file line by line: lines across the reader's chunks, lines longer than a chunk,
// zero bytes, a last line without its feed, rewinding and closing.
#include "intelhex/TextLines.h"
#include "tests/common/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> ReadLines(CTextLines& lines) {
    std::vector<std::string> read;
    std::string_view line;
    while (lines.Next(&line)) {
        read.emplace_back(line);
    }
    return read;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

TEST(TextLines, EveryLineWholeWhateverItsLengthAndPlace) {
    // Lengths chosen so that lines straddle the reader's 64 KiB chunks, one line is longer than
    // two chunks, and empty lines and zero bytes occur.
    std::vector<std::string> lines;
    for (size_t i = 0; i < 3000; ++i) {
        lines.push_back(std::string(i % 97, static_cast<char>('a' + i % 26)));
    }
    lines.push_back(std::string(150000, 'L'));
    lines.push_back(std::string("zero\0byte", 9));
    lines.push_back("");
    lines.push_back("last");
    TempDir dir;
    CTextLines reader;
    ASSERT_TRUE(reader.Open(dir.Write("lines.txt", Joined(lines)).c_str()));
    EXPECT_EQ(ReadLines(reader), lines);
    std::string_view after;
    EXPECT_FALSE(reader.Next(&after));  // the end stays the end
}

TEST(TextLines, LastLineWithoutFeedRewindAndClose) {
    TempDir dir;
    CTextLines reader;
    ASSERT_TRUE(reader.Open(dir.Write("t.txt", "one\ntwo").c_str()));
    std::string_view line;
    ASSERT_TRUE(reader.Next(&line));
    EXPECT_EQ(line, "one");
    reader.Rewind();
    EXPECT_EQ(ReadLines(reader), (std::vector<std::string>{"one", "two"}));
    reader.Rewind();
    ASSERT_TRUE(reader.Next(&line));
    reader.Close();
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_FALSE(reader.Next(&line));  // nothing of the closed file is left
    EXPECT_FALSE(reader.Open(dir.Path("missing.txt").c_str()));
    EXPECT_FALSE(reader.Next(&line));
}

}  // namespace
