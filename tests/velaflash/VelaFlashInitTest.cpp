// Init of the VelaFlash images on their boards: the slot and block registers they leave, the
// configuration register they load, the windows they accept, and the failures Init reports.
#include <gtest/gtest.h>

#include "sim/board/SmifRegisters.h"
#include "tests/velaflash/VelaFlashBoard.h"

namespace velaflashtest {
namespace {

using namespace boardsim::smif;

TEST(VelaFlashInit, Smif1SlotAndBlockAsTheImageSetsThemUp) {
    VelaFlashBoard t(Smif1Image);
    ASSERT_EQ(t.Init(), 0u);
    EXPECT_EQ(t.Slot(DevControl), 0xC3E88001u);
    EXPECT_EQ(t.Slot(DevBase), 0x80000000u);
    EXPECT_EQ(t.Slot(DevMask), 0xFF000000u);
    EXPECT_EQ(t.Slot(DevAddrControl), 7u);
    EXPECT_EQ(t.Slot(ReadCmd), 0x40070080u);
    EXPECT_EQ(t.Slot(ReadAddr), 0x00070000u);
    EXPECT_EQ(t.Slot(ReadDummy), 0x80000003u);
    EXPECT_EQ(t.Slot(ReadData), 0x00070000u);
    EXPECT_EQ(t.Slot(WriteCmd), 0x40070000u);
    EXPECT_EQ(t.Slot(WriteDummy), 0u);
    EXPECT_EQ(t.smif().Peek(Control), 0x80006131u);
    EXPECT_EQ(t.smif().Peek(CacheAControl) >> 31, 0u);
    EXPECT_EQ(t.smif().Peek(CacheBControl) >> 31, 0u);
    EXPECT_EQ(t.memory().Configuration(), 0x8E0B);
    EXPECT_EQ(t.ImageWord("g_base_addr"), 0x80000000u);
    EXPECT_EQ(t.TakeDiagnostics(), std::vector<std::string>{});
}

TEST(VelaFlashInit, Smif0SlotUsesTheFixedWindowWhateverInitIsGiven) {
    for (uint32_t adr : {0x60000000u, 0x61000000u, 0u}) {
        VelaFlashBoard t(Smif0Image);
        ASSERT_EQ(t.Call("Init", {adr, 0, 0}), 0u) << std::hex << adr;
        EXPECT_EQ(t.Slot(DevControl), 0x80000001u);
        EXPECT_EQ(t.Slot(DevBase), 0x60000000u);
        EXPECT_EQ(t.Slot(DevMask), 0xFC000000u);
        EXPECT_EQ(t.Slot(ReadCmd), 0x400700A0u);
        EXPECT_EQ(t.Slot(ReadDummy), 0x80000008u);
        EXPECT_EQ(t.Slot(ReadBound), 0x80100009u);
        EXPECT_EQ(t.Slot(WriteCmd), 0x40070020u);
        EXPECT_EQ(t.Slot(WriteDummy), 0u);
        EXPECT_EQ(t.memory().Configuration(), 0xFE5B);
        // Every later entry point works in the window the slot maps.
        EXPECT_EQ(t.ImageWord("g_base_addr"), 0x60000000u);
        EXPECT_EQ(t.Call("EraseSector", {0x60000000}), 0u);
        EXPECT_EQ(t.TakeDiagnostics(), std::vector<std::string>{});
    }
}

// The descriptor's DevAdr is SMIF0's window: SMIF1's image refuses it (and any window its slot
// cannot map) before touching a register, so nothing is written into a window nobody maps.
TEST(VelaFlashInit, Smif1RefusesAWindowOutsideItsRegion) {
    for (uint32_t adr : {0x60000000u, 0x80800000u, 0xA0000000u, 0x7F000000u, 0u}) {
        VelaFlashBoard t(Smif1Image);
        EXPECT_EQ(t.Call("Init", {adr, 0, 0}), WindowRefused) << std::hex << adr;
        for (unsigned block = 0; block < 2; ++block) {
            EXPECT_TRUE(t.board().Smif(block).RegisterWrites().empty()) << block;
            EXPECT_TRUE(t.board().Smif(block).Transactions().empty()) << block;
        }
        EXPECT_TRUE(t.memory().Log().empty());
        EXPECT_EQ(t.Call("EraseSector", {adr}), NotInitialised);
    }
    VelaFlashBoard last(Smif1Image);
    EXPECT_EQ(last.Call("Init", {0x9F000000, 0, 0}), 0u);
    EXPECT_EQ(last.Slot(DevBase), 0x9F000000u);
}

TEST(VelaFlashInit, AConfigurationTheMemoryDidNotTakeFailsInit) {
    for (const VelaFlashImage& image : AllImages) {
        boardsim::VelaFlashOptions options;
        options.configIgnored = true;
        VelaFlashBoard t(image, 0, options);
        EXPECT_EQ(t.Init(), ConfigMismatch) << image.name;
        EXPECT_EQ(t.Call("ProgramPage", {image.window, 0, 0}), NotInitialised) << image.name;
        EXPECT_EQ(t.Call("EraseChip"), NotInitialised) << image.name;
    }
}

TEST(VelaFlashInit, EntryPointsBeforeInitAreRefused) {
    for (const VelaFlashImage& image : AllImages) {
        VelaFlashBoard t(image);
        EXPECT_EQ(t.Call("EraseSector", {image.window}), NotInitialised) << image.name;
        EXPECT_EQ(t.Call("UnInit", {0}), 0u) << image.name;
        EXPECT_TRUE(t.memory().Log().empty()) << image.name;
    }
}

// The slot set-up refuses the latency codes without one dummy count (12: formula and table
// disagree; 13: no latency) in every form, writing nothing.
TEST(VelaFlashInit, SlotSetUpRefusesLatencyCodes12And13InEveryForm) {
    VelaFlashBoard t(Smif1Image);
    const uint32_t slot = 0x40430800;
    for (uint32_t form = 0; form < 3; ++form) {
        for (uint8_t code : {uint8_t{12}, uint8_t{13}, uint8_t{0}}) {
            // readCommandByte .. transferTimeoutOn, pad, transferTimeout, windowBase, windowMask,
            // latencyCode, memoryKind, pad.
            std::vector<uint8_t> record = {0x80, 0x00, 0,    0,    0,    0,    0,    0, 0x00, 0x00,
                                           0x00, 0x80, 0x00, 0x00, 0x00, 0xFF, code, 0, 0,    0};
            const uint32_t at = t.Bytes(record);
            t.smif().ClearLogs();
            const uint32_t result = t.CallLocal("Zu_SMIF_InitDeviceVelaBusForm", {slot, at, form});
            if (code == 0) {
                EXPECT_EQ(result, form == 1 ? 0x00B20004u : 0u) << form;  // B: SMIF0 bounds only
            } else {
                EXPECT_EQ(result, 0x00B20004u) << form << " " << int{code};
                EXPECT_TRUE(t.smif().RegisterWrites().empty()) << form << " " << int{code};
            }
        }
    }
}

}  // namespace
}  // namespace velaflashtest
