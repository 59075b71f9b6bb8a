// The SMIF block in memory mode: window accesses become transactions from the slot's sequence
// registers, with dual-quad address halving and nibble split, the caches and the refusals.
#include <gtest/gtest.h>

#include <memory>

#include "sim/board/SimpleSerialMemory.h"
#include "tests/board/BoardTestSupport.h"

namespace boardsim::test {
namespace {

using namespace smif;

constexpr uint32_t B = Smif1Base;
constexpr uint32_t S0 = B + Slot0;
constexpr uint32_t S1 = B + Slot1;
constexpr uint32_t W = Smif1Window;

class BoardMemoryMode : public ::testing::Test {
  protected:
    void SetUp() override {
        board.AttachMemory(1, 0, memory);
        for (uint32_t i = 0; i < 64; ++i) {
            memory->Contents()[i] = static_cast<uint8_t>(i);
        }
        Write(board, B + Control, ControlEnable);
    }
    // Slot at the start of the window, 1 MiB, plain single-line reads with 3 address bytes.
    void PlainRead(uint32_t slot) {
        Write(board, slot + DevBase, W);
        Write(board, slot + DevMask, 0xFFF00000);
        Write(board, slot + DevAddrControl, 2);
        Write(board, slot + ReadCmd, 0x03 | 1u << 30);
        Write(board, slot + DevControl, DevControlEnable);
    }
    void EnterMemoryMode() { Write(board, B + Control, ControlEnable | ControlMemoryMode); }
    std::vector<uint8_t> ReadWindow(uint32_t address, uint32_t size) {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(board.ReadWindow(address, size, bytes), "");
        return bytes;
    }

