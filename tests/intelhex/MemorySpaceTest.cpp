// The sparse memory space: values, marks, fills, counts and its file loads and saves.
#include <gtest/gtest.h>

#include "intelhex/MemorySpace.h"
#include "tests/common/HexText.h"
#include "tests/common/TempDir.h"

namespace {

TEST(MemorySpace, InitializeNormalisesItsArguments) {
    MemorySpace space;
    // A last segment below the first is raised to the first, and a size of 12 bits becomes 8.
    EXPECT_EQ(space.Initialize(0x10, 0x0F, 12), "");
    EXPECT_EQ(space.GetFirstSegment(), 0x10);
    EXPECT_EQ(space.GetLastSegment(), 0x10);
    EXPECT_EQ(space.GetBitSize(), 8);
    // A second call is refused and changes nothing: segment 0x10 still accepts a value below,
    // which it could not do with a span of 0 to 1.
    EXPECT_EQ(space.Initialize(0, 1, 8), "Already initialized");
    EXPECT_EQ(space.SetValue(0x11, 0, 1), "Address outside of the allowed range");
    // The value is cut to the 8 bits of a location, so 0x1AB is stored as 0xAB.
    EXPECT_EQ(space.SetValue(0x10, 0xFFFF, 0x1AB), "");
    EXPECT_EQ(space.GetValue(0x10, 0xFFFF), 0xAB);
}

TEST(MemorySpace, UninitialisedSpaceRefusesEverything) {
    MemorySpace space;
    // Starts at 1 to show that LoadIntelHex sets the count to 0 even when it refuses to load.
    uint64_t count = 1;
    EXPECT_EQ(space.GetValue(0, 0), -1);
    EXPECT_EQ(space.SetValue(0, 0, 1), "Not initialized");
    EXPECT_EQ(space.MarkMemoryAddress(0, 0), "Not initialized");
    EXPECT_EQ(space.MarkMemoryAddressRange(0, 0, 1), "Not initialized in MarkMemoryAddressRange");
    EXPECT_EQ(space.MemFill(0, 0, 1, 1), "Not initialized");
    EXPECT_EQ(space.FreeSegments(), "Not initialized");
    // Uninitialised gives -1 here, which keeps it apart from 0 for a space that simply holds no
    // values.
    EXPECT_EQ(space.CountValues(0, 0, 0xFFFF, 0xFFFF), -1);
    EXPECT_EQ(space.CompareWith(space, 0, 0, 0, 0), -1);
    EXPECT_TRUE(space.GetValueRanges().empty());
    EXPECT_EQ(space.LoadIntelHex("x", &count, false), "Not initialized");
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(space.SaveIntelHexFile("x", 0, 0, 0, 0), "Not initialized in SaveIntelHexFile");
    EXPECT_EQ(space.SaveOutputByteFile("x", 0, 0, 0, 0, true),
              "Not initialized in SaveOutputByteFile");
}

TEST(MemorySpace, FillCrossesSegmentsAndSkipsThoseOutsideTheSpan) {
    MemorySpace space;
    ASSERT_EQ(space.Initialize(0x10, 0x11, 8), "");
    // The 32 values split evenly: 16 up to 0x10:FFFF and 16 from 0x11:0000 to 0x11:000F.
    EXPECT_EQ(space.MemFill(0x10, 0xFFF0, 0xAA, 32), "");
    EXPECT_EQ(space.CountValues(0x10, 0, 0x10, 0xFFFF), 16);
    EXPECT_EQ(space.CountValues(0x11, 0, 0x11, 0xFFFF), 16);
    EXPECT_EQ(space.GetValue(0x11, 0x000F), 0xAA);
    EXPECT_EQ(space.GetValue(0x11, 0x0010), -1);

    // Starting below the span: segment 0x0F takes its share of the count without effect.
    EXPECT_EQ(space.MemFill(0x0F, 0xFFFE, 0x55, 4), "");
    EXPECT_EQ(space.GetValue(0x10, 0x0000), 0x55);
    EXPECT_EQ(space.GetValue(0x10, 0x0001), 0x55);
    EXPECT_EQ(space.GetValue(0x10, 0x0002), -1);

    // Storing -1 removes a value, so the location reads as it did before it was ever set.
    EXPECT_EQ(space.SetValue(0x10, 0, -1), "");
    EXPECT_EQ(space.GetValue(0x10, 0), -1);
    EXPECT_FALSE(space.HasValue(0x10, 0));
}

TEST(MemorySpace, CountsOnlyAllocatedSegmentsAndPartialBytes) {
    MemorySpace space;
    ASSERT_EQ(space.Initialize(0, 4, 8), "");
    ASSERT_EQ(space.MemFill(1, 3, 1, 20), "");  // offsets 3..22 of segment 1
    ASSERT_EQ(space.SetValue(3, 0xFFFF, 2), "");
    // 20 filled values plus the single one at 3:FFFF. Segments 0, 2 and 4 were never written and
    // add nothing.
    EXPECT_EQ(space.CountValues(0, 0, 4, 0xFFFF), 21);
    EXPECT_EQ(space.CountValues(1, 4, 1, 9), 6);
    EXPECT_EQ(space.CountValues(1, 5, 1, 5), 1);
    // From 1:0008, offsets 8 to 22 give 15. The end is inclusive and stops one short of the value
    // at 3:FFFF.
    EXPECT_EQ(space.CountValues(1, 8, 3, 0xFFFE), 15);
    // Frees the values but keeps the space initialised, so the count afterwards is 0 and not -1.
    EXPECT_EQ(space.FreeSegments(), "");
    EXPECT_EQ(space.CountValues(0, 0, 4, 0xFFFF), 0);
}

TEST(MemorySpace, MarkRangeRefusesToRunPastTheSpan) {
    MemorySpace space;
    ASSERT_EQ(space.Initialize(2, 3, 8), "");
    // Only 16 locations remain from 3:FFF0, so the 17th would fall outside.
    EXPECT_EQ(space.MarkMemoryAddressRange(3, 0xFFF0, 0x11),
              "Outside of defined address range in MarkMemoryAddressRange");
    // The second half of this range would lie inside segment 2, but marking is all or nothing,
    // unlike MemFill, which drops the part outside.
    EXPECT_EQ(space.MarkMemoryAddressRange(1, 0xFFF0, 0x20),
              "Outside of defined address range in MarkMemoryAddressRange");
    EXPECT_TRUE(space.GetValueRanges().empty()) << "a refused range marks nothing";
    // 0x1D is 29 locations: 13 from 2:FFF3 to 2:FFFF and 16 from 3:0000 to 3:000F. They come back
    // as one range.
    EXPECT_EQ(space.MarkMemoryAddressRange(2, 0xFFF3, 0x1D), "");  // up to 3:000F
    std::vector<MemoryRange> ranges = space.GetValueRanges();
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].segment, 2);
    EXPECT_EQ(ranges[0].offset, 0xFFF3);
    EXPECT_EQ(ranges[0].length, 0x1Du);
    EXPECT_EQ(space.MarkMemoryAddress(4, 0), "Outside of defined range in MarkMemoryAddress");
    EXPECT_EQ(space.CountValues(2, 0, 3, 0xFFFF), 0) << "marks are not values";
}

