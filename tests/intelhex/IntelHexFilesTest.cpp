// Reading, writing and checking whole Intel HEX files.
#include <gtest/gtest.h>

#include "intelhex/ConfigTextFile.h"
#include "intelhex/IntelHexGenerator.h"
#include "intelhex/IntelHexReader.h"
#include "tests/common/HexText.h"
#include "tests/common/TempDir.h"

namespace {

// One data record as the reader delivers it, with its full 32-bit address rather than the 16-bit
// offset in the line. The defaulted comparison lets the tests compare whole lists with EXPECT_EQ.
struct Record {
    uint32_t address;
    std::vector<uint8_t> bytes;
    bool operator==(const Record&) const = default;
};

// Every record with data, or the reader's error text.
std::vector<Record> ReadAll(const std::string& path, std::string* error) {
    CIntelHexReader reader;
    // Stays empty when Open fails, so a caller tells that case from an empty result by the error
    // text alone.
    std::vector<Record> records;
    *error = reader.Open(path.c_str());
    if (!error->empty()) {
        return records;
    }
    uint32_t address = 0;
    std::vector<uint8_t> bytes;
    // ReadNext returns false both at the end of the data and at a bad line. Only the error text
    // tells them apart: it is still empty after a normal end.
    while (reader.ReadNext(&address, &bytes, error)) {
        // A read can succeed without delivering bytes. Such results are left out so the lists hold
        // data only.
        if (!bytes.empty()) {
            records.push_back({address, bytes});
        }
    }
    // The extra read gets its own string, so it cannot overwrite the error that the caller is
    // about to check.
    std::string again;
    EXPECT_FALSE(reader.ReadNext(&address, &bytes, &again)) << "a finished reader stays closed";
    return records;
}

TEST(IntelHexReader, AppliesEachAddressingMode) {
    TempDir dir;
    // Each address record replaces the base set by the one before it; nothing accumulates. Data
    // before the first one uses base 0. Upper 0x0012 gives 0x00120000 + 0xFFFF = 0x0012FFFF,
    // segment 0x1000 gives 0x1000 * 16 + 4 = 0x00010004, and base 0x00010000 gives 0x00010010. If
    // the old upper address survived the segment record, the third entry would lie above
    // 0x00120000.
    std::string path = dir.Write(
        "modes.hex", "$\n" + HexData(0x0010, {1, 2}) + HexUpper(0x0012) + HexData(0xFFFF, {3}) +
                         HexSegment(0x1000) + HexData(0x0004, {4}) + HexBase(0x00010000) +
                         HexData(0x0010, {5}) + HexUpper(0) + HexData(0x0020, {6}) + kHexEnd +
                         HexData(0x0030, {7}));
    std::string error;
    std::vector<Record> records = ReadAll(path, &error);
    EXPECT_EQ(error, "");
    std::vector<Record> expected = {{0x00000010, {1, 2}},
                                    {0x0012FFFF, {3}},
                                    {0x00010004, {4}},
                                    {0x00010010, {5}},
                                    {0x00000020, {6}}};  // nothing after the end record
    EXPECT_EQ(records, expected);
}

// Open looks ahead for data before it accepts a file. Here the first data record is number seven,
// one too late. The message ends after its prefix because no single line is at fault.
TEST(IntelHexReader, OpenNeedsDataAmongTheFirstSixRecords) {
    TempDir dir;
    std::string six;
    for (int i = 0; i < 6; ++i) {
        six += HexUpper(0);
    }
    std::string error;
    ReadAll(dir.Write("six.hex", six + HexData(0, {1}) + kHexEnd), &error);
    EXPECT_EQ(error, "Invalid file format: ");

    // Cutting one address record off the front moves the data to sixth place, the last position
    // that Open accepts.
    ReadAll(dir.Write("five.hex", six.substr(HexUpper(0).size()) + HexData(0, {1}) + kHexEnd),
            &error);
    EXPECT_EQ(error, "");

    // The bytes of this line add up to 0x1E, so its checksum would have to be 0x100 - 0x1E = 0xE2.
    // Since Open meets the bad line itself, it puts its own prefix before the validator's text.
    ReadAll(dir.Write("bad.hex", ":0400100001020304E3\n"), &error);
    EXPECT_EQ(error,
              "Invalid file format: Invalid intel hex data format: ValidateIntelHexLine: "
              "Checksum mismatch on line: :0400100001020304E3");

    // A file that cannot be opened has its own message, without the "Invalid file format" prefix.
    ReadAll(dir.Path("missing.hex"), &error);
    EXPECT_EQ(error, "Could not open file " + dir.Path("missing.hex"));
}

// A reader is tied to the file it has open. Another Open is refused with a text, even for the same
// path, and does not restart the reading.
TEST(IntelHexReader, RefusesASecondOpen) {
    TempDir dir;
    std::string path = dir.Write("a.hex", HexData(0, {1}) + kHexEnd);
    CIntelHexReader reader;
    ASSERT_EQ(reader.Open(path.c_str()), "");
    EXPECT_EQ(reader.Open(path.c_str()), "Already open!");
}

// Open succeeds because the first record already holds data. The bad second line therefore comes
// to light in ReadNext, whose message lacks the prefix that Open adds. The record before the fault
// is kept and the one after it is never delivered.
TEST(IntelHexReader, StopsAtAnInvalidLineWithItsText) {
    TempDir dir;
    std::string path =
        dir.Write("broken.hex", HexData(0, {1}) + ":0400100001020304E3\n" + HexData(4, {2}));
    std::string error;
    std::vector<Record> records = ReadAll(path, &error);
    EXPECT_EQ(records, (std::vector<Record>{{0, {1}}}));
    EXPECT_EQ(error,
              "Invalid intel hex data format: ValidateIntelHexLine: Checksum mismatch on line: "
              ":0400100001020304E3");
}

TEST(IntelHexReader, NeverSplitsALongLineIntoRecords) {
    // A line buffer of fixed size would hand the tail of this line on as a record of its own.
    TempDir dir;
    // The first 13 characters are a complete record without its line end, so 600 zeros and a
    // second well-formed record follow on the same line. If the line were read in pieces, that
    // tail could pass as a real record at 0x40.
    std::string line = HexData(0, {1}).substr(0, 13) + std::string(600, '0') + HexData(0x40, {9});
    std::string error;
    std::vector<Record> records = ReadAll(dir.Write("long.hex", HexData(0, {1}) + line), &error);
    // The one record comes from the intact first line. The long line is refused as a whole because
    // digits follow its checksum.
    EXPECT_EQ(records.size(), 1u);
    EXPECT_NE(error.find("Failed to parse checksum"), std::string::npos) << error;
}

TEST(IntelHexGenerator, SplitsLinesAtTheLimitAnd64KiBBoundaries) {
    TempDir dir;
    std::vector<uint8_t> data(40);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<uint8_t>(i);
    }
    {
        CIntelHexGenerator generator(dir.Path("out.hex").c_str());
        // The 40 bytes start 16 below 0x20000. A record's offset has 16 bits, so the data is cut
        // there into 16 and 24 bytes, and a new upper address record goes between them. Neither
        // part reaches the limit of 32, so the boundary alone causes the split. The result is the
        // number of data bytes written.
        EXPECT_EQ(generator.WriteData(data.data(), 40, 0x1FFF0, nullptr, 32), 40);
    }  // destruction ends the file
    std::vector<uint8_t> first(data.begin(), data.begin() + 16);
    std::vector<uint8_t> second(data.begin() + 16, data.end());
    EXPECT_EQ(ReadText(dir.Path("out.hex")),
              HexUpper(1) + HexData(0xFFF0, first) + HexUpper(2) + HexData(0, second) + kHexEnd);
}

