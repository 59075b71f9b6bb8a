// tarvis-dq-loader and ombr-dq-loader against two memories of their family, on the board
// boardsim sets up for them: Init's register configuration, erase/program/read-back round trips
// at two load addresses, the commands the memories see, and memory-mapped writes left off.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "sim/board/ElfImage.h"
#include "sim/board/FlashDevice.h"
#include "sim/board/SmifRegisters.h"
#include "tests/tarvis_ombr/QuadNorBoard.h"

namespace quadnortest {
namespace {

using boardsim::MemoryTransaction;
using boardsim::RegisterNorFlash;
using R = boardsim::RegisterNorRegister;

constexpr uint32_t LoadOffsets[] = {0, 0x10004};
constexpr uint8_t QuadWidth = 2;

// Old contents everywhere, so only a real erase gives FF: 0x5A in both memories, which the
// window shows as 0x55, 0xAA, 0x55...
void FillOld(QuadNorBoard& b) {
    for (unsigned slot = 0; slot < 2; ++slot) {
        b.memory(slot).Contents().Fill(0x5A);
    }
}

std::vector<uint8_t> Old(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = i % 2 == 0 ? 0x55 : 0xAA;
    }
    return bytes;
}

// The transactions a memory carried out (not those it ignored) with this command.
std::vector<MemoryTransaction> Carried(const RegisterNorFlash& memory, uint16_t command) {
    std::vector<MemoryTransaction> found;
    for (const MemoryTransaction& t : memory.Log()) {
        if (t.command == command && !t.ignored) {
            found.push_back(t);
        }
    }
    return found;
}

// Registers 0x800002..0x800005 and 0x800010 as Init leaves them.
struct Configured {
    uint8_t config1, config2, config3, config4, scratch;
    unsigned latency;
};

Configured ConfiguredRegisters(const QuadNorImage& image) {
    return image.family == boardsim::RegisterNorFamily::Tarvis
               ? Configured{0x00, 0xC2, 0x0A, 0x10, 0xAA, 2}
               : Configured{0x00, 0xC9, 0x78, 0x00, 0xAA, 9};
}

void ExpectConfigured(QuadNorBoard& b) {
    const Configured want = ConfiguredRegisters(b.image());
    for (unsigned slot = 0; slot < 2; ++slot) {
        const RegisterNorFlash& m = b.memory(slot);
        EXPECT_EQ(m.Volatile(R::Config1), want.config1) << slot;
        EXPECT_EQ(m.Volatile(R::Config2), want.config2) << slot;
        EXPECT_EQ(m.Volatile(R::Config3), want.config3) << slot;
        EXPECT_EQ(m.Volatile(R::Config4), want.config4) << slot;
        EXPECT_EQ(m.Volatile(R::DataLearning), want.scratch) << slot;
        EXPECT_TRUE(m.AllQuad()) << slot;
        EXPECT_TRUE(m.FourByteAddresses()) << slot;
        EXPECT_EQ(m.LatencyCode(), want.latency) << slot;
    }
}

class QuadNorInit : public ::testing::TestWithParam<QuadNorImage> {};

TEST_P(QuadNorInit, ConfiguresBothMemoriesAndLeavesMemoryMappedWritesOff) {
    QuadNorBoard b(GetParam());
    ASSERT_EQ(b.Init(), 0u);
    ExpectConfigured(b);
    EXPECT_NE(b.smif().Peek(boardsim::smif::Control) & boardsim::smif::ControlMemoryMode, 0u);
    if (GetParam().family == boardsim::RegisterNorFamily::Ombr) {
        // The delay-locked loop set up for 160 MHz, band 0.
        EXPECT_EQ(b.smif().Peek(boardsim::smif::DllControl), 0x00800610u);
    }
    // The window reads back the erased state the memories start in; a write through it is
    // refused by the block.
    EXPECT_EQ(b.Window(GetParam().window, 8), std::vector<uint8_t>(8, 0xFF));
    EXPECT_NE(b.board().BusWrite(GetParam().window, 4, 0x12345678), "");
    for (unsigned slot = 0; slot < 2; ++slot) {
        EXPECT_TRUE(b.memory(slot).Contents().All(0xFF)) << slot;
    }
}

// Memories an earlier Init left in all-quad mode take the quad reset and come out configured the
// same way.
TEST_P(QuadNorInit, AgainOnMemoriesAlreadyInAllQuadMode) {
    QuadNorBoard b(GetParam());
    ASSERT_EQ(b.Init(), 0u);
    ASSERT_EQ(b.Init(), 0u);
    ExpectConfigured(b);
}

INSTANTIATE_TEST_SUITE_P(Images, QuadNorInit, ::testing::ValuesIn(AllImages),
                         ImageCaseName<::testing::TestParamInfo<QuadNorImage>>);

class QuadNorRoundTrip : public ::testing::TestWithParam<std::tuple<QuadNorImage, uint32_t>> {
  protected:
    QuadNorRoundTrip() : b(Image(), std::get<1>(GetParam())) {
        FillOld(b);
        EXPECT_EQ(b.Init(), 0u);
        b.TakeDiagnostics();
    }

