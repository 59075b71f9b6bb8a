// NCD patch files loaded into a firmware image.
#include <gtest/gtest.h>

#include "intelhex/FirmwareImage.h"
#include "tests/common/HcdText.h"
#include "tests/common/TempDir.h"

namespace {

// Header: project id, major, minor (2 bytes each), RFU, PATCH_COUNT, FPM, LENGTH, 5 RFU bytes.
std::vector<uint8_t> NcdHeader(uint8_t rfu, uint8_t patchCount) {
    // The fields before LENGTH take nine bytes: project id at 0, major at 2, minor at 4, RFU at 6,
    // PATCH_COUNT at 7 and FPM at 8. The truncation test below relies on these offsets.
    std::vector<uint8_t> header = {0x34, 0x12, 1, 0, 2, 0, rfu, patchCount, 0};
    // Bit 2 of the RFU byte widens LENGTH from two bytes to four, so the whole header is 16 bytes
    // without the bit and 18 with it.
    header.insert(header.end(), (rfu & 4) != 0 ? 4u : 2u, 0x00);
    header.insert(header.end(), 5, 0xEE);
    return header;
}

// A record: [PID 10], two bytes, L, type, L - 1 data bytes.
std::vector<uint8_t> NcdRecord(bool pid, uint8_t type, const std::vector<uint8_t>& data) {
    // L counts the type byte as well as the data, so three data bytes give L = 4. The cast keeps
    // eight bits: 254 data bytes give 255, the largest L that stands for itself.
    std::vector<uint8_t> record = {0x10, 0xAB, 0xCD, static_cast<uint8_t>(data.size() + 1), type};
    if (!pid) {
        record.erase(record.begin());
    }
    for (uint8_t byte : data) {
        record.push_back(byte);
    }
    return record;
}

// The index is unchecked, so count must not exceed the size of bytes.
std::vector<uint8_t> Head(const std::vector<uint8_t>& bytes, size_t count) {
    std::vector<uint8_t> head;
    for (size_t i = 0; i < count; ++i) {
        head.push_back(bytes[i]);
    }
    return head;
}

TEST(FirmwareImageNcd, StoresWholeRecordsAndCountsSignatures) {
    TempDir dir;
    std::vector<uint8_t> first = NcdRecord(true, 1, {1, 2, 3});
    std::vector<uint8_t> signature = NcdRecord(true, 6, {9});
    // The file ends in a lone 0x10, a PID with no record behind it. The load still succeeds and
    // adds no range for it.
    std::string path = dir.WriteBytes("p.ncd", Concat({NcdHeader(0, 1), first, signature, {0x10}}));
    CFirmwareImage image;
    uint32_t patches = 99;
    ASSERT_EQ(image.LoadNcd(path.c_str(), &patches), "");
    // Both records are stored, but only the one of type 6 counts as a patch. The start value 99
    // shows that the call overwrites the counter.
    EXPECT_EQ(patches, 1u);
    ASSERT_EQ(image.GetRangeCount(), 2u);
    // The range keeps the record's framing too: 10 AB CD 04 01 and then the three data bytes,
    // eight in all.
    EXPECT_EQ(std::vector<uint8_t>(image.GetRangeData(0), image.GetRangeData(0) + 8), first);
    EXPECT_EQ(image.GetBlocks()[0].GetTag(), 0u);
    EXPECT_EQ(image.GetBlocks()[1].GetTag(), 1u);
}

TEST(FirmwareImageNcd, RecordsWithoutPidAndLongLengthField) {
    TempDir dir;
    std::vector<uint8_t> data(254, 0x11);  // L = 0 stands for 255 data bytes
    std::vector<uint8_t> record = {0, 0, 0, 6};
    record.insert(record.end(), 255, 0x22);
    // RFU 0x05 has bit 2 set, so this header carries the 4-byte LENGTH, and it goes with records
    // that start without a PID byte.
    std::string path =
        dir.WriteBytes("p.ncd", Concat({NcdHeader(0x05, 2), NcdRecord(false, 6, data), record}));
    CFirmwareImage image;
    uint32_t patches = 0;
    ASSERT_EQ(image.LoadNcd(path.c_str(), &patches), "");
    EXPECT_EQ(patches, 2u);
    ASSERT_EQ(image.GetRangeCount(), 2u);
    // The four extra bytes are the two leading bytes, L and the type.
    EXPECT_EQ(image.GetRangeLength(0), 4u + 254u);
    EXPECT_EQ(image.GetRangeLength(1), 4u + 255u);
}

TEST(FirmwareImageNcd, RecordFaults) {
    TempDir dir;
    CFirmwareImage image;
    uint32_t patches = 0;
    // A good signature record comes before the bad PID, so the load fails midway and what was read
    // up to then stays: one range and one patch.
    std::string pid = dir.WriteBytes(
        "pid.ncd", Concat({NcdHeader(0, 1), NcdRecord(true, 6, {1}), {0x11, 0, 0, 2, 1, 0}}));
    EXPECT_EQ(image.LoadNcd(pid.c_str(), &patches), "Unexpected PID value 0x11 in NCD record");
    EXPECT_EQ(image.GetRangeCount(), 1u);
    EXPECT_EQ(patches, 1u);

    // L = 5 promises four data bytes after the type, but only one follows.
    std::string shortData =
        dir.WriteBytes("short.ncd", Concat({NcdHeader(0, 1), {0x10, 0, 0, 5, 1, 0xAA}}));
    EXPECT_EQ(image.LoadNcd(shortData.c_str(), &patches),
              "Not enough NCD data bytes in record -- 4 bytes expected");

    // PATCH_COUNT is 0 although a signature record follows. The load reports the count, and no
    // range from the earlier loads into this image is left.
    std::string zero =
        dir.WriteBytes("zero.ncd", Concat({NcdHeader(0, 0), NcdRecord(true, 6, {})}));
    EXPECT_EQ(image.LoadNcd(zero.c_str(), &patches), "Patch set count is 0 in NCD file " + zero);
    EXPECT_EQ(image.GetRangeCount(), 0u);
    EXPECT_EQ(patches, 0u);

    EXPECT_EQ(image.LoadNcd("", &patches), "Invalid NCD file name!");
    EXPECT_EQ(image.LoadNcd(dir.Path("none").c_str(), &patches),
              "Failed to open NCD file " + dir.Path("none"));
}

TEST(FirmwareImageNcd, EachTruncatedHeaderFieldHasItsText) {
    TempDir dir;
    // Each size stops inside its field or just before it: 10 leaves one of the two LENGTH bytes,
    // 15 leaves four of the five RFU bytes, and 6 to 8 drop a one-byte field entirely.
    const std::vector<std::pair<size_t, std::string>> cuts = {
        {1, "Failed to read project id from NCD file "},
        {3, "Failed to read major version from NCD file "},
        {5, "Failed to read minor version from NCD file "},
        {6, "Failed to read NCD_RFU from NCD file "},
        {7, "Failed to read PATCH_COUNT from NCD file "},
        {8, "Failed to read FPM from NCD file "},
        {10, "Failed to read 2-byte LENGTH from NCD file "},
        {15, "Failed to read 5-byte PATCH_DESC_RFU from NCD file "},
    };
    std::vector<uint8_t> header = NcdHeader(0, 1);
    CFirmwareImage image;
    uint32_t patches = 0;
    for (const auto& [size, text] : cuts) {
        std::string path = dir.WriteBytes("h.ncd", Head(header, size));
        EXPECT_EQ(image.LoadNcd(path.c_str(), &patches), text + path) << size;
    }
    std::vector<uint8_t> longHeader = NcdHeader(4, 1);
    // Twelve bytes hold three of the four LENGTH bytes. Read as a 2-byte LENGTH they would be
    // enough, and the error would name the next field instead.
    std::string path = dir.WriteBytes("l.ncd", Head(longHeader, 12));
    EXPECT_EQ(image.LoadNcd(path.c_str(), &patches),
              "Failed to read 4-byte LENGTH from NCD file " + path);
}

}  // namespace
