// The page-by-page store of the memory models: fills and writes across page borders, the cells
// programming may clear, and whole-range checks over pages of both kinds.
#include <gtest/gtest.h>

#include "sim/board/FlashArray.h"

namespace boardsim::test {
namespace {

TEST(FlashArray, FillsAndWritesAcrossPageBordersKeepEveryOtherCell) {
    FlashArray cells(0x3000);
    EXPECT_TRUE(cells.All(0xFF));
    cells.Fill(0x0FFE, 0x1004, 0x00);  // the end of page 0, all of page 1, the start of page 2
    EXPECT_EQ(cells.Get(0x0FFD), 0xFF);
    EXPECT_TRUE(cells.All(0x00, 0x0FFE, 0x1004));
    EXPECT_EQ(cells.Get(0x2002), 0xFF);
    cells.Write(0x1FFF, {1, 2});
    EXPECT_EQ(cells.Bytes(0x1FFE, 4), (std::vector<uint8_t>{0, 1, 2, 0}));
    EXPECT_FALSE(cells.All(0x00, 0x0FFE, 0x1004));
    cells.Fill(0xFF);
    EXPECT_TRUE(cells.All(0xFF));
    // Past the end nothing is written and nothing read.
    cells.Write(0x2FFF, {7, 8});
    EXPECT_EQ(cells.Bytes(0x2FFE, 4), (std::vector<uint8_t>{0xFF, 7}));
}

TEST(FlashArray, ProgrammingClearsBitsOnly) {
    FlashArray cells(0x1000, 0x5A);
    cells.ClearBits(0x10, 0xF0);
    cells.ClearBits(0x10, 0x3F);
    EXPECT_EQ(cells.Get(0x10), 0x10);
    cells.ClearBits(0x11, 0xFF);
    EXPECT_EQ(cells.Get(0x11), 0x5A);
    EXPECT_FALSE(cells.All(0x5A));
    EXPECT_TRUE(cells.All(0x5A, 0x11, 0xFEF));
}

}  // namespace
}  // namespace boardsim::test