TEST(IntelHexGenerator, OutOfRangeLineMaximaAreBounded) {
    TempDir dir;
    std::vector<uint8_t> data(300, 0xA5);
    {
        CIntelHexGenerator generator(dir.Path("out.hex").c_str());
        // A maximum of 0 falls back to 16 bytes a line, while 999 is cut to 255, the most that the
        // one-byte count field can express. The second call therefore continues at 0x100 + 255 =
        // 0x1FF.
        EXPECT_EQ(generator.WriteData(data.data(), 20, 0, nullptr, 0), 20);          // 16 + 4
        EXPECT_EQ(generator.WriteData(data.data(), 300, 0x100, nullptr, 999), 300);  // 255 + 45
    }
    // Both writes lie below 0x10000, so the expected file states the upper address once, ahead of
    // the first data.
    std::string d16(HexData(0, std::vector<uint8_t>(16, 0xA5)));
    EXPECT_EQ(ReadText(dir.Path("out.hex")),
              HexUpper(0) + d16 + HexData(0x10, std::vector<uint8_t>(4, 0xA5)) +
                  HexData(0x100, std::vector<uint8_t>(255, 0xA5)) +
                  HexData(0x1FF, std::vector<uint8_t>(45, 0xA5)) + kHexEnd);
}

TEST(IntelHexGenerator, AppendCopiesRecordsAndRestatesTheUpperAddress) {
    TempDir dir;
    std::string other =
        dir.Write("other.hex", "$\n" + HexUpper(5) + HexData(0x10, {1, 2}) + kHexEnd);
    std::string listing = dir.Path("out.lst");
    {
        CIntelHexGenerator generator(dir.Path("out.hex").c_str(), listing.c_str());
        uint8_t byte = 0x77;
        // The text goes to the listing beside the address. The later write at 0x30 passes null and
        // leaves no line there.
        generator.WriteData(&byte, 1, 0x20, "first", 16);
        // The "$" line is only skipped by readers; the generator's file check refuses it.
        testing::internal::CaptureStderr();
        // The refused file must leave no trace: the output checked below holds none of its records
        // from this attempt. Capturing stderr keeps the complaint out of the test log; its wording
        // is not checked here.
        EXPECT_EQ(generator.AppendHexFile(other.c_str()), -1);
        testing::internal::GetCapturedStderr();
        // The same path is rewritten without the "$" line. The byte 9 after the end record must
        // not be copied, and neither must the end record itself, since the generator writes its
        // own when it is destroyed.
        dir.Write("other.hex", HexUpper(5) + HexData(0x10, {1, 2}) + kHexEnd + HexData(0, {9}));
        EXPECT_EQ(generator.AppendHexFile(other.c_str()), 2);
        // The appended file leaves upper address 5 in force. The generator has to write upper
        // address 0 again first, or a reader would place this byte at 0x00050030 instead of
        // 0x00000030.
        generator.WriteData(&byte, 1, 0x30, nullptr, 16);
        // The null pointer ends the list. Each text gets the prefix, and the address grows by 4 a
        // line, from 0x100 to 0x104.
        const char* texts[] = {"a", "b", nullptr};
        EXPECT_EQ(generator.WriteListingLines(texts, 0x100, 4, "> "), 2);
    }
    uint8_t byte = 0x77;
    EXPECT_EQ(ReadText(dir.Path("out.hex")), HexUpper(0) + HexData(0x20, {byte}) + HexUpper(5) +
                                                 HexData(0x10, {1, 2}) + HexUpper(0) +
                                                 HexData(0x30, {byte}) + kHexEnd);
    EXPECT_EQ(ReadText(listing), "00000020  first\n00000100  > a\n00000104  > b\n");
}

