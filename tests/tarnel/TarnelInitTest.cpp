// Init of the Tarnel loaders: both memories configured, the block left in memory mode with the
// slot registers of the memory-mode set-up.
#include <gtest/gtest.h>

#include "sim/board/SmifRegisters.h"
#include "tests/common/MemoryWire.h"
#include "tests/tarnel/TarnelBoard.h"

namespace tarneltest {
namespace {

using boardsim::TarnelFlash;
namespace smif = boardsim::smif;

class TarnelInit : public ::testing::TestWithParam<TarnelImage> {};

TEST_P(TarnelInit, ConfiguresBothMemoriesAndEntersMemoryMode) {
    TarnelBoard t(GetParam());
    ASSERT_EQ(t.Init(), 0u);
    for (unsigned slot = 0; slot < 2; ++slot) {
        TarnelFlash& memory = t.memory(slot);
        EXPECT_TRUE(memory.Config() & TarnelFlash::ConfigQuad) << slot;
        EXPECT_EQ(memory.LatencyCode(), 1u) << slot;
        EXPECT_EQ(memory.Status() & TarnelFlash::StatusProtection, 0) << slot;
        EXPECT_EQ(memory.DataLearningPattern(), 0x34) << slot;
        EXPECT_EQ(memory.ContinuousRead(), GetParam().continuousRead) << slot;
    }
    EXPECT_TRUE(t.smif().Enabled());
    EXPECT_TRUE(t.smif().MemoryMode());
    EXPECT_EQ(t.TakeDiagnostics(), std::vector<std::string>{});
}

// Slot registers after Init, the same in both slots except the data-line select.
struct SlotRegisters {
    const char* image;
    uint32_t base;
    uint32_t readCmd, readAddr, readMode, readDummy;
};

// Quad I/O read 0xEC with command byte, quad address and mode, 4 dummy cycles (SMIF1); quad
// output read 0x6C with 8 dummy cycles (SMIF0); 0xEC without command byte and mode byte 0xA5
// (continuous read).
const SlotRegisters ExpectedSlots[] = {
    {"tarnel-dq-smif1-loader", 0x80000000, 0x400000EC, 0x20000, 0x40020000, 0x40000003},
    {"tarnel-dq-smif0-loader", 0x60000000, 0x4000006C, 0x00000, 0x00000000, 0x40000007},
    {"tarnel-dq-xip-loader", 0x60000000, 0x00000000, 0x20000, 0x400200A5, 0x40000003},
};

TEST_P(TarnelInit, SlotRegistersDescribeTheDualQuadPair) {
    TarnelBoard t(GetParam());
    ASSERT_EQ(t.Init(), 0u);
    const SlotRegisters* expected = nullptr;
    for (const SlotRegisters& candidate : ExpectedSlots) {
        if (std::string(candidate.image) == GetParam().name) {
            expected = &candidate;
        }
    }
    ASSERT_NE(expected, nullptr);
    for (uint32_t slot = 0; slot < 2; ++slot) {
        const uint32_t at = smif::Slot0 + slot * smif::SlotStride;
        SCOPED_TRACE("slot " + std::to_string(slot));
        // Enabled, total time-out 1000, merge on, lines 0..3 or 4..7, memory-mode writes.
        EXPECT_EQ(t.smif().Peek(at + smif::DevControl), 0xC3E88001u | slot << 9);
        EXPECT_EQ(t.smif().Peek(at + smif::DevBase), expected->base);
        EXPECT_EQ(t.smif().Peek(at + smif::DevMask), 0xFC000000u);
        EXPECT_EQ(t.smif().Peek(at + smif::DevAddrControl), 0x103u);  // four bytes, divide by 2
        EXPECT_EQ(t.smif().Peek(at + smif::ReadCmd), expected->readCmd);
        EXPECT_EQ(t.smif().Peek(at + smif::ReadAddr), expected->readAddr);
        EXPECT_EQ(t.smif().Peek(at + smif::ReadMode), expected->readMode);
        EXPECT_EQ(t.smif().Peek(at + smif::ReadDummy), expected->readDummy);
        EXPECT_EQ(t.smif().Peek(at + smif::ReadData), 0x30000u);  // octal across both memories
        EXPECT_EQ(t.smif().Peek(at + smif::WriteCmd), 0x40000034u);
        EXPECT_EQ(t.smif().Peek(at + smif::WriteAddr), 0u);
        EXPECT_EQ(t.smif().Peek(at + smif::WriteDummy), 0u);
        EXPECT_EQ(t.smif().Peek(at + smif::WriteData), 0x30000u);
    }
}

// Hosts call Init again without a power cycle, also after the continuous-read image left the
// memories in continuous read: the memories must come out of it first, and nothing may set
// their one-time-programmable configuration bits.
TEST_P(TarnelInit, SecondInitFindsTheMemoriesAsTheLastCallLeftThem) {
    TarnelBoard t(GetParam());
    ASSERT_EQ(t.Init(), 0u);
    ASSERT_EQ(t.Call("EraseSector", {GetParam().window}), 0u);
    ASSERT_EQ(t.Program(GetParam().window, Pattern(PageSize, 6)), 0u);
    ASSERT_EQ(t.Init(), 0u);
    ASSERT_EQ(t.Init(), 0u);
    for (unsigned slot = 0; slot < 2; ++slot) {
        EXPECT_EQ(t.memory(slot).Config(), 0x42) << slot;
        EXPECT_EQ(t.memory(slot).ContinuousRead(), GetParam().continuousRead) << slot;
    }
    EXPECT_EQ(t.Window(GetParam().window, PageSize), Pattern(PageSize, 6));
    EXPECT_EQ(t.TakeDiagnostics(), std::vector<std::string>{});
}

// Memories a previous image left in continuous read (powered, configured), found by Init.
TEST_P(TarnelInit, MemoriesLeftInContinuousReadAreBroughtOutOfIt) {
    TarnelBoard t(GetParam());
    for (unsigned slot = 0; slot < 2; ++slot) {
        TarnelFlash& memory = t.memory(slot);
        memory.SetRegisters(0x00, 0x42);
        boardtest::MemoryWire wire(memory);
        wire.Select();
        wire.Out({0xEC}, {0, false});
        wire.Out({0x01, 0x24, 0x00, 0x00, 0xA5}, {2, false});
        wire.Dummy(4);
        wire.In(4, {2, false});
        wire.Release();
        ASSERT_TRUE(memory.ContinuousRead());
    }
    ASSERT_EQ(t.Init(), 0u);
    for (unsigned slot = 0; slot < 2; ++slot) {
        EXPECT_EQ(t.memory(slot).Config(), 0x42) << slot;
        EXPECT_EQ(t.memory(slot).ContinuousRead(), GetParam().continuousRead) << slot;
    }
    EXPECT_EQ(t.TakeDiagnostics(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Images, TarnelInit, ::testing::ValuesIn(AllImages),
                         ImageName<::testing::TestParamInfo<TarnelImage>>);

}  // namespace
}  // namespace tarneltest