// The first range joins a value at 5:FFFE, a mark at 5:FFFF and three values from 6:0000, hence
// length 5. Offsets 3 to 7 are empty and separate it from 6:0008.
TEST(MemorySpace, ValueRangesJoinValuesAndMarksAcrossSegments) {
    MemorySpace space;
    ASSERT_EQ(space.Initialize(0, 0xFFFF, 8), "");
    ASSERT_EQ(space.SetValue(5, 0xFFFE, 1), "");
    ASSERT_EQ(space.MarkMemoryAddress(5, 0xFFFF), "");
    ASSERT_EQ(space.MemFill(6, 0, 2, 3), "");
    ASSERT_EQ(space.SetValue(6, 8, 3), "");
    // The very last address checks that the scan ends properly, where a 16-bit segment or offset
    // would wrap to 0 if it were counted on.
    ASSERT_EQ(space.SetValue(0xFFFF, 0xFFFF, 4), "");
    std::vector<MemoryRange> ranges = space.GetValueRanges();
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(std::make_tuple(ranges[0].segment, ranges[0].offset, ranges[0].length),
              std::make_tuple(uint16_t{5}, uint16_t{0xFFFE}, uint64_t{5}));
    EXPECT_EQ(std::make_tuple(ranges[1].segment, ranges[1].offset, ranges[1].length),
              std::make_tuple(uint16_t{6}, uint16_t{8}, uint64_t{1}));
    EXPECT_EQ(std::make_tuple(ranges[2].segment, ranges[2].offset, ranges[2].length),
              std::make_tuple(uint16_t{0xFFFF}, uint16_t{0xFFFF}, uint64_t{1}));
}

