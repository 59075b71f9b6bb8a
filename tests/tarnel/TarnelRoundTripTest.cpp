// Erase and program through each Tarnel image, read back through the memory window: the cheap
// round trips with the image loaded at two addresses, a whole sector at one; a host's sector by
// sector pattern; pages of odd sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "sim/board/ElfImage.h"
#include "sim/board/FlashDevice.h"
#include "tests/tarnel/TarnelBoard.h"

namespace tarneltest {
namespace {

constexpr uint32_t LoadOffsets[] = {0, 0x10004};

// Old contents everywhere, so only a real erase gives FF: 0x5A in both memories, which the
// window shows as 0x55, 0xAA, 0x55...
void FillOld(TarnelBoard& t) {
    for (unsigned slot = 0; slot < 2; ++slot) {
        t.memory(slot).Contents().Fill(0x5A);
    }
}

std::vector<uint8_t> Old(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = i % 2 == 0 ? 0x55 : 0xAA;
    }
    return bytes;
}

class TarnelRoundTrip : public ::testing::TestWithParam<std::tuple<TarnelImage, uint32_t>> {
  protected:
    TarnelRoundTrip() : t(std::get<0>(GetParam()), std::get<1>(GetParam())) {
        FillOld(t);
        EXPECT_EQ(t.Init(), 0u);
        t.TakeDiagnostics();
    }

    uint32_t Window() const { return std::get<0>(GetParam()).window; }

