// The block collection and the firmware image: byte access, merging, Intel HEX loads and saves.
#include <gtest/gtest.h>

#include "intelhex/FirmwareImage.h"
#include "intelhex/IntelHexGenerator.h"
#include "intelhex/MemoryBlockCollection.h"
#include "tests/common/HexText.h"
#include "tests/common/TempDir.h"

namespace {

// Builds blocks in memory or from small Intel HEX files and compares the addresses, lengths and
// bytes that the two containers end up with. The block collection keeps blocks as they were added
// or read until a merge or sort is asked for; the firmware image joins contiguous records into
// ranges while loading and watches for overlaps. Operations that return text give an empty string
// for success, and several tests also check what a failed call leaves behind. Range ends are
// exclusive throughout, so many cases sit exactly on an end or one byte past it.
CMemoryBlock Block(uint32_t address, std::vector<uint8_t> bytes) {
    CMemoryBlock block(bytes.data(), static_cast<uint32_t>(bytes.size()), CMemoryBlock::Owned);
    block.SetAddress(address);
    return block;
}

// Values wrap after 255. A second call whose first value is the count of the one before continues
// it, so two neighbouring blocks read as one run.
std::vector<uint8_t> Sequence(size_t count, uint8_t first = 0) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(first + i);
    }
    return bytes;
}

// Keeps the stored order, so comparing layouts also checks the order of the blocks; contents need
// their own check.
std::vector<std::pair<uint32_t, uint32_t>> Layout(const BlockList& blocks) {
    std::vector<std::pair<uint32_t, uint32_t>> layout;
    for (const CMemoryBlock& block : blocks) {
        layout.emplace_back(block.GetAddress(), block.GetLength());
    }
    return layout;
}

TEST(MemoryBlockCollection, ByteAccessCrossesAdjacentBlocks) {
    CMemoryBlockCollection collection;
    collection.Add(Block(0x100, {0, 0}));
    collection.Add(Block(0x102, {0, 0}));
    const uint8_t bytes[] = {1, 2, 3};
    // The write starts in the last byte of the first block and ends in the second: 1 goes to
    // 0x101, 2 and 3 to 0x102 and 0x103.
    EXPECT_EQ(collection.SetBytesAtAddress(0x101, bytes, 3), "");
    uint8_t back[4] = {};
    EXPECT_EQ(collection.GetBytesAtAddress(0x100, back, 4), "");
    EXPECT_EQ(std::vector<uint8_t>(back, back + 4), (std::vector<uint8_t>{0, 1, 2, 3}));

    // 0x103 is the last byte there is. The message names the first address that is missing, 0x104,
    // not the start of the request.
    EXPECT_EQ(collection.SetBytesAtAddress(0x103, bytes, 2),
              "Could not find memory address 00000104 in the buffers");
    EXPECT_EQ(collection.Blocks()[1].GetData()[1], 1) << "bytes before the gap stay written";
    EXPECT_EQ(collection.GetBytesAtAddress(0xFF, back, 1),
              "Could not find memory address 000000FF in the buffers");
    EXPECT_EQ(collection.SetBytesAtAddress(0x100, nullptr, 1),
              "CMemoryBlockCollection::SetBytesAtAddress:  NULL data specified");
    EXPECT_EQ(collection.GetBytesAtAddress(0x100, back, 0),
              "CMemoryBlockCollection::GetBytesAtAddress:  NULL destination buffer or "
              "nNumBytes=0");
}