    const QuadNorImage& Image() const { return std::get<0>(GetParam()); }
    uint32_t Window() const { return Image().window; }
    uint32_t Page() const { return Image().page; }

    QuadNorBoard b;
};

TEST_P(QuadNorRoundTrip, ErasedSectorReadsEmptyAndPagesReadBack) {
    const uint32_t sector = Image().sector;
    ASSERT_EQ(b.Call("EraseSector", {Window()}), 0u);
    EXPECT_EQ(b.Window(Window(), sector), std::vector<uint8_t>(sector, 0xFF));
    EXPECT_EQ(b.Window(Window() + sector, 16), Old(16));
    const std::vector<uint8_t> data = Pattern(2 * Page(), 1);
    ASSERT_EQ(b.ProgramPage(Window() + Page(), {data.begin(), data.begin() + Page()}), 0u);
    ASSERT_EQ(b.ProgramPage(Window() + 2 * Page(), {data.begin() + Page(), data.end()}), 0u);
    EXPECT_EQ(b.Window(Window() + Page(), 2 * Page()), data);
    // Each memory holds one nibble of every window byte at device address offset / 2.
    const boardsim::FlashArray& first = b.memory(0).Contents();
    const boardsim::FlashArray& second = b.memory(1).Contents();
    for (uint32_t j = 0; j < Page(); ++j) {
        ASSERT_EQ(first[Page() / 2 + j], (data[2 * j] & 0x0F) << 4 | (data[2 * j + 1] & 0x0F)) << j;
        ASSERT_EQ(second[Page() / 2 + j], (data[2 * j] & 0xF0) | data[2 * j + 1] >> 4) << j;
    }
    EXPECT_EQ(b.TakeDiagnostics(), std::vector<std::string>{});
}

// A page of odd size keeps the byte beside its last one as it was.
TEST_P(QuadNorRoundTrip, OddSizesKeepTheNeighbouringByte) {
    ASSERT_EQ(b.Call("EraseSector", {Window()}), 0u);
    const uint32_t sizes[] = {1, 5, Page() - 1};
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t size = sizes[i];
        const uint32_t at = Window() + 0x4000 * (i + 1);
        const std::vector<uint8_t> data = Pattern(size, size);
        ASSERT_EQ(b.ProgramPage(at, data), 0u) << size;
        std::vector<uint8_t> expected = data;
        expected.push_back(0xFF);
        EXPECT_EQ(b.Window(at, size + 1), expected) << size;
    }
    EXPECT_EQ(b.TakeDiagnostics(), std::vector<std::string>{});
}

TEST_P(QuadNorRoundTrip, ChipEraseEmptiesBothMemoriesAndTheLastPageReadsBack) {
    ASSERT_EQ(b.Call("EraseChip"), 0u);
    for (unsigned slot = 0; slot < 2; ++slot) {
        EXPECT_TRUE(b.memory(slot).Contents().All(0xFF)) << slot;
    }
    const uint32_t last = Window() + Image().size - Page();
    ASSERT_EQ(b.ProgramPage(last, Pattern(Page(), 5)), 0u);
    EXPECT_EQ(b.Window(last, Page()), Pattern(Page(), 5));
    EXPECT_EQ(b.Call("UnInit", {0}), 0u);
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<QuadNorImage, uint32_t>>& info) {
    std::string name = std::get<0>(info.param).name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name + "_at_" + std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Images, QuadNorRoundTrip,
                         ::testing::Combine(::testing::ValuesIn(AllImages),
                                            ::testing::ValuesIn(LoadOffsets)),
                         CaseName);

class QuadNorHost : public ::testing::TestWithParam<QuadNorImage> {};

// What a host does with the descriptor: erase a sector, program it, erase the next, program it,
// then verify everything. Each erase must clear exactly the descriptor's sector.
TEST_P(QuadNorHost, SectorBySectorAsAHostDoesIt) {
    boardsim::ElfImage elf;
    ASSERT_EQ(elf.LoadFile(boardtest::ImagePath(GetParam().name)), "");
    boardsim::FlashDeviceInfo device;
    ASSERT_EQ(boardsim::ReadFlashDevice(elf, device), "");
    ASSERT_EQ(device.sectors.size(), 1u);
    const uint32_t sector = device.sectors[0].size;
    const uint32_t page = device.pageSize;
    EXPECT_EQ(sector, GetParam().sector);
    EXPECT_EQ(page, GetParam().page);
    EXPECT_EQ(device.size, GetParam().size);

    QuadNorBoard b(GetParam());
    FillOld(b);
    ASSERT_EQ(b.Init(), 0u);
    const uint32_t base = GetParam().window;
    for (uint32_t n = 0; n < 3; ++n) {
        ASSERT_EQ(b.Call("EraseSector", {base + n * sector}), 0u) << n;
        // The first and last page of each sector.
        ASSERT_EQ(b.ProgramPage(base + n * sector, Pattern(page, n)), 0u);
        ASSERT_EQ(b.ProgramPage(base + (n + 1) * sector - page, Pattern(page, 10 + n)), 0u);
    }
    for (uint32_t n = 0; n < 3; ++n) {
        EXPECT_EQ(b.Window(base + n * sector, page), Pattern(page, n)) << n;
        EXPECT_EQ(b.Window(base + (n + 1) * sector - page, page), Pattern(page, 10 + n)) << n;
        EXPECT_EQ(b.Window(base + n * sector + page, 16), std::vector<uint8_t>(16, 0xFF)) << n;
    }
    EXPECT_EQ(b.Window(base + 3 * sector, 16), Old(16));
}

