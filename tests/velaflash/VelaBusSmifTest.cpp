// The SMIF block's VelaBus transfer against a VelaFlash, register by register: the bytes of the
// command/address phase and of the data exactly as they go over the wire, the latency the slot's
// dummy count must cover, and what a VelaBus slot refuses.
#include <gtest/gtest.h>

#include <memory>

#include "sim/board/Board.h"
#include "sim/board/SmifPins.h"
#include "sim/board/SmifRegisters.h"
#include "sim/board/VelaFlash.h"

namespace velaflashtest {
namespace {

using namespace boardsim::smif;

constexpr uint32_t B = Smif1Base;
constexpr uint32_t S = B + Slot0;
constexpr uint32_t W = Smif1Window;
constexpr uint32_t Lines8Ddr = 0x00070000;

class VelaBusSmif : public ::testing::Test {
  protected:
    void SetUp() override {
        board.SetSmifWiring(1, boardsim::VelaBusSmif1Board());
        board.AttachMemory(1, 0, memory, 0);
        ASSERT_EQ(board.ConnectSmif(1), "");
        Set(B + CacheAControl, 0);
        Set(B + CacheBControl, 0);
        Set(B + Control, ControlEnable | ControlMemoryMode);
        // 16 MiB at the window's start; reads with a wrapped or linear burst command.
        Set(S + DevBase, W);
        Set(S + DevMask, 0xFF000000);
        Set(S + DevAddrControl, 7);
        Set(S + ReadCmd, 0x40000000 | Lines8Ddr | 0xA0);
        Set(S + ReadAddr, Lines8Ddr);
        Set(S + ReadData, Lines8Ddr);
        Dummy(memory->LatencyClocks() - 1);
        Set(S + WriteCmd, 0x40000000 | Lines8Ddr | 0x20);
        Set(S + WriteAddr, Lines8Ddr);
        Set(S + WriteData, Lines8Ddr);
        Set(S + DevControl, DevControlEnable | DevControlWriteEnable);
    }
    void Set(uint32_t address, uint32_t value) {
        EXPECT_EQ(board.BusWrite(address, 4, value), "") << std::hex << address;
    }
    void Dummy(unsigned clocks) { Set(S + ReadDummy, 0x80000000 | (clocks - 1)); }
    std::vector<uint8_t> Read(uint32_t address, uint32_t size) {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(board.ReadWindow(address, size, bytes), "");
        return bytes;
    }
    const boardsim::SmifTransaction& Last() { return board.Smif(1).Transactions().back(); }

    boardsim::Board board;
    std::shared_ptr<boardsim::VelaFlash> memory = std::make_shared<boardsim::VelaFlash>();
};

TEST_F(VelaBusSmif, AWordStoreGoesOutAsTheBusLaysItOut) {
    // A 16-bit store of 0x00AA at word 0x555 (byte offset 0xAAA).
    ASSERT_EQ(board.BusWrite(W + 0xAAA, 2, 0x00AA), "");
    // Command byte 0x20 over word address bits 31..27; bits 26..3 of the word address in bytes
    // 1..4 from bit 16 on; bits 2..0 in the last byte; then the word, high byte first.
    EXPECT_EQ(Last().OutBytes(),
              (std::vector<uint8_t>{0x20, 0x00, 0x00, 0xAA, 0x00, 0x05, 0x00, 0xAA}));
    ASSERT_FALSE(memory->Log().empty());
    const boardsim::VelaBusTransaction& seen = memory->Log().back();
    EXPECT_FALSE(seen.access.read);
    EXPECT_TRUE(seen.access.linear);
    EXPECT_EQ(seen.access.wordAddress, 0x555u);
    EXPECT_EQ(seen.words, std::vector<uint16_t>{0x00AA});
    EXPECT_EQ(seen.clocks, 4u);
}

TEST_F(VelaBusSmif, AReadWaitsTheLatencyAndShowsBytesInWindowOrder) {
    memory->Load(0x123456, {0x11, 0x22, 0x33, 0x44});
    EXPECT_EQ(Read(W + 0x123456, 4), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44}));
    // Word 0x91A2B: bits 31..3 = 0x12345 from bit 16, bits 2..0 = 3.
    const std::vector<uint8_t> out = Last().OutBytes();
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 6),
              (std::vector<uint8_t>{0xA0, 0x01, 0x23, 0x45, 0x00, 0x03}));
    EXPECT_EQ(Last().DummyCycles(), memory->LatencyClocks() - 1);
    uint32_t half = 0;
    ASSERT_EQ(board.BusRead(W + 0x123458, 2, half), "");
    EXPECT_EQ(half, 0x4433u);
    EXPECT_EQ(memory->Diagnostics(), std::vector<std::string>{});

    // One dummy clock short: the first data clock comes before the memory drives.
    Dummy(memory->LatencyClocks() - 2);
    EXPECT_NE(Read(W + 0x123456, 4), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44}));
}

// With wrapped-burst reads the host still reads long stretches right: a line at a time, as the
// bus would fetch it, never past the memory's wrap group.
TEST_F(VelaBusSmif, WrappedBurstReadsOfLongStretches) {
    std::vector<uint8_t> data(256);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<uint8_t>(i * 7 + 1);
    }
    memory->Load(0x1000, data);
    Set(S + ReadCmd, 0x40000000 | Lines8Ddr | 0x80);
    EXPECT_EQ(Read(W + 0x1000, 256), data);
    EXPECT_EQ(Read(W + 0x1006, 100), std::vector<uint8_t>(data.begin() + 6, data.begin() + 106));
}

TEST_F(VelaBusSmif, AVelaBusSlotMovesWholeWords) {
    EXPECT_NE(board.WriteWindow(W + 1, {0x12, 0x34}).find("whole 16-bit words"), std::string::npos);
    EXPECT_NE(board.WriteWindow(W, {0x12}).find("whole 16-bit words"), std::string::npos);
    EXPECT_NE(board.BusWrite(W + 2, 1, 0x12), "");
    EXPECT_TRUE(memory->Log().empty());
}

}  // namespace
}  // namespace velaflashtest