TEST(MemoryBlockCollection, MergeAndSplit) {
    CMemoryBlockCollection source;
    source.Add(Block(0x1000, Sequence(16)));
    source.Add(Block(0x1010, Sequence(16, 16)));
    source.Add(Block(0x2000, {7}));
    CMemoryBlockCollection out;
    // The first two blocks touch at 0x1010 and form a run of 32 bytes, cut at 20 into 20 and 12,
    // the second part at 0x1014. The block at 0x2000 touches nothing and stays alone.
    EXPECT_EQ(CMemoryBlockCollection::MergeAndSplit(source, out, 20, true), "");
    EXPECT_EQ(Layout(out.Blocks()), (std::vector<std::pair<uint32_t, uint32_t>>{
                                        {0x1000, 20}, {0x1014, 12}, {0x2000, 1}}));
    // In this run a byte's value equals its offset, so 20 proves that the second part starts at
    // the right place.
    EXPECT_EQ(out.Blocks()[1].GetData()[0], 20);

    // A maximum of 0 means no cutting, and the earlier result in the output is replaced, not
    // extended.
    EXPECT_EQ(CMemoryBlockCollection::MergeAndSplit(source, out, 0, false), "");
    EXPECT_EQ(Layout(out.Blocks()),
              (std::vector<std::pair<uint32_t, uint32_t>>{{0x1000, 32}, {0x2000, 1}}));

    // The output still holds two blocks from the call before; a failed merge must empty it so that
    // no stale result is used.
    source.Add(Block(0, {1}));
    EXPECT_EQ(CMemoryBlockCollection::MergeAndSplit(source, out, 20, true),
              "An unexpected NULL address encountered in one of the original buffers");
    EXPECT_TRUE(out.IsEmpty());
}

TEST(MemoryBlockCollection, SortByAddress) {
    CMemoryBlockCollection collection;
    collection.Add(Block(0x30, {3}));
    collection.Add(Block(0x10, {1}));
    collection.Add(Block(0x20, {2}));
    EXPECT_EQ(collection.SortByAddress(), "");
    EXPECT_EQ(Layout(collection.Blocks()),
              (std::vector<std::pair<uint32_t, uint32_t>>{{0x10, 1}, {0x20, 1}, {0x30, 1}}));
}

TEST(MemoryBlockCollection, IntelHexKeepsOneBlockPerRecord) {
    TempDir dir;
    // The upper-address record supplies the high 16 bits for the lines after it, so offset 0x10
    // becomes 0x10010.
    std::string path = dir.Write(
        "c.hex", HexData(0, {1, 2}) + HexData(2, {3}) + HexUpper(1) + HexData(0x10, {4}) + kHexEnd);
    CMemoryBlockCollection collection;
    ASSERT_EQ(collection.LoadIntelHex(path.c_str()), "");
    EXPECT_EQ(Layout(collection.Blocks()),
              (std::vector<std::pair<uint32_t, uint32_t>>{{0, 2}, {2, 1}, {0x10010, 1}}));

    // Saved back, each block keeps its own line.
    ASSERT_EQ(collection.SaveToIntelHex(dir.Path("out.hex").c_str()), "");
    // The saved file opens with an upper-address record even for 0, which the input did not have,
    // and gets another when the high half changes. The contiguous lines at 0 and 2 are not joined.
    EXPECT_EQ(ReadText(dir.Path("out.hex")), HexUpper(0) + HexData(0, {1, 2}) + HexData(2, {3}) +
                                                 HexUpper(1) + HexData(0x10, {4}) + kHexEnd);
    EXPECT_EQ(collection.LoadIntelHex(""), "NULL or empty file name specified");
    EXPECT_EQ(collection.LoadIntelHex(dir.Path("none").c_str()),
              "Could not open file " + dir.Path("none"));
}

TEST(MemoryBlockCollection, LongBlocksAreSavedIn32ByteLines) {
    TempDir dir;
    CMemoryBlockCollection collection;
    EXPECT_EQ(collection.SaveToIntelHex(dir.Path("e.hex").c_str()), "No data to save");
    // Narrowed to a byte, this length would look like an empty block.
    std::vector<uint8_t> data = Sequence(256);  // its length's low byte is 0
    collection.Add(Block(0x40, data));
    ASSERT_EQ(collection.SaveToIntelHex(dir.Path("l.hex").c_str()), "");
    std::string expected = HexUpper(0);
    // Eight full lines, from 0x40 to 0x120, with no short line at the end.
    for (size_t i = 0; i < 256; i += 32) {
        expected += HexData(static_cast<uint16_t>(0x40 + i),
                            std::vector<uint8_t>(data.begin() + static_cast<long>(i),
                                                 data.begin() + static_cast<long>(i + 32)));
    }
    EXPECT_EQ(ReadText(dir.Path("l.hex")), expected + kHexEnd);
    EXPECT_EQ(collection.SaveToIntelHex("/nonexistent-dir/x.hex"), "SaveToIntelHex output error");
}