// A constructor has no result to return, so a failed open shows through IsOpen and through the -1
// that each write call here gives.
TEST(IntelHexGenerator, ClosedOrUnopenedOutputRefusesWrites) {
    CIntelHexGenerator generator("/nonexistent-dir/out.hex");
    uint8_t byte = 0;
    EXPECT_FALSE(generator.IsOpen());
    EXPECT_EQ(generator.WriteRecord(&byte, 0, 1, 0), -1);
    EXPECT_EQ(generator.WriteData(&byte, 1, 0, nullptr, 16), -1);
    EXPECT_EQ(generator.SetUpperAddress(1, false), -1);
}

TEST(IntelHexFileChecks, ValidityNeedsEveryLineAndTheEndRecord) {
    TempDir dir;
    CIntelHexBasics basics;
    // Checking stops at the end record, so the junk behind it does no harm.
    EXPECT_TRUE(basics.IsValidIntelHexFile(
        false, dir.Write("ok.hex", HexData(0, {1}) + kHexEnd + "trailing junk\n").c_str()));

    // Every line here is valid, yet the file fails: without an end record, a truncated file could
    // not be told from a complete one.
    std::string noEnd = dir.Write("noend.hex", HexData(0, {1}));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(basics.IsValidIntelHexFile(true, noEnd.c_str()));
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "IsValidIntelHexFile: No end of data record (:00000001FF) found in file " + noEnd + "!\n");

    // An end record does not make up for an earlier bad line.
    std::string bad = dir.Write("bad.hex", "junk\n" + kHexEnd);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(basics.IsValidIntelHexFile(true, bad.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "IsValidIntelHexFile: Invalid format in file " + bad + ":   junk \n");

    // One capture spans both calls, so the expected text also fixes their order. The empty name is
    // refused with its own message, not as a failed open.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(basics.IsValidIntelHexFile(true, ""));
    EXPECT_FALSE(basics.IsValidIntelHexFile(true, dir.Path("none.hex").c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "IsValidIntelHexFile: Null or empty file name!\n"
              "IsValidIntelHexFile: Failed to open file " +
                  dir.Path("none.hex") + " for reading!\n");
}

TEST(IntelHexFileChecks, AddressRangeFollowsEveryAddressingMode) {
    TempDir dir;
    CIntelHexBasics basics;
    uint32_t low = 0, high = 0;
    // The data covers 0x00020100..0x00020102, then 0x1000 * 16 + 0x10 = 0x00010010, then
    // 0x30000004..0x30000005. The lowest address thus comes from the second data record, and the
    // high end is inclusive. The last data record has no bytes and must not pull the low end down
    // to 0.
    std::string path = dir.Write("range.hex", HexUpper(2) + HexData(0x0100, {1, 2, 3}) +
                                                  HexSegment(0x1000) + HexData(0x0010, {1}) +
                                                  HexBase(0x30000000) + HexData(0x0004, {1, 2}) +
                                                  HexUpper(0) + HexData(0x0000, {}) + kHexEnd);
    ASSERT_TRUE(basics.DetermineHexFileAddressRange(false, path.c_str(), &low, &high));
    EXPECT_EQ(low, 0x00010010u);
    EXPECT_EQ(high, 0x30000005u);

    // No data record at all: no range.
    EXPECT_FALSE(basics.DetermineHexFileAddressRange(
        false, dir.Write("empty.hex", HexUpper(1) + kHexEnd).c_str(), &low, &high));
    // The checksum is right (0x03 + 0xFD = 0x100), so it is the record type that gets refused. The
    // valid data before it does not rescue the call.
    std::string bad = dir.Write("bad.hex", HexData(0, {1}) + ":00000003FD\n" + kHexEnd);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(basics.DetermineHexFileAddressRange(true, bad.c_str(), &low, &high));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "DetermineHexFileAddressRange: Invalid format in file " + bad + ":   :00000003FD \n");
}