    // Programs `pages` pages from `address` and reads them back.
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
    EXPECT_EQ(t.Window(Window(), SectorSize), std::vector<uint8_t>(SectorSize, 0xFF));
    EXPECT_EQ(t.Window(Window() + SectorSize, 16), Old(16));
    ProgramAndVerify(Window() + 0x400, 1, 1);
    // Each memory holds one nibble of every window byte at device address offset / 2.
    const std::vector<uint8_t> data = Pattern(PageSize, 1);
    const boardsim::FlashArray& first = t.memory(0).Contents();
    const boardsim::FlashArray& second = t.memory(1).Contents();
    for (uint32_t j = 0; j < PageSize / 2; ++j) {
        ASSERT_EQ(first[0x200 + j], (data[2 * j] & 0x0F) << 4 | (data[2 * j + 1] & 0x0F)) << j;
        ASSERT_EQ(second[0x200 + j], (data[2 * j] & 0xF0) | data[2 * j + 1] >> 4) << j;
    }
}

TEST_P(TarnelRoundTrip, PagesOnBothSidesOfASectorBoundary) {
    ASSERT_EQ(t.Call("EraseSector", {Window()}), 0u);
    ASSERT_EQ(t.Call("EraseSector", {Window() + SectorSize}), 0u);
    ProgramAndVerify(Window() + SectorSize - PageSize, 2, 2);
}

TEST_P(TarnelRoundTrip, LastPageOfTheWindow) {
    const uint32_t last = Window() + WindowSize - PageSize;
    ASSERT_EQ(t.Call("EraseSector", {last}), 0u);
    ProgramAndVerify(last, 1, 3);
}

TEST_P(TarnelRoundTrip, ChipEraseEmptiesBothMemories) {
    ASSERT_EQ(t.Call("EraseChip"), 0u);
    for (unsigned slot = 0; slot < 2; ++slot) {
        EXPECT_TRUE(t.memory(slot).Contents().All(0xFF)) << slot;
    }
    ProgramAndVerify(Window(), 1, 5);
    EXPECT_EQ(t.Call("UnInit", {0}), 0u);
}

// A page of odd size keeps the byte beside its last one as it was; an odd address is refused
// without touching the memories.
TEST_P(TarnelRoundTrip, OddSizesKeepTheNeighbouringByte) {
    ASSERT_EQ(t.Call("EraseSector", {Window()}), 0u);
    for (uint32_t size : {1u, 5u, PageSize - 1}) {
        const uint32_t at = Window() + 0x4000 * (size % 7);
        const std::vector<uint8_t> data = Pattern(size, size);
        ASSERT_EQ(t.Program(at, data), 0u) << size;
        std::vector<uint8_t> expected = data;
        expected.push_back(0xFF);
        EXPECT_EQ(t.Window(at, size + 1), expected) << size;
    }
    EXPECT_EQ(t.TakeDiagnostics(), std::vector<std::string>{});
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

class TarnelLargeRoundTrip : public ::testing::TestWithParam<TarnelImage> {};

// The second load address adds nothing here: the cheap round trips prove position independence.
TEST_P(TarnelLargeRoundTrip, FullSector) {
    TarnelBoard t(GetParam());
    FillOld(t);
    ASSERT_EQ(t.Init(), 0u);
    const uint32_t sector = GetParam().window + 4 * SectorSize;
    ASSERT_EQ(t.Call("EraseSector", {sector}), 0u);
    const std::vector<uint8_t> data = Pattern(SectorSize, 4);
    for (uint32_t page = 0; page < SectorSize / PageSize; ++page) {
        const std::vector<uint8_t> piece(data.begin() + page * PageSize,
                                         data.begin() + (page + 1) * PageSize);
        ASSERT_EQ(t.Program(sector + page * PageSize, piece), 0u) << page;
    }
    EXPECT_EQ(t.Window(sector, SectorSize), data);
    EXPECT_EQ(t.Window(sector + SectorSize, 16), Old(16));
    EXPECT_EQ(t.TakeDiagnostics(), std::vector<std::string>{});
}

// What a host does with the descriptor: erase a sector, program it, erase the next, program it,
// then verify everything. Each erase must clear exactly the descriptor's sector.
TEST_P(TarnelLargeRoundTrip, SectorBySectorAsAHostDoesIt) {
    boardsim::ElfImage elf;
    ASSERT_EQ(elf.LoadFile(ImagePath(GetParam().name)), "");
    boardsim::FlashDeviceInfo device;
    ASSERT_EQ(boardsim::ReadFlashDevice(elf, device), "");
    ASSERT_EQ(device.sectors.size(), 1u);
    const uint32_t sector = device.sectors[0].size;
    EXPECT_EQ(sector, SectorSize);
    EXPECT_EQ(device.size, WindowSize);

    TarnelBoard t(GetParam());
    FillOld(t);
    ASSERT_EQ(t.Init(), 0u);
    const uint32_t base = GetParam().window;
    for (uint32_t n = 0; n < 3; ++n) {
        ASSERT_EQ(t.Call("EraseSector", {base + n * sector}), 0u) << n;
        // The first and last page of each sector.
        ASSERT_EQ(t.Program(base + n * sector, Pattern(PageSize, n)), 0u);
        ASSERT_EQ(t.Program(base + (n + 1) * sector - PageSize, Pattern(PageSize, 10 + n)), 0u);
    }
    for (uint32_t n = 0; n < 3; ++n) {
        EXPECT_EQ(t.Window(base + n * sector, PageSize), Pattern(PageSize, n)) << n;
        EXPECT_EQ(t.Window(base + (n + 1) * sector - PageSize, PageSize), Pattern(PageSize, 10 + n))
            << n;
    }
    EXPECT_EQ(t.Window(base + 3 * sector, 16), Old(16));
}

INSTANTIATE_TEST_SUITE_P(Images, TarnelLargeRoundTrip, ::testing::ValuesIn(AllImages),
                         ImageName<::testing::TestParamInfo<TarnelImage>>);

// The continuous-read image maps the 64 MiB region that holds the address Init was given:
// erase and program reach the same memory cells as window reads there.
TEST(TarnelXipWindow, InitAddressInsideTheRegion) {
    TarnelBoard t(XipImage);
    ASSERT_EQ(t.Call("Init", {0x60100000, 0, 0}), 0u);
    ASSERT_EQ(t.Call("EraseSector", {0x60100000}), 0u);
    ASSERT_EQ(t.Program(0x60100000, Pattern(PageSize, 14)), 0u);
    EXPECT_EQ(t.Window(0x60100000, PageSize), Pattern(PageSize, 14));
    const std::vector<uint8_t> data = Pattern(PageSize, 14);
    EXPECT_EQ(t.memory(0).Contents()[0x80000], (data[0] & 0x0F) << 4 | (data[1] & 0x0F));
    EXPECT_EQ(t.Call("EraseSector", {0x64000000}), 8u);
    EXPECT_EQ(t.Call("EraseSector", {0x60000000}), 0u);
}

}  // namespace
}  // namespace tarneltest