    Board board;
    std::shared_ptr<SimpleSerialMemory> memory = std::make_shared<SimpleSerialMemory>();
};

TEST_F(BoardMemoryMode, WindowAccessNeedsMemoryModeAndAMatchingSlot) {
    std::vector<uint8_t> bytes;
    EXPECT_NE(board.ReadWindow(W, 4, bytes).find("in command mode"), std::string::npos);
    EnterMemoryMode();
    EXPECT_NE(board.ReadWindow(W, 4, bytes).find("no enabled slot"), std::string::npos);
    PlainRead(S0);
    EXPECT_NE(board.ReadWindow(W + 0x100000, 4, bytes).find("no enabled slot"), std::string::npos);
    EXPECT_NE(board.WriteWindow(W, {1, 2}).find("does not allow memory-mode writes"),
              std::string::npos);
    Write(board, B + Control, 0x300);
    EXPECT_NE(board.ReadWindow(W, 4, bytes).find("disabled"), std::string::npos);
}

TEST_F(BoardMemoryMode, ReadBecomesATransactionFromTheSequenceRegisters) {
    PlainRead(S0);
    Write(board, B + CacheAControl, 0);
    Write(board, B + CacheBControl, 0);
    EnterMemoryMode();
    EXPECT_EQ(ReadWindow(W + 0x21, 2), (std::vector<uint8_t>{0x21, 0x22}));
    const SmifTransaction& t = board.Smif(1).Transactions().back();
    EXPECT_TRUE(t.memoryMode && t.closed);
    EXPECT_EQ(t.select, 1);
    ASSERT_EQ(t.segments.size(), 3u);
    EXPECT_EQ(t.segments[0].phase, BusSegment::Phase::Command);
    EXPECT_EQ(t.segments[1].bytes, (std::vector<uint8_t>{0x00, 0x00, 0x20}));  // whole word
    EXPECT_EQ(t.segments[2].bytes.size(), 4u);
    EXPECT_TRUE(memory->Diagnostics().empty());
}

TEST_F(BoardMemoryMode, QuadReadWithModeAndDummyCycles) {
    PlainRead(S0);
    Write(board, S0 + DevAddrControl, 3);
    Write(board, S0 + ReadCmd, SimpleSerialMemory::QuadIoRead4 | 1u << 30);
    Write(board, S0 + ReadAddr, 2u << 16);
    Write(board, S0 + ReadMode, 0xA5 | 2u << 16 | 1u << 30);
    Write(board, S0 + ReadDummy, 3 | 1u << 30);  // 4 cycles
    Write(board, S0 + ReadData, 2u << 16);
    EnterMemoryMode();
    EXPECT_EQ(ReadWindow(W + 0x10, 4), (std::vector<uint8_t>{0x10, 0x11, 0x12, 0x13}));
    EXPECT_EQ(memory->Log().back().mode, 0xA5);
    EXPECT_EQ(memory->Log().back().dummyCycles, 4u);

    // One dummy cycle too many: the memory ignores the read and the lines float high.
    Write(board, B + Control, ControlEnable);
    Write(board, S0 + ReadDummy, 4 | 1u << 30);
    Write(board, B + CacheACommand, CacheInvalidate);
    Write(board, B + CacheBCommand, CacheInvalidate);
    EnterMemoryMode();
    EXPECT_EQ(ReadWindow(W + 0x20, 2), (std::vector<uint8_t>{0xFF, 0xFF}));
    ASSERT_FALSE(memory->Diagnostics().empty());
    EXPECT_NE(memory->Diagnostics().back().find("5 dummy cycles, expected 4"), std::string::npos);
}

TEST_F(BoardMemoryMode, DualQuadHalvesTheAddressAndSplitsNibbles) {
    auto high = std::make_shared<SimpleSerialMemory>();
    board.AttachMemory(1, 1, high);
    for (uint32_t slot : {S0, S1}) {
        PlainRead(slot);
        Write(board, slot + DevAddrControl, 2 | AddrControlDivideByTwo);
        Write(board, slot + ReadData, 3u << 16);
    }
    memory->Contents()[8] = 0x12;
    memory->Contents()[9] = 0x34;
    high->Contents()[8] = 0x56;
    high->Contents()[9] = 0x78;
    // The memories see quad data; the simple memory's 0x03 wants single data, so use the quad
    // output read with its dummy cycles.
    for (uint32_t slot : {S0, S1}) {
        Write(board, slot + ReadCmd, SimpleSerialMemory::QuadOutRead3 | 1u << 30);
        Write(board, slot + ReadDummy, 7 | 1u << 30);
    }
    EnterMemoryMode();
    EXPECT_EQ(ReadWindow(W + 0x10, 4), (std::vector<uint8_t>{0x51, 0x62, 0x73, 0x84}));
    const SmifTransaction& t = board.Smif(1).Transactions().back();
    EXPECT_EQ(t.select, 3);
    EXPECT_EQ(t.segments[1].bytes, (std::vector<uint8_t>{0x00, 0x00, 0x08}));
    EXPECT_TRUE(memory->Diagnostics().empty());
    EXPECT_TRUE(high->Diagnostics().empty());
    EXPECT_NE(board.Smif(1).WriteWindow(W + 1, {1, 2}), "");
}

TEST_F(BoardMemoryMode, CachedLinesStayUntilInvalidated) {
    PlainRead(S0);
    EnterMemoryMode();
    EXPECT_EQ(ReadWindow(W, 1), std::vector<uint8_t>{0x00});
    memory->Contents()[0] = 0x99;
    EXPECT_EQ(ReadWindow(W, 1), std::vector<uint8_t>{0x00});
    Write(board, B + CacheACommand, CacheInvalidate);
    EXPECT_EQ(board.Smif(1).Peek(CacheACommand), 0u);
    EXPECT_EQ(ReadWindow(W, 1), std::vector<uint8_t>{0x00});  // cache B still holds it
    Write(board, B + CacheBCommand, CacheInvalidate);
    EXPECT_EQ(ReadWindow(W, 1), std::vector<uint8_t>{0x99});
    EXPECT_EQ(board.Smif(1).CacheInvalidations(0), 1u);

    Write(board, B + CacheAControl, 0);
    Write(board, B + CacheBControl, 0);
    memory->Contents()[0] = 0x77;
    EXPECT_EQ(ReadWindow(W, 1), std::vector<uint8_t>{0x77});
}

TEST_F(BoardMemoryMode, WindowWritesUseTheWriteSequence) {
    PlainRead(S0);
    Write(board, S0 + WriteCmd, SimpleSerialMemory::Program3 | 1u << 30);
    Write(board, S0 + DevControl, DevControlEnable | DevControlWriteEnable);
    Write(board, B + CmdQueuePush, SimpleSerialMemory::WriteEnable | EntryLast | 1u << 20);
    EnterMemoryMode();
    ASSERT_EQ(board.BusWrite(W + 0x104, 4, 0x0F0E0D0C), "");
    EXPECT_EQ(memory->Contents()[0x104], 0x0C);
    EXPECT_EQ(memory->Contents()[0x107], 0x0F);
    EXPECT_EQ(board.Smif(1).Transactions().back().OutBytes(),
              (std::vector<uint8_t>{0x02, 0x00, 0x01, 0x04, 0x0C, 0x0D, 0x0E, 0x0F}));
}

}  // namespace
}  // namespace boardsim::test