TEST(FirmwareImage, ContiguousRecordsFormOneRangeAndGapsStartAnother) {
    TempDir dir;
    // The first two records meet at 0x10 and form one range up to 0x1F. The third starts at 0x21,
    // so the single missing byte at 0x20 is enough to start another range.
    std::string path =
        dir.Write("r.hex", HexData(0, Sequence(16)) + HexData(0x10, Sequence(16, 16)) +
                               HexData(0x21, {0xAA}) + kHexEnd);
    CFirmwareImage image;
    ASSERT_EQ(image.LoadIntelHex(path.c_str(), true, false), "");
    EXPECT_EQ(Layout(image.GetBlocks()),
              (std::vector<std::pair<uint32_t, uint32_t>>{{0, 32}, {0x21, 1}}));
    EXPECT_EQ(image.GetByte(0x1F), 31);
    // An address without data gives -1, which no stored byte can equal.
    EXPECT_EQ(image.GetByte(0x20), -1);
    EXPECT_EQ(image.GetTotalLength(), 33u);
    EXPECT_EQ(image.FindRangeIndex(0x21), 1);
    // 0 is a real start address here, so its presence has to be asked for separately.
    EXPECT_TRUE(image.HasStartAddress());
    EXPECT_EQ(image.GetStartAddress(), 0u);
}

TEST(FirmwareImage, OverlapIsRefusedUnlessAllowed) {
    TempDir dir;
    std::string path = dir.Write("o.hex", HexData(0x10, Sequence(16)) + kHexEnd);
    std::string shifted = dir.Write("s.hex", HexData(0x08, Sequence(16)) + kHexEnd);
    CFirmwareImage image;
    ASSERT_EQ(image.LoadIntelHex(path.c_str(), true, false), "");
    EXPECT_EQ(image.LoadIntelHex(path.c_str(), false, false), "Data overlap at address 0x00000010");
    // The new data cover 0x08 to 0x17 and the old ones 0x10 to 0x1F. The message names the first
    // shared address, not the start of the new record.
    EXPECT_EQ(image.LoadIntelHex(shifted.c_str(), false, false),
              "Data overlap at address 0x00000010");
    EXPECT_EQ(image.GetRangeCount(), 1u);
    // When allowed, the overlapping data become a second range beside the first; the two are not
    // merged.
    EXPECT_EQ(image.LoadIntelHex(shifted.c_str(), false, true), "");
    EXPECT_EQ(image.GetRangeCount(), 2u);

    // Within one file, a later record that lands on earlier data is an overlap as well.
    std::string twice =
        dir.Write("t.hex", HexData(0, {1, 2}) + HexData(0x10, {3}) + HexData(1, {4}) + kHexEnd);
    // This load starts afresh: the ranges from before also cover 0x10 and do not count. The last
    // record meets the byte already read at 1.
    EXPECT_EQ(image.LoadIntelHex(twice.c_str(), true, false), "Data overlap at address 0x00000001");
}

TEST(FirmwareImage, RunsCrossingTheWholeAddressSpaceEdgeStayApart) {
    TempDir dir;
    std::string path = dir.Write("e.hex", HexUpper(0xFFFF) + HexData(0xFFFE, {1, 2}) + HexUpper(0) +
                                              HexData(0, {3}) + kHexEnd);
    CFirmwareImage image;
    ASSERT_EQ(image.LoadIntelHex(path.c_str(), true, false), "");
    // 0xFFFFFFFE plus 2 wraps to 0 in 32 bits, which is where the next record starts. Joining the
    // two would give a range that runs past the end of the address space.
    EXPECT_EQ(Layout(image.GetBlocks()),
              (std::vector<std::pair<uint32_t, uint32_t>>{{0xFFFFFFFE, 2}, {0, 1}}));
}

TEST(FirmwareImage, ARunLongerThan16MiBIsKeptWhole) {
    TempDir dir;
    const uint32_t length = (16u << 20) + 64;
    std::vector<uint8_t> data(length);
    for (uint32_t i = 0; i < length; ++i) {
        // The first term repeats every 256 bytes; the second changes it every 64 KiB, so a block
        // of data put at the wrong upper address does not go unnoticed.
        data[i] = static_cast<uint8_t>(i * 131 + (i >> 16));
    }
    {
        // The inner scope destroys the generator, and with it finishes the file, before the image
        // reads it.
        CIntelHexGenerator generator(dir.Path("big.hex").c_str());
        ASSERT_EQ(generator.WriteData(data.data(), length, 0x08000000, nullptr, 32), length);
    }
    CFirmwareImage image;
    ASSERT_EQ(image.LoadIntelHex(dir.Path("big.hex").c_str(), true, false), "");
    ASSERT_EQ(image.GetRangeCount(), 1u);
    ASSERT_EQ(image.GetRangeLength(0), length);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), image.GetRangeData(0)));
}