TEST(MemorySpace, SixteenBitLocations) {
    MemorySpace space;
    ASSERT_EQ(space.Initialize(0, 0, 16), "");
    ASSERT_EQ(space.SetValue(0, 1, 0xBEEF), "");
    EXPECT_EQ(space.GetValue(0, 1), 0xBEEF);
    EXPECT_EQ(space.GetValue(0, 0), -1);
    uint64_t count = 0;
    // The file name is never reached: the location size is checked first, so the message concerns
    // the format and not a missing file.
    EXPECT_EQ(space.LoadIntelHex("x", &count, false),
              "Intel hex format is for byte-based architectures only (i.e. 8-bit memory "
              "locations)");
    EXPECT_EQ(space.SaveOutputByteFile("x", 0, 0, 0, 0, false),
              "This output format is for byte-based architectures only (i.e. 8-bit memory "
              "locations)");
}

TEST(MemorySpace, CompareCountsEqualValuesHeldByBoth) {
    MemorySpace a, b;
    ASSERT_EQ(a.Initialize(0, 2, 8), "");
    ASSERT_EQ(b.Initialize(1, 2, 8), "");
    // 0x20000 values fill segments 0 and 1 completely and leave segment 2 empty.
    ASSERT_EQ(a.MemFill(0, 0, 7, 0x20000), "");
    ASSERT_EQ(b.MemFill(1, 0, 7, 10), "");
    ASSERT_EQ(b.SetValue(1, 3, 8), "");
    ASSERT_EQ(b.SetValue(2, 0, 7), "");  // a has nothing there
    // Both hold values at 1:0000 to 1:0009, and offset 3 differs (7 against 8), which leaves 9.
    // The value at 2:0000 exists only in b and does not count.
    EXPECT_EQ(a.CompareWith(b, 0, 0, 2, 0xFFFF), 9);
    EXPECT_EQ(a.CompareWith(b, 1, 4, 1, 5), 2);
    MemorySpace empty;
    // An uninitialised argument just has nothing in common and gives 0. Only an uninitialised
    // space on the left gives -1.
    EXPECT_EQ(a.CompareWith(empty, 0, 0, 2, 0xFFFF), 0);
}