namespace boardsim::test {
namespace {

// A memory in continuous-read mode: after a read whose mode byte was 0xA5 it takes the next
// transaction as the same read without a command phase.
class ContinuousReadMemory : public PhasedMemory {
  public:
    std::string Name() const override { return "continuous-read memory"; }

  protected:
    bool ImpliedCommand(uint16_t& command, LineFormat& format) override {
        command = 0xEB;
        format = {0, false};
        return continuous;
    }
    bool Layout(uint16_t command, LineFormat, CommandLayout& layout, std::string& whyNot) override {
        if (command != 0xEB) {
            whyNot = "unknown command";
            return false;
        }
        layout.addressBytes = 3;
        layout.addressFormat = {2, false};
        layout.hasMode = true;
        layout.modeFormat = {2, false};
        layout.dummyCycles = 4;
        layout.data = CommandLayout::Data::In;
        layout.dataFormat = {2, false};
        return true;
    }
    uint8_t DataIn(const MemoryTransaction& t, unsigned index) override {
        return static_cast<uint8_t>(t.address + index);
    }
    void Execute(MemoryTransaction& t) override { continuous = t.mode == 0xA5; }

  private:
    bool continuous = false;
};

TEST(BoardMemoryModeContinuous, TransactionsWithoutCommandPhase) {
    Board board;
    auto memory = std::make_shared<ContinuousReadMemory>();
    board.AttachMemory(1, 0, memory);
    Write(board, B + Control, ControlEnable);
    Write(board, B + CacheAControl, 0);
    Write(board, B + CacheBControl, 0);
    Write(board, S0 + DevBase, W);
    Write(board, S0 + DevMask, 0xFFF00000);
    Write(board, S0 + DevAddrControl, 2);
    Write(board, S0 + ReadCmd, 0xEB | 1u << 30);
    Write(board, S0 + ReadAddr, 2u << 16);
    Write(board, S0 + ReadMode, 0xA5 | 2u << 16 | 1u << 30);
    Write(board, S0 + ReadDummy, 3 | 1u << 30);
    Write(board, S0 + ReadData, 2u << 16);
    Write(board, S0 + DevControl, DevControlEnable);
    Write(board, B + Control, ControlEnable | ControlMemoryMode);
    uint32_t value = 0;
    ASSERT_EQ(board.BusRead(W + 0x40, 4, value), "");
    EXPECT_EQ(value, 0x43424140u);
    // From now on the memory wants no command byte.
    Write(board, S0 + ReadCmd, 0);
    ASSERT_EQ(board.BusRead(W + 0x80, 4, value), "");
    EXPECT_EQ(value, 0x83828180u);
    EXPECT_EQ(memory->Log().back().commandBytes, 0u);
    EXPECT_TRUE(memory->Diagnostics().empty());
    // A command byte sent anyway is taken as the first address byte: the memory reads elsewhere.
    Write(board, S0 + ReadCmd, 0xEB | 1u << 30);
    ASSERT_EQ(board.BusRead(W + 0x80, 4, value), "");
    EXPECT_FALSE(memory->Diagnostics().empty());
}

}  // namespace
}  // namespace boardsim::test