TEST(ConfigTextFile, WritesConfigurationRecordsThenEndOrDirectLoad) {
    TempDir dir;
    const uint8_t config[] = {1, 2, 3, 4, 5};
    CMemoryBlock configuration(config, sizeof config, CMemoryBlock::Owned);
    std::vector<CMemoryBlock> none;
    // With 3 bytes a line, the first record starts at 0x7FFF: 0x7FFF | 0x8000 = 0xFFFF, type 0 + 1
    // = 1. The second starts at 0x8002, where the shift gives 1 and so type 2. With no direct load
    // blocks, the file closes with the Intel HEX end record.
    ASSERT_EQ(WriteConfigTextFile(dir.Path("a.txt").c_str(), 3, configuration, none, 0x7FFF), "");
    // Address field: low 16 bits with bit 15 set; type field: (address >> 15) + 1.
    EXPECT_EQ(ReadText(dir.Path("a.txt")),
              HexRecord(0x01, 0xFFFF, {1, 2, 3}) + HexRecord(0x02, 0x8002, {4, 5}) + kHexEnd);

    std::vector<uint8_t> bytes(18);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(0xE0 + i);
    }
    // 18 bytes at 16 a line give one full line and a rest of 2. The count is in hex, so 16 appears
    // as 10, and the second address is 0x00ABCDEF + 0x10 = 0x00ABCDFF. A direct load section ends
    // with a lone dot, and the Intel HEX end record is absent.
    CMemoryBlock load(bytes.data(), 18, CMemoryBlock::Owned);
    load.SetAddress(0x00ABCDEF);
    ASSERT_EQ(WriteConfigTextFile(dir.Path("b.txt").c_str(), 16, CMemoryBlock(), {load}, 0), "");
    EXPECT_EQ(ReadText(dir.Path("b.txt")),
              "DIRECT_LOAD\n\n"
              "00abcdef-10-E0E1E2E3E4E5E6E7E8E9EAEBECEDEEEF\n"
              "00abcdff-02-F0F1\n"
              ".\n\n");

    EXPECT_EQ(WriteConfigTextFile("/nonexistent-dir/x", 16, configuration, none, 0),
              "Failed to open file /nonexistent-dir/x");
}

}  // namespace