TEST(MemorySpace, LoadIntelHexDropsBytesOutsideAndCanRefuseDuplicates) {
    TempDir dir;
    // The first data record runs across the segment end: 1 and 2 go to 0x1FFFE and 0x1FFFF, 3 and
    // 4 to 0x20000 and 0x20001. The second record hits 0x1FFFF again.
    std::string path = dir.Write(
        "m.hex", HexUpper(1) + HexData(0xFFFE, {1, 2, 3, 4}) + HexData(0xFFFF, {9}) + kHexEnd);
    MemorySpace space;
    ASSERT_EQ(space.Initialize(1, 1, 8), "");
    uint64_t count = 0;
    ASSERT_EQ(space.LoadIntelHex(path.c_str(), &count, false), "");
    // The count covers every byte read from the file, 4 + 1, including the two that the space
    // drops.
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(space.GetValue(1, 0xFFFE), 1);
    EXPECT_EQ(space.GetValue(1, 0xFFFF), 9);  // the later byte wins
    EXPECT_EQ(space.CountValues(0, 0, 0xFFFF, 0xFFFF), 2) << "segment 2 lies outside";

    MemorySpace strict;
    // The span now includes segment 2, so the repeated address is the only reason left to refuse
    // the file.
    ASSERT_EQ(strict.Initialize(0, 2, 8), "");
    EXPECT_EQ(strict.LoadIntelHex(path.c_str(), &count, true),
              "UNEXPECTED ERROR: intel hex file " + path +
                  " has a byte value at address 0x0001FFFF, but this address has already been "
                  "set earlier!");
    EXPECT_EQ(strict.LoadIntelHex(dir.Path("none").c_str(), &count, true),
              "Could not open file " + dir.Path("none"));
}

TEST(MemorySpace, SavesRunsAsTextWithRangeComments) {
    TempDir dir;
    MemorySpace space;
    ASSERT_EQ(space.Initialize(0x10, 0x10, 8), "");
    ASSERT_EQ(space.SetValue(0x10, 0, 1), "");
    ASSERT_EQ(space.SetValue(0x10, 1, 2), "");
    ASSERT_EQ(space.SetValue(0x10, 5, 3), "");
    ASSERT_EQ(space.MarkMemoryAddress(0x10, 6), "");  // marked, no value: written as 0
    // The limits may reach beyond the span; only what the space holds is written. Each run gets
    // its own comment with inclusive ends, and the gap at offsets 2 to 4 splits the output in two.
    ASSERT_EQ(space.SaveOutputByteFile(dir.Path("t.txt").c_str(), 0, 0, 0xFFFF, 0xFFFF, true), "");
    EXPECT_EQ(ReadText(dir.Path("t.txt")),
              "/* RANGE 00100000..00100001 */\n0x01\n0x02\n"
              "/* RANGE 00100005..00100006 */\n0x03\n0x00\n");
    // The limits cut into both runs, leaving offset 1 of the first and offset 5 of the second.
    // Binary output does not pad the gap, so file positions do not reflect addresses.
    ASSERT_EQ(space.SaveOutputByteFile(dir.Path("b.bin").c_str(), 0x10, 1, 0x10, 5, false), "");
    EXPECT_EQ(ReadBytes(dir.Path("b.bin")), (std::vector<uint8_t>{2, 3}));
    EXPECT_EQ(space.SaveOutputByteFile("/nonexistent-dir/x", 0, 0, 0, 0, false),
              "Failed to open output file /nonexistent-dir/x");
}

TEST(MemorySpace, SavedIntelHexCutsRunsAtSegmentEnds) {
    TempDir dir;
    MemorySpace space;
    ASSERT_EQ(space.Initialize(0, 1, 8), "");
    // Together with the mark at 1:0002 this is one run of five locations, from 0x0FFFE to 0x10002.
    // The file still needs two data records, each after its own upper address, because an offset
    // cannot pass 0xFFFF. The marked location is written as 0.
    ASSERT_EQ(space.MemFill(0, 0xFFFE, 0x11, 4), "");
    ASSERT_EQ(space.MarkMemoryAddress(1, 2), "");
    ASSERT_EQ(space.SaveIntelHexFile(dir.Path("s.hex").c_str(), 0, 0, 1, 0xFFFF), "");
    EXPECT_EQ(ReadText(dir.Path("s.hex")), HexUpper(0) + HexData(0xFFFE, {0x11, 0x11}) +
                                               HexUpper(1) + HexData(0, {0x11, 0x11, 0}) + kHexEnd);
    EXPECT_EQ(space.SaveIntelHexFile("/nonexistent-dir/x", 0, 0, 1, 0xFFFF),
              "Failed to open output file /nonexistent-dir/x");
}

}  // namespace
