// Erase and program through each Tarnel image, read back through the memory window, with the
// image loaded at two addresses.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "tests/tarnel/TarnelBoard.h"

namespace tarneltest {
namespace {

constexpr uint32_t WindowSize = 0x4000000;
constexpr uint32_t LoadOffsets[] = {0, 0x10004};

class TarnelRoundTrip : public ::testing::TestWithParam<std::tuple<TarnelImage, uint32_t>> {
  protected:
    TarnelRoundTrip() : t(std::get<0>(GetParam()), std::get<1>(GetParam())) {
        // Old contents everywhere, so only a real erase gives FF.
        for (unsigned slot = 0; slot < 2; ++slot) {
            std::fill(t.memory(slot).Contents().begin(), t.memory(slot).Contents().end(), 0x5A);
        }
        EXPECT_EQ(t.Init(), 0u);
        t.TakeDiagnostics();
    }

    uint32_t Window() const { return std::get<0>(GetParam()).window; }
    uint32_t Sector() const { return std::get<0>(GetParam()).sectorSize; }

    // Erases the sector, programs `pages` pages from `address` and reads them back.
    void ProgramAndVerify(uint32_t address, uint32_t pages, uint32_t seed) {
        const std::vector<uint8_t> data = Pattern(pages * PageSize, seed);
        for (uint32_t page = 0; page < pages; ++page) {
            const std::vector<uint8_t> piece(data.begin() + page * PageSize,
                                             data.begin() + (page + 1) * PageSize);
            ASSERT_EQ(t.Program(address + page * PageSize, piece), 0u) << std::hex << address;
        }
        EXPECT_EQ(t.Window(address, pages * PageSize), data);
        EXPECT_EQ(t.TakeDiagnostics(), std::vector<std::string>{});
    }

    TarnelBoard t;
};

TEST_P(TarnelRoundTrip, ErasedSectorReadsEmptyAndAPageReadsBack) {
    ASSERT_EQ(t.Call("EraseSector", {Window()}), 0u);
    EXPECT_EQ(t.Window(Window(), Sector()), std::vector<uint8_t>(Sector(), 0xFF));
    ProgramAndVerify(Window() + 0x400, 1, 1);
    // Each memory holds one nibble of every window byte at device address offset / 2.
    const std::vector<uint8_t> data = Pattern(PageSize, 1);
    const auto& first = t.memory(0).Contents();
    const auto& second = t.memory(1).Contents();
    for (uint32_t j = 0; j < PageSize / 2; ++j) {
        ASSERT_EQ(first[0x200 + j], (data[2 * j] & 0x0F) << 4 | (data[2 * j + 1] & 0x0F)) << j;
        ASSERT_EQ(second[0x200 + j], (data[2 * j] & 0xF0) | data[2 * j + 1] >> 4) << j;
    }
}

TEST_P(TarnelRoundTrip, PagesOnBothSidesOfASectorBoundary) {
    ASSERT_EQ(t.Call("EraseSector", {Window()}), 0u);
    ASSERT_EQ(t.Call("EraseSector", {Window() + Sector()}), 0u);
    ProgramAndVerify(Window() + Sector() - PageSize, 2, 2);
}

TEST_P(TarnelRoundTrip, LastPageOfTheWindow) {
    const uint32_t last = Window() + WindowSize - PageSize;
    ASSERT_EQ(t.Call("EraseSector", {last}), 0u);
    ProgramAndVerify(last, 1, 3);
}

TEST_P(TarnelRoundTrip, FullSector) {
    const uint32_t sector = Window() + 4 * Sector();
    ASSERT_EQ(t.Call("EraseSector", {sector}), 0u);
    ProgramAndVerify(sector, Sector() / PageSize, 4);
}

TEST_P(TarnelRoundTrip, ChipEraseEmptiesBothMemories) {
    ASSERT_EQ(t.Call("EraseChip"), 0u);
    for (unsigned slot = 0; slot < 2; ++slot) {
        const auto& contents = t.memory(slot).Contents();
        EXPECT_TRUE(
            std::all_of(contents.begin(), contents.end(), [](uint8_t b) { return b == 0xFF; }));
    }
    ProgramAndVerify(Window(), 1, 5);
    EXPECT_EQ(t.Call("UnInit", {0}), 0u);
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<TarnelImage, uint32_t>>& info) {
    std::string name = std::get<0>(info.param).name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name + "_at_" + std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Images, TarnelRoundTrip,
                         ::testing::Combine(::testing::ValuesIn(AllImages),
                                            ::testing::ValuesIn(LoadOffsets)),
                         CaseName);

}  // namespace
}  // namespace tarneltest
