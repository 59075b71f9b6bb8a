// Every failure the VelaFlash images report, each provoked by its fault: the operation results
// 9, 10, 11 and 12 (memory never ready, in a bounded time), what the entry points make of them,
// and the addresses they refuse before any bus cycle.
#include <gtest/gtest.h>

#include "tests/velaflash/VelaFlashBoard.h"

namespace velaflashtest {
namespace {

class VelaFlashFailure : public ::testing::TestWithParam<VelaFlashImage> {
  protected:
    // A board whose memory has `options`, after a successful Init.
    std::unique_ptr<VelaFlashBoard> Ready(boardsim::VelaFlashOptions options = {}) {
        auto t = std::make_unique<VelaFlashBoard>(GetParam(), 0, options);
        EXPECT_EQ(t->Init(), 0u);
        t->TakeDiagnostics();
        return t;
    }
    uint32_t Window() const { return GetParam().window; }
    // Word offset of a window address from the image's base.
    uint32_t Word(uint32_t address) const { return (address - Window()) / 2; }
};

TEST_P(VelaFlashFailure, EraseAndProgramErrors) {
    boardsim::VelaFlashOptions options;
    options.eraseError = true;
    options.programError = true;
    auto t = Ready(options);
    EXPECT_EQ(t->Call("EraseSector", {Window()}), Failed);
    EXPECT_EQ(t->Call("EraseChip"), Failed);
    EXPECT_EQ(t->ProgramPage(Window(), Pattern(PageSize, 1)), Failed);
    EXPECT_EQ(t->CallLocal("ZU_SMIF_VbFlash_SectorEraseOp", {Window(), 0}), EraseError);
    EXPECT_EQ(t->CallLocal("ZU_SMIF_VbFlash_ChipEraseOp", {Window()}), EraseError);
    const uint32_t buffer = t->Bytes(Pattern(16, 2));
    EXPECT_EQ(t->CallLocal("ZU_SMIF_VbFlash_WriteBufferProgramOp", {Window(), 0, 16, buffer}),
              ProgramError);
}

// A protected sector refuses erase and program (result 11); a chip erase that had to leave one
// out fails too, where the status bit would otherwise be overlooked.
TEST_P(VelaFlashFailure, ProtectedSector) {
    boardsim::VelaFlashOptions options;
    options.protectedSectors = {1};
    auto t = Ready(options);
    t->memory().Load(SectorSize, {0x12, 0x34});
    EXPECT_EQ(t->Call("EraseSector", {Window() + SectorSize}), Failed);
    EXPECT_EQ(t->ProgramPage(Window() + SectorSize + PageSize, Pattern(PageSize, 1)), Failed);
    EXPECT_EQ(t->Call("EraseChip"), Failed);
    EXPECT_EQ(t->Window(Window() + SectorSize, 2), (std::vector<uint8_t>{0x12, 0x34}));
    EXPECT_EQ(
        t->CallLocal("ZU_SMIF_VbFlash_SectorEraseOp", {Window(), Word(Window() + SectorSize)}),
        Protected);
    EXPECT_EQ(t->CallLocal("ZU_SMIF_VbFlash_ChipEraseOp", {Window()}), Protected);
    const uint32_t buffer = t->Bytes(Pattern(16, 2));
    EXPECT_EQ(t->CallLocal("ZU_SMIF_VbFlash_WriteBufferProgramOp",
                           {Window(), Word(Window() + SectorSize), 16, buffer}),
              Protected);
    // The other sectors are still fine.
    EXPECT_EQ(t->Call("EraseSector", {Window()}), 0u);
    EXPECT_EQ(t->ProgramPage(Window(), Pattern(PageSize, 3)), 0u);
}

// A memory that never reports ready: the poll gives up after its time (shortened here) and the
// call fails, never "success" from a status word that is not ready.
TEST_P(VelaFlashFailure, MemoryNeverReady) {
    for (const char* step : {"erase", "chip", "program"}) {
        boardsim::VelaFlashOptions options;
        options.stuckBusy = true;
        auto t = Ready(options);
        t->ShortenWaits(1);
        const std::string what = step;
        boardsim::CallResult result;
        if (what == "erase") {
            result = t->Try("EraseSector", {Window()});
        } else if (what == "chip") {
            result = t->Try("EraseChip", {});
        } else {
            result = t->Try("ProgramPage", {Window(), 16, t->Bytes(Pattern(16, 4))});
        }
        ASSERT_TRUE(result.Returned()) << step << ": " << result.error;
        EXPECT_EQ(result.r0, Failed) << step;
        EXPECT_TRUE(t->memory().Busy()) << step;
    }
    boardsim::VelaFlashOptions options;
    options.stuckBusy = true;
    auto t = Ready(options);
    t->ShortenWaits(1);
    EXPECT_EQ(t->CallLocal("ZU_SMIF_VbFlash_SectorEraseOp", {Window(), 0}), NotReady);
    // Without a counting SysTick the poll still ends: each round counts as a few cycles.
    t->board().Tick().SetStalled(true);
    EXPECT_EQ(t->CallLocal("ZU_SMIF_VbFlash_SectorEraseOp", {Window(), 0}), NotReady);
}

// Addresses the images refuse before any bus cycle: below the window, past its end, and an odd
// address for a page (the words would all land one byte off).
TEST_P(VelaFlashFailure, AddressesRefusedBeforeAnyBusCycle) {
    auto t = Ready();
    t->memory().ClearLog();
    const uint32_t end = Window() + GetParam().windowSize;
    const uint32_t buffer = t->Bytes(Pattern(PageSize, 5));
    EXPECT_EQ(t->Call("EraseSector", {Window() - 2}), Failed);
    EXPECT_EQ(t->Call("EraseSector", {end}), Beyond);
    EXPECT_EQ(t->Call("EraseSector", {0xFFFFFFFE}), Beyond);
    EXPECT_EQ(t->Call("ProgramPage", {Window() - PageSize, PageSize, buffer}), Failed);
    EXPECT_EQ(t->Call("ProgramPage", {end, PageSize, buffer}), Beyond);
    EXPECT_EQ(t->Call("ProgramPage", {end - 2, 4, buffer}), Beyond);
    EXPECT_EQ(t->Call("ProgramPage", {Window() + 1, 4, buffer}), OddAddress);
    EXPECT_TRUE(t->memory().Log().empty());
    EXPECT_EQ(t->Call("EraseSector", {end - 2}), 0u);
}

INSTANTIATE_TEST_SUITE_P(Images, VelaFlashFailure, ::testing::ValuesIn(AllImages),
                         [](const auto& p) { return boardtest::ImageCaseName(p); });

}  // namespace
}  // namespace velaflashtest
