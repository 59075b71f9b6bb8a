// Erase and program through each VelaFlash image, read back through the memory window: round
// trips with the image loaded at two addresses, a host's sector by sector pattern, the command
// cycles of a page as the memory saw them, and pages of odd sizes and odd buffers.
#include <gtest/gtest.h>

#include <tuple>

#include "tests/velaflash/VelaFlashBoard.h"

namespace velaflashtest {
namespace {

constexpr uint32_t LoadOffsets[] = {0, 0x10004};

// Old contents in the first sectors, so only a real erase gives FF.
void FillOld(VelaFlashBoard& t) {
    t.memory().Load(0, std::vector<uint8_t>(3 * SectorSize, 0x5A));
}

class VelaFlashRoundTrip : public ::testing::TestWithParam<std::tuple<VelaFlashImage, uint32_t>> {
  protected:
    VelaFlashRoundTrip() : t(std::get<0>(GetParam()), std::get<1>(GetParam())) {
        FillOld(t);
        EXPECT_EQ(t.Init(), 0u);
        t.TakeDiagnostics();
    }

    uint32_t Window() const { return std::get<0>(GetParam()).window; }

    // Programs `pages` pages from `address` and reads them back through the window.
    void ProgramAndVerify(uint32_t address, uint32_t pages, uint32_t seed) {
        const std::vector<uint8_t> data = Pattern(pages * PageSize, seed);
        for (uint32_t page = 0; page < pages; ++page) {
            const std::vector<uint8_t> piece(data.begin() + page * PageSize,
                                             data.begin() + (page + 1) * PageSize);
            ASSERT_EQ(t.ProgramPage(address + page * PageSize, piece), 0u) << std::hex << address;
        }
        EXPECT_EQ(t.Window(address, pages * PageSize), data);
        EXPECT_EQ(t.TakeDiagnostics(), std::vector<std::string>{});
    }

