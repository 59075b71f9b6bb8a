// The ELF loader: the layout of a real image, and refusal of malformed files with a reason.
#include <gtest/gtest.h>

#include "sim/board/ElfImage.h"
#include "sim/board/FlashDevice.h"
#include "tests/board/BoardTestSupport.h"
#include "tests/common/TempDir.h"

namespace boardsim::test {
namespace {

// Stores the value least significant byte first, so 0x04000000 at offset 36 becomes the bytes 00
// 00 00 04. The vector is indexed without a bounds check, so the caller must make sure that at + 3
// lies inside it.
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    }
}

void Put16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

TEST(BoardElfImage, ReadsSectionsSegmentsSymbolsAndDescriptor) {
    ElfImage image = LoadImage("mini_loader");
    EXPECT_EQ(image.Entry(), 0u);
    const ElfSection* code = image.FindSection("PrgCode");
    const ElfSection* data = image.FindSection("PrgData");
    ASSERT_TRUE(code && data && image.FindSection("DevDscr"));
    EXPECT_EQ(code->address, 0u);
    // The data section starts at the next word boundary after the code: a code size of 0x101 would
    // give (0x101 + 3) & ~3 = 0x104.
    EXPECT_EQ(data->address, (code->size + 3) & ~3u);
    const ElfSegment* segment = image.CodeSegment();
    ASSERT_TRUE(segment);
    EXPECT_EQ(segment->address, 0u);
    // The segment starts at 0, so its file size must equal the end address of the data. The
    // padding between code and data therefore counts as part of the segment.
    EXPECT_EQ(segment->fileSize, data->address + data->size);
    EXPECT_FALSE(image.HasRelocations());

    const ElfSymbol* init = image.FindSymbol("ProgramPage");
    ASSERT_TRUE(init);
    EXPECT_EQ(init->binding, 1);  // global
    // The code section starts at 0, so a symbol value can be compared directly with the section
    // size.
    EXPECT_LT(init->value, code->size);

    FlashDeviceInfo device;
    ASSERT_EQ(ReadFlashDevice(image, device), "");
    EXPECT_EQ(device.version, 0x0101);
    EXPECT_EQ(device.name, "Board test memory");
    EXPECT_EQ(device.address, 0x60000000u);
    EXPECT_EQ(device.pageSize, 0x100u);
    EXPECT_EQ(device.emptyValue, 0xFF);
    ASSERT_EQ(device.sectors.size(), 1u);
    EXPECT_EQ(device.sectors[0].size, 0x10000u);
}

TEST(BoardElfImage, RefusesMalformedFiles) {
    const std::vector<uint8_t> good = ReadBytes(ImagePath("mini_loader"));
    // The damage functions write at fixed offsets up to byte 59 without checking the size, so a
    // short or empty file has to stop the test here.
    ASSERT_GT(good.size(), 200u);
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; its signature
        // also fixes what their auto& parameter stands for.
        void (*damage)(std::vector<uint8_t>&);
        const char* error;
    };
    // Each case breaks one field of the 52-byte ELF32 header or shortens the file. The offset 52 +
    // 4 reaches the file offset of the first program header, which relies on that table following
    // the header directly in this image.
    const Case cases[] = {
        {"truncated header", [](auto& b) { b.resize(40); }, "too short"},
        {"magic", [](auto& b) { b[1] = 'X'; }, "not an ELF file"},
        {"64-bit class", [](auto& b) { b[4] = 2; }, "not a 32-bit"},
        {"big-endian", [](auto& b) { b[5] = 2; }, "not a little-endian"},
        {"relocatable object", [](auto& b) { Put16(b, 16, 1); }, "not an executable"},
        {"other machine", [](auto& b) { Put16(b, 18, 3); }, "not an Arm image"},
        {"EABI version 4", [](auto& b) { Put32(b, 36, 0x04000000); }, "EABI version 5"},
        {"section headers past the end", [](auto& b) { Put32(b, 32, 0x7FFFFFF0); },
         "section headers lie outside"},
        {"program headers past the end", [](auto& b) { Put32(b, 28, 0x7FFFFFF0); },
         "program headers lie outside"},
        {"no program headers", [](auto& b) { Put16(b, 44, 0); }, "no program headers"},
        {"segment past the end", [](auto& b) { Put32(b, 52 + 4, 0x7FFFFFF0); },
         "segment 0 lies outside"},
        {"section name table index", [](auto& b) { Put16(b, 50, 200); }, "name table index"},
        {"truncated file", [](auto& b) { b.resize(b.size() / 2); }, "outside the file"},
    };
    for (const Case& c : cases) {
        // Damage is done to a fresh copy, so each error comes from its own case alone.
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        ElfImage image;
        std::string error = image.LoadBytes(bytes);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
        // A refused image must not expose a segment, even when the fault is found late, as with
        // the bad name table index.
        EXPECT_EQ(image.CodeSegment(), nullptr) << c.name;
    }
    ElfImage image;
    EXPECT_NE(image.LoadFile("/nonexistent/image.elf").find("cannot open"), std::string::npos);
}

TEST(BoardFlashDevice, RefusesBrokenRecords) {
    std::vector<uint8_t> record(FlashDeviceInfo::RecordSize, 0);
    FlashDeviceInfo info;
    EXPECT_NE(DecodeFlashDevice(record, info).find("no end entry"), std::string::npos);
    // These 128 bytes leave the name without a terminating zero. The end entry is still missing as
    // well, so this also shows that the name is checked first.
    for (size_t i = 2; i < 130; ++i) {
        record[i] = 'A';
    }
    EXPECT_NE(DecodeFlashDevice(record, info).find("not terminated"), std::string::npos);
    // The size has to be checked before the content: the shortened record still has its
    // unterminated name, yet the error must be about the length.
    record.resize(100);
    EXPECT_NE(DecodeFlashDevice(record, info).find("not 4256"), std::string::npos);
    EXPECT_NE(ReadFlashDevice(LoadImage("host_test"), info).find("no FlashDevice"),
              std::string::npos);
}

}  // namespace
}  // namespace boardsim::test