// An erase whose wait ran out leaves the memories busy; the next program must wait for them
// before its write enable, or the busy memories would ignore the page and the call return 0.
TEST_P(QuadNorHost, APageAfterAnEraseWhoseWaitRanOutLands) {
    QuadNorBoard b(GetParam());
    FillOld(b);
    ASSERT_EQ(b.Init(), 0u);
    const uint32_t window = GetParam().window;
    const uint32_t bound = b.ImageWord("zu_quadNorEraseWaitUs");
    b.SetImageWord("zu_quadNorEraseWaitUs", 1);
    EXPECT_EQ(b.Call("EraseSector", {window}),
              GetParam().family == boardsim::RegisterNorFamily::Tarvis ? 342u : 347u);
    b.SetImageWord("zu_quadNorEraseWaitUs", bound);
    ASSERT_EQ(b.ProgramPage(window, Pattern(GetParam().page, 9)), 0u);
    EXPECT_EQ(b.Window(window, GetParam().page), Pattern(GetParam().page, 9));
    EXPECT_EQ(b.Window(window + GetParam().page, 16), std::vector<uint8_t>(16, 0xFF));
}

INSTANTIATE_TEST_SUITE_P(Images, QuadNorHost, ::testing::ValuesIn(AllImages),
                         ImageCaseName<::testing::TestParamInfo<QuadNorImage>>);

// The commands both memories see for one erase: the opcode, four address bytes of the device
// address (window offset / 2), everything in quad width.
struct EraseCase {
    const char* name;
    const QuadNorImage* image;
    uint32_t address;
    uint32_t deviceAddress;
};

const EraseCase EraseCases[] = {
    {"Tarvis", &Tarvis, 0x60080000, 0x40000},
    {"Ombr", &Ombr, 0x80000000, 0},
};

class QuadNorErase : public ::testing::TestWithParam<EraseCase> {};

TEST_P(QuadNorErase, SectorEraseIsDCWithFourQuadAddressBytesToBothMemories) {
    const EraseCase& c = GetParam();
    QuadNorBoard b(*c.image);
    ASSERT_EQ(b.Init(), 0u);
    for (unsigned slot = 0; slot < 2; ++slot) {
        b.memory(slot).ClearLog();
    }
    ASSERT_EQ(b.Call("EraseSector", {c.address}), 0u);
    for (unsigned slot = 0; slot < 2; ++slot) {
        const std::vector<MemoryTransaction> erases = Carried(b.memory(slot), 0xDC);
        ASSERT_EQ(erases.size(), 1u) << slot;
        EXPECT_EQ(erases[0].address, c.deviceAddress) << slot;
        EXPECT_EQ(erases[0].addressBytes, 4u) << slot;
        EXPECT_EQ(erases[0].commandFormat.width, QuadWidth) << slot;
        // Write enable first, in quad as well.
        const std::vector<MemoryTransaction> enables = Carried(b.memory(slot), 0x06);
        ASSERT_EQ(enables.size(), 1u) << slot;
        EXPECT_EQ(enables[0].commandFormat.width, QuadWidth) << slot;
    }
}

INSTANTIATE_TEST_SUITE_P(Images, QuadNorErase, ::testing::ValuesIn(EraseCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(QuadNorProgram, AKilobytePageGivesEachOmbrMemoryHalfAtHalfTheOffset) {
    QuadNorBoard b(Ombr);
    ASSERT_EQ(b.Init(), 0u);
    ASSERT_EQ(b.Call("EraseSector", {0x80000000}), 0u);
    for (unsigned slot = 0; slot < 2; ++slot) {
        b.memory(slot).ClearLog();
    }
    ASSERT_EQ(b.ProgramPage(0x80000400, Pattern(1024, 7)), 0u);
    for (unsigned slot = 0; slot < 2; ++slot) {
        const std::vector<MemoryTransaction> programs = Carried(b.memory(slot), 0x12);
        ASSERT_EQ(programs.size(), 1u) << slot;
        EXPECT_EQ(programs[0].address, 0x200u) << slot;
        EXPECT_EQ(programs[0].addressBytes, 4u) << slot;
        EXPECT_EQ(programs[0].commandFormat.width, QuadWidth) << slot;
        EXPECT_EQ(programs[0].dataOut.size(), 512u) << slot;
    }
    EXPECT_EQ(b.Window(0x80000400, 1024), Pattern(1024, 7));
}

}  // namespace
}  // namespace quadnortest