TEST(FirmwareImage, StartAndLaunchAddressesMustLieInARange) {
    CFirmwareImage image;
    image.AddBlock(Block(0x100, {1, 2}));
    // The range ends before 0x102, so this is the first address outside it; 0xFF below is the last
    // one before it.
    EXPECT_FALSE(image.SetStartAddress(0x102));
    EXPECT_FALSE(image.HasStartAddress());
    EXPECT_TRUE(image.SetStartAddress(0x101));
    EXPECT_FALSE(image.SetLaunchAddress(0xFF));
    EXPECT_TRUE(image.SetLaunchAddress(0x100));
    // Copied before the clear, so the checks after it show that the copy keeps its addresses and
    // data.
    CFirmwareImage copy = image;
    EXPECT_EQ(copy.GetStartAddress(), 0x101u);
    EXPECT_EQ(copy.GetLaunchAddress(), 0x100u);
    image.Clear();
    EXPECT_FALSE(image.HasStartAddress());
    EXPECT_EQ(image.GetRangeCount(), 0u);
    EXPECT_EQ(copy.GetByte(0x101), 2) << "a copy owns its bytes";
}

TEST(FirmwareImage, OverlapsReportsTheLaterStart) {
    CFirmwareImage image;
    image.AddBlock(Block(0x100, Sequence(16)));
    uint32_t at = 0;
    // 0xF0 plus 0x11 ends at 0x101 and shares just the byte at 0x100, where the range starts. In
    // the next call the request starts later, at 0x10F, so its own start is reported.
    EXPECT_TRUE(image.Overlaps(0xF0, 0x11, &at));
    EXPECT_EQ(at, 0x100u);
    EXPECT_TRUE(image.Overlaps(0x10F, 4, &at));
    EXPECT_EQ(at, 0x10Fu);
    // Touching is no overlap: this request ends where the range starts, the next one starts where
    // it ends. A request of length 0 overlaps nothing, even inside the range.
    EXPECT_FALSE(image.Overlaps(0xF0, 0x10, &at));
    EXPECT_FALSE(image.Overlaps(0x110, 4, &at));
    EXPECT_FALSE(image.Overlaps(0x100, 0, &at));
}

TEST(FirmwareImage, RangeEdits) {
    CFirmwareImage image;
    image.AddBlock(Block(0, Sequence(6)));
    image.AddBlock(Block(0x10, Sequence(5)));
    // Offset 4 plus two bytes ends exactly at the range's six. The same edit on the five-byte
    // range below would need one byte more and is refused.
    EXPECT_EQ(image.SetRangeBytesFromHex(0, 4, "AA BB"), "");
    EXPECT_EQ(image.GetByte(4), 0xAA);
    EXPECT_EQ(image.GetByte(5), 0xBB);
    EXPECT_EQ(image.SetRangeBytesFromHex(1, 4, "AA BB"), "Invalid byte offset and/or data size.");
    EXPECT_EQ(image.SetRangeBytesFromHex(2, 0, "AA"), "Invalid range index.");
    EXPECT_EQ(image.SetRangeBytesFromHex(0, 0, "AG"), "Failed to parse hex bytes.");
    EXPECT_EQ(image.SetRangeBytesFromHex(0, 0, "  "), "Failed to parse hex bytes.");
    EXPECT_EQ(image.SetRangeByte(1, 4, 0x77), "");
    // Offsets count from the start of the range, so offset 4 of the range at 0x10 is address 0x14.
    EXPECT_EQ(image.GetByte(0x14), 0x77);
    EXPECT_EQ(image.SetRangeByte(1, 5, 0), "Invalid byte offset.");
    EXPECT_EQ(image.SetRangeByte(2, 0, 0), "Invalid range index.");
}

}  // namespace