    VelaFlashBoard t;
};

TEST_P(VelaFlashRoundTrip, ErasedSectorReadsEmptyAndAPageReadsBack) {
    ASSERT_EQ(t.Call("EraseSector", {Window() + SectorSize + 0x1234}), 0u);
    EXPECT_EQ(t.memory().Bytes(SectorSize, SectorSize), std::vector<uint8_t>(SectorSize, 0xFF));
    EXPECT_EQ(t.Window(Window() + SectorSize, 0x400), std::vector<uint8_t>(0x400, 0xFF));
    EXPECT_EQ(t.Window(Window() + SectorSize - 16, 16), std::vector<uint8_t>(16, 0x5A));
    EXPECT_EQ(t.Window(Window() + 2 * SectorSize, 16), std::vector<uint8_t>(16, 0x5A));
    ProgramAndVerify(Window() + SectorSize + 0x400, 1, 1);
    // The window shows the word at word address W as bytes 2W (low half) and 2W + 1.
    const std::vector<uint8_t> data = Pattern(PageSize, 1);
    EXPECT_EQ(t.memory().Word((SectorSize + 0x400) / 2), data[1] << 8 | data[0]);
}

TEST_P(VelaFlashRoundTrip, PagesOnBothSidesOfASectorBoundary) {
    ASSERT_EQ(t.Call("EraseSector", {Window()}), 0u);
    ASSERT_EQ(t.Call("EraseSector", {Window() + SectorSize}), 0u);
    ProgramAndVerify(Window() + SectorSize - PageSize, 2, 2);
}

INSTANTIATE_TEST_SUITE_P(ImagesAndLoadAddresses, VelaFlashRoundTrip,
                         ::testing::Combine(::testing::ValuesIn(AllImages),
                                            ::testing::ValuesIn(LoadOffsets)),
                         [](const auto& p) {
                             return std::string(std::get<0>(p.param).block == 0 ? "smif0"
                                                                                : "smif1") +
                                    "_at_" + std::to_string(std::get<1>(p.param));
                         });

class VelaFlashImages : public ::testing::TestWithParam<VelaFlashImage> {};

// A host erases a sector and programs its pages, then the next: nothing programmed is lost to
// a later erase, and the last page of the window is reachable.
TEST_P(VelaFlashImages, SectorBySectorLikeAHost) {
    VelaFlashBoard t(GetParam());
    FillOld(t);
    ASSERT_EQ(t.Init(), 0u);
    const uint32_t base = GetParam().window;
    std::vector<std::vector<uint8_t>> written;
    for (uint32_t sector = 0; sector < 2; ++sector) {
        const uint32_t at = base + sector * SectorSize;
        ASSERT_EQ(t.Call("EraseSector", {at}), 0u);
        for (uint32_t page : {0u, 1u, SectorSize / PageSize - 1}) {
            written.push_back(Pattern(PageSize, 100 + sector * 10 + page));
            ASSERT_EQ(t.ProgramPage(at + page * PageSize, written.back()), 0u);
        }
    }
    size_t k = 0;
    for (uint32_t sector = 0; sector < 2; ++sector) {
        for (uint32_t page : {0u, 1u, SectorSize / PageSize - 1}) {
            EXPECT_EQ(t.Window(base + sector * SectorSize + page * PageSize, PageSize),
                      written[k++])
                << sector << " " << page;
        }
    }
    const uint32_t last = base + GetParam().windowSize - PageSize;
    ASSERT_EQ(t.Call("EraseSector", {last}), 0u);
    const std::vector<uint8_t> data = Pattern(PageSize, 7);
    ASSERT_EQ(t.ProgramPage(last, data), 0u);
    EXPECT_EQ(t.Window(last, PageSize), data);
    EXPECT_EQ(t.TakeDiagnostics(), std::vector<std::string>{});
}

// A full page: unlock, 0x25 at the page, the word count - 1 at the sector address, 256 words,
// 0x29 at the first word; the status poll reads the last word.
TEST_P(VelaFlashImages, PageCommandCyclesAsTheMemorySeesThem) {
    VelaFlashBoard t(GetParam());
    ASSERT_EQ(t.Init(), 0u);
    const uint32_t offset = SectorSize + 0x600;
    const uint32_t word = offset / 2;
    const uint32_t sectorWord = SectorSize / 2;
    t.memory().ClearLog();
    const std::vector<uint8_t> data = Pattern(PageSize, 3);
    ASSERT_EQ(t.ProgramPage(GetParam().window + offset, data), 0u);
    const auto writes = t.WordWrites();
    ASSERT_GE(writes.size(), 3u + 1u + 256u + 2u);  // ... and a status command a poll round
    EXPECT_EQ(writes[0], std::make_pair(0x555u, uint16_t{0xAA}));
    EXPECT_EQ(writes[1], std::make_pair(0x2AAu, uint16_t{0x55}));
    EXPECT_EQ(writes[2], std::make_pair(word, uint16_t{0x25}));
    EXPECT_EQ(writes[3], std::make_pair(sectorWord, uint16_t{255}));
    for (uint32_t k = 0; k < 256; ++k) {
        ASSERT_EQ(writes[4 + k],
                  std::make_pair(word + k, uint16_t(data[2 * k + 1] << 8 | data[2 * k])))
            << k;
    }
    EXPECT_EQ(writes[260], std::make_pair(word, uint16_t{0x29}));
    for (size_t k = 261; k < writes.size(); ++k) {
        ASSERT_EQ(writes[k], std::make_pair(0x555u, uint16_t{0x70})) << k;
    }
    unsigned reads = 0;
    for (const boardsim::VelaBusTransaction& poll : t.memory().Log()) {
        if (poll.access.read) {
            EXPECT_EQ(poll.access.wordAddress, word + 255);
            ++reads;
        }
    }
    EXPECT_EQ(reads, writes.size() - 261);
}

// An odd size programs its last byte beside 0xFF, which leaves the other byte of that word as
// it was; a buffer at an odd address is read byte by byte; nothing to program is no bus cycle.
TEST_P(VelaFlashImages, OddSizesAndOddBuffers) {
    VelaFlashBoard t(GetParam());
    ASSERT_EQ(t.Init(), 0u);
    const uint32_t base = GetParam().window;
    ASSERT_EQ(t.Call("EraseSector", {base}), 0u);
    t.memory().ClearLog();
    EXPECT_EQ(t.Call("ProgramPage", {base, 0, t.Bytes({1, 2})}), 0u);
    EXPECT_TRUE(t.memory().Log().empty());

    const std::vector<uint8_t> five = {0x11, 0x22, 0x33, 0x44, 0x55};
    ASSERT_EQ(t.ProgramPage(base + 0x10, five), 0u);
    EXPECT_EQ(t.Window(base + 0x10, 8),
              (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0x55, 0xFF, 0xFF, 0xFF}));
    ASSERT_EQ(t.ProgramPage(base + 0x20, {0x66}), 0u);
    EXPECT_EQ(t.Window(base + 0x20, 4), (std::vector<uint8_t>{0x66, 0xFF, 0xFF, 0xFF}));

    const std::vector<uint8_t> data = Pattern(PageSize - 2, 9);
    std::vector<uint8_t> shifted = {0xEE};
    shifted.insert(shifted.end(), data.begin(), data.end());
    const uint32_t odd = t.Bytes(shifted) + 1;
    ASSERT_EQ(t.Call("ProgramPage", {base + PageSize, static_cast<uint32_t>(data.size()), odd}),
              0u);
    EXPECT_EQ(t.Window(base + PageSize, static_cast<uint32_t>(data.size())), data);
    EXPECT_EQ(t.TakeDiagnostics(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Images, VelaFlashImages, ::testing::ValuesIn(AllImages),
                         [](const auto& p) { return boardtest::ImageCaseName(p); });

}  // namespace
}  // namespace velaflashtest
