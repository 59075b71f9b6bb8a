// The strict memory map: the registers the images use answer, their neighbours do not, and
// byte and halfword accesses reach the right lanes of word registers.
#include <gtest/gtest.h>

#include "tests/board/BoardTestSupport.h"

namespace boardsim::test {
namespace {

// Works on a bare board without an image: the bus functions return an empty string when an address
// answers and the reason when it does not.
TEST(BoardMemoryMap, ClaimsExactlyTheModelledRegisters) {
    Board board;
    const uint32_t claimed[] = {
        0x40420000, 0x40420004, 0x40420008, 0x40420044, 0x40420080, 0x40420084, 0x404200C0,
        0x404200C4, 0x40420100, 0x40420108, 0x40420180, 0x40420188, 0x404207C8, 0x40420800,
        0x40420808, 0x4042080C, 0x40420820, 0x40420840, 0x40420858, 0x40420860, 0x40420874,
        0x404208F4, 0x40430000, 0x404308C0, 0x40310000, 0x4031004C, 0x40310E04, 0x40300000,
        0x40300004, 0x403001F4, 0x4026C000, 0x4026C040, 0xE000E010, 0xE000E014, 0xE000E018,
        0x40260100, 0x40261200, 0x4026127C, 0x40261508, 0x40261524, 0x40261900, 0x4026194C,
        0x40261608, 0x40261648, 0x40270000, 0x40270010,
    };
    for (uint32_t address : claimed) {
        uint32_t value = 0;
        // The value is not looked at, since reset values differ; only the absence of an error
        // counts.
        EXPECT_EQ(board.BusRead(address, 4, value), "") << std::hex << address;
    }
    // Several of these sit right beside a claimed register, such as 0x4042000C after 0x40420008 or
    // 0x40300008 after 0x40300004. A model that claimed a whole block would fail here.
    const uint32_t unclaimed[] = {
        0x4042000C, 0x40420048,     0x404200C8, 0x404207CC, 0x40420804, 0x4042085C, 0x40420900,
        0x40310010, 0x4031004C + 4, 0x40300008, 0x4026C004, 0xE000E01C, 0xE000E00C, 0x40261950,
        0x4026164C, 0x40270004,     0x40440000, 0x50000000, 0x40000000,
    };
    for (uint32_t address : unclaimed) {
        uint32_t value = 0;
        EXPECT_NE(board.BusRead(address, 4, value).find("unmapped address"), std::string::npos)
            << std::hex << address;
        // Writes are checked separately, because a register missing for reads could still accept
        // them.
        EXPECT_NE(board.BusWrite(address, 4, 0).find("unmapped address"), std::string::npos)
            << std::hex << address;
    }
}

TEST(BoardMemoryMap, ByteAndHalfwordLanesOfWordRegisters) {
    Board board;
    const uint32_t hsiom = 0x40300010;
    // Offset 1 is bits 8 to 15, so 0xAB lands as 0x0000AB00. The halfword at offset 2 adds
    // 0x12340000, and the untouched low byte stays 0, which gives 0x1234AB00.
    ASSERT_EQ(board.BusWrite(hsiom + 1, 1, 0xAB), "");
    ASSERT_EQ(board.BusWrite(hsiom + 2, 2, 0x1234), "");
    EXPECT_EQ(Read(board, hsiom), 0x1234AB00u);
    uint32_t value = 0;
    // Narrow reads return their lane shifted down to bit 0: the byte at offset 2 of 0x1234AB00 is
    // 0x34, not 0x00340000.
    ASSERT_EQ(board.BusRead(hsiom + 2, 1, value), "");
    EXPECT_EQ(value, 0x34u);
    ASSERT_EQ(board.BusRead(hsiom + 2, 2, value), "");
    EXPECT_EQ(value, 0x1234u);
    // Bits a register does not implement read as zero.
    Write(board, 0x40420808, 0x600001FF);
    // Of the low bits 0x1FF only bit 8 survives, while the two high bits 0x60000000 are kept.
    EXPECT_EQ(Read(board, 0x40420808), 0x60000100u);
}

}  // namespace
}  // namespace boardsim::test
