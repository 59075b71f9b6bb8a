// The SMIF block in memory mode: window accesses become transactions from the sequence
// registers of each slot that maps the address, with dual-quad address halving and each slot's
// memory on its own lines, the caches and the refusals.
#include <gtest/gtest.h>

#include <memory>

#include "sim/board/SimpleSerialMemory.h"
#include "sim/board/TarnelFlash.h"
#include "tests/board/BoardTestSupport.h"

namespace boardsim::test {
namespace {

using namespace smif;

// Checks how SMIF block 1 turns accesses to its address window into serial transactions. A test
// fills in a slot's base, mask and sequence registers, switches the block to memory mode and then
// reads or writes the window; each enabled slot whose range matches takes part with its own
// registers and lines. The returned bytes are compared with the memory's contents, and the
// recorded transactions show the phases sent. The caches sit between window and memory, so tests
// that count on a fresh transaction turn them off first.
constexpr uint32_t B = Smif1Base;
constexpr uint32_t S0 = B + Slot0;
constexpr uint32_t S1 = B + Slot1;
constexpr uint32_t W = Smif1Window;

// True as soon as one text holds the part; an empty list gives false.
bool Contains(const std::vector<std::string>& texts, const std::string& part) {
    for (const std::string& text : texts) {
        if (text.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Set-up leaves the block enabled in command mode with no slot configured. The first 64 bytes of
// the memory hold their own address, so a wrong address or a shifted nibble shows in the data.
class BoardMemoryMode : public ::testing::Test {
  protected:
    void SetUp() override {
        board.AttachMemory(1, 0, memory);
        for (uint32_t i = 0; i < 64; ++i) {
            memory->Contents()[i] = static_cast<uint8_t>(i);
        }
        ASSERT_EQ(board.ConnectSmif(1), "");
        Write(board, B + Control, ControlEnable);
    }
    // Slot at the start of the window, 1 MiB, plain single-line reads with 3 address bytes.
    void PlainRead(uint32_t slot, uint32_t control = DevControlEnable) {
        Write(board, slot + DevBase, W);
        // An address matches when its top 12 bits equal those of the base, so the slot covers W to
        // W + 0xFFFFF.
        Write(board, slot + DevMask, 0xFFF00000);
        // The field holds the number of address bytes minus one.
        Write(board, slot + DevAddrControl, 2);
        // Bit 30 marks the phase as present; with it clear, the sequence has no command byte.
        Write(board, slot + ReadCmd, 0x03 | 1u << 30);
        // Written last, so the slot is enabled with its range and sequence already in place.
        Write(board, slot + DevControl, control);
    }
    void NoCaches() {
        Write(board, B + CacheAControl, 0);
        Write(board, B + CacheBControl, 0);
    }
    void EnterMemoryMode() { Write(board, B + Control, ControlEnable | ControlMemoryMode); }
    // Expects the access to succeed, so a test of a refusal calls board.ReadWindow itself and
    // looks at the error text.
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
    // This is the first address past the slot's 1 MiB, so the masked compare fails.
    EXPECT_NE(board.ReadWindow(W + 0x100000, 4, bytes).find("no enabled slot"), std::string::npos);
    // PlainRead leaves out DevControlWriteEnable, so the slot that serves reads at this address
    // refuses the write.
    EXPECT_NE(board.WriteWindow(W, {1, 2}).find("does not allow memory-mode writes"),
              std::string::npos);
    Write(board, SmifClockRootRegister(1), 0);
    EXPECT_NE(board.ReadWindow(W, 4, bytes).find("clock root is disabled"), std::string::npos);
    Write(board, B + Control, 0x300);
    EXPECT_NE(board.ReadWindow(W, 4, bytes).find("disabled"), std::string::npos);
}

TEST_F(BoardMemoryMode, ReadBecomesATransactionFromTheSequenceRegisters) {
    PlainRead(S0);
    NoCaches();
    EnterMemoryMode();
    // The two bytes wanted lie inside the word at 0x20. The transaction fetches all 4 bytes from
    // there, and bytes 1 and 2 of them are returned.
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
    NoCaches();
    Write(board, S0 + DevAddrControl, 3);
    Write(board, S0 + ReadCmd, SimpleSerialMemory::QuadIoRead4 | 1u << 30);
    Write(board, S0 + ReadAddr, 2u << 16);
    // The mode byte 0xA5 goes out on four lines, which takes 2 clocks, and bit 30 again marks the
    // phase as present.
    Write(board, S0 + ReadMode, 0xA5 | 2u << 16 | 1u << 30);
    Write(board, S0 + ReadDummy, 3 | 1u << 30);  // 4 cycles
    Write(board, S0 + ReadData, 2u << 16);
    EnterMemoryMode();
    EXPECT_EQ(ReadWindow(W + 0x10, 4), (std::vector<uint8_t>{0x10, 0x11, 0x12, 0x13}));
    EXPECT_EQ(memory->Log().back().mode, 0xA5);
    EXPECT_EQ(memory->Log().back().dummyCycles, 4u);

    // One dummy cycle too many: the memory's first nibble goes by unread.
    Write(board, B + Control, ControlEnable);
    Write(board, S0 + ReadDummy, 4 | 1u << 30);
    EnterMemoryMode();
    // The memory sends the nibbles 2 0 2 1 2 2 2 3 2 4. Without the first 2 they pair up as 02,
    // 12, 22, 32.
    EXPECT_EQ(ReadWindow(W + 0x20, 4), (std::vector<uint8_t>{0x02, 0x12, 0x22, 0x32}));
    // One too few: the interface reads a clock before the memory drives.
    Write(board, B + Control, ControlEnable);
    Write(board, S0 + ReadDummy, 2 | 1u << 30);
    EnterMemoryMode();
    // The undriven lines read as 0xF, and the memory's nibbles follow one place late: F2, 02, 12,
    // 22.
    EXPECT_EQ(ReadWindow(W + 0x20, 4), (std::vector<uint8_t>{0xF2, 0x02, 0x12, 0x22}));
    EXPECT_TRUE(
        Contains(board.Smif(1).Diagnostics(), "read data lines 0-3 while nothing drives them"));
}

class BoardDualQuad : public BoardMemoryMode {
  protected:
    void SetUp() override {
        BoardMemoryMode::SetUp();
        board.AttachMemory(1, 1, high);
        NoCaches();
        for (uint32_t slot : {S0, S1}) {
            // PlainRead has to come first, because the lines after it replace its address control
            // and command.
            PlainRead(slot, DevControlEnable | (slot == S1 ? 2u << 8 : 0));
            Write(board, slot + DevAddrControl, 2 | AddrControlDivideByTwo);
            Write(board, slot + ReadData, 3u << 16);
            // The simple memory's 0x03 wants single data: the quad output read has the lines.
            Write(board, slot + ReadCmd, SimpleSerialMemory::QuadOutRead3 | 1u << 30);
            Write(board, slot + ReadDummy, 7 | 1u << 30);
        }
        memory->Contents()[8] = 0x12;
        memory->Contents()[9] = 0x34;
        high->Contents()[8] = 0x56;
        high->Contents()[9] = 0x78;
    }
    std::shared_ptr<SimpleSerialMemory> high = std::make_shared<SimpleSerialMemory>();
};

TEST_F(BoardDualQuad, HalvesTheAddressAndGivesEachMemoryItsNibbles) {
    EnterMemoryMode();
    // Window offset 0x10 becomes address 8 in both memories. Each clock joins a high nibble from
    // slot 1 with a low one from slot 0: 0x56 0x78 and 0x12 0x34 give 51, 62, 73, 84.
    EXPECT_EQ(ReadWindow(W + 0x10, 4), (std::vector<uint8_t>{0x51, 0x62, 0x73, 0x84}));
    const SmifTransaction& t = board.Smif(1).Transactions().back();
    EXPECT_EQ(t.select, 3);
    EXPECT_EQ(t.segments[1].bytes, (std::vector<uint8_t>{0x00, 0x00, 0x08}));
    EXPECT_TRUE(memory->Diagnostics().empty());
    EXPECT_TRUE(high->Diagnostics().empty());
    EXPECT_TRUE(board.Smif(1).Diagnostics().empty());
    EXPECT_NE(board.Smif(1).WriteWindow(W + 1, {1, 2}), "");
}

TEST_F(BoardDualQuad, EachSlotUsesItsOwnRegisters) {
    struct Wrong {
        const char* what;
        uint32_t offset;
        uint32_t value;
    };
    // Each case spoils one register of slot 1 and leaves slot 0 as it was. The access still has to
    // succeed, but with other data, which shows that slot 0's settings do not stand in for slot
    // 1's.
    const Wrong cases[] = {
        {"slot 1 disabled", DevControl, 2u << 8},
        {"slot 1 on lines 0..3", DevControl, DevControlEnable},
        {"slot 1 with another command", ReadCmd, SimpleSerialMemory::Read3 | 1u << 30},
        {"slot 1 with one dummy cycle less", ReadDummy, 6 | 1u << 30},
        {"slot 1 elsewhere in the window", DevBase, W + 0x100000},
    };
    for (const Wrong& c : cases) {
        // The old value is kept and put back after each case, so the cases do not add up. The
        // correct read after the loop confirms that nothing stayed changed.
        const uint32_t kept = board.Smif(1).Peek(Slot1 + c.offset);
        Write(board, B + Control, ControlEnable);
        Write(board, S1 + c.offset, c.value);
        EnterMemoryMode();
        EXPECT_NE(ReadWindow(W + 0x10, 4), (std::vector<uint8_t>{0x51, 0x62, 0x73, 0x84}))
            << c.what;
        Write(board, B + Control, ControlEnable);
        Write(board, S1 + c.offset, kept);
    }
    EnterMemoryMode();
    EXPECT_EQ(ReadWindow(W + 0x10, 4), (std::vector<uint8_t>{0x51, 0x62, 0x73, 0x84}));
}

TEST_F(BoardMemoryMode, CachedLinesStayUntilInvalidated) {
    PlainRead(S0);
    EnterMemoryMode();
    EXPECT_EQ(ReadWindow(W, 1), std::vector<uint8_t>{0x00});
    // Changing the contents behind the block's back makes a cached answer visible: 0x00 means the
    // cache, 0x99 a new read from the memory.
    memory->Contents()[0] = 0x99;
    EXPECT_EQ(ReadWindow(W, 1), std::vector<uint8_t>{0x00});
    Write(board, B + CacheACommand, CacheInvalidate);
    // The invalidate bit clears itself, so the register reads 0 straight after the write.
    EXPECT_EQ(board.Smif(1).Peek(CacheACommand), 0u);
    EXPECT_EQ(ReadWindow(W, 1), std::vector<uint8_t>{0x00});  // cache B still holds it
    Write(board, B + CacheBCommand, CacheInvalidate);
    EXPECT_EQ(ReadWindow(W, 1), std::vector<uint8_t>{0x99});
    EXPECT_EQ(board.Smif(1).CacheInvalidations(0), 1u);

    NoCaches();
    memory->Contents()[0] = 0x77;
    // The line with 0x99 was cached by the read before, but with both caches off it is passed
    // over.
    EXPECT_EQ(ReadWindow(W, 1), std::vector<uint8_t>{0x77});
}

TEST_F(BoardMemoryMode, WindowWritesUseTheWriteSequence) {
    PlainRead(S0, DevControlEnable | DevControlWriteEnable);
    Write(board, S0 + WriteCmd, SimpleSerialMemory::Program3 | 1u << 30);
    // The memory must be write-enabled before it accepts a program command. The entry goes through
    // the command queue while the block is still in command mode; the 1 at bit 20 selects slot 0.
    Write(board, B + CmdQueuePush, SimpleSerialMemory::WriteEnable | EntryLast | 1u << 20);
    EnterMemoryMode();
    ASSERT_EQ(board.BusWrite(W + 0x104, 4, 0x0F0E0D0C), "");
    // The lowest byte of the word goes to the lowest address, so 0x0C lands at 0x104 and 0x0F at
    // 0x107.
    EXPECT_EQ(memory->Contents()[0x104], 0x0C);
    EXPECT_EQ(memory->Contents()[0x107], 0x0F);
    EXPECT_EQ(board.Smif(1).Transactions().back().OutBytes(),
              (std::vector<uint8_t>{0x02, 0x00, 0x01, 0x04, 0x0C, 0x0D, 0x0E, 0x0F}));
}

// A Tarnel memory left in continuous read takes a transaction without command phase; a command
// byte sent anyway becomes address bits, and the memory answers while the interface still sends.
TEST_F(BoardMemoryMode, ContinuousReadMemoryTakesCommandBitsAsAddress) {
    TarnelFlashOptions options;
    options.status = 0;
    options.config = 0x42;  // quad, latency code 1
    auto tarnel = std::make_shared<TarnelFlash>(options);
    board.AttachMemory(1, 0, tarnel);
    tarnel->Contents()[0x40] = 0x11;
    tarnel->Contents()[0x80] = 0x22;
    PlainRead(S0);
    NoCaches();
    Write(board, S0 + DevAddrControl, 3);
    Write(board, S0 + ReadCmd, TarnelFlash::QuadIoRead4 | 1u << 30);
    Write(board, S0 + ReadAddr, 2u << 16);
    // The mode byte 0xA5 is what puts the memory into continuous read, as checked after the first
    // access.
    Write(board, S0 + ReadMode, 0xA5 | 2u << 16 | 1u << 30);
    Write(board, S0 + ReadDummy, 3 | 1u << 30);
    Write(board, S0 + ReadData, 2u << 16);
    EnterMemoryMode();
    uint32_t value = 0;
    ASSERT_EQ(board.BusRead(W + 0x40, 1, value), "");
    EXPECT_EQ(value, 0x11u);
    EXPECT_TRUE(tarnel->ContinuousRead());
    // From now on the memory wants no command byte.
    Write(board, S0 + ReadCmd, 0);
    // With bit 30 of ReadCmd clear, the transaction starts with the address, and the memory logs
    // no command bytes.
    ASSERT_EQ(board.BusRead(W + 0x80, 1, value), "");
    EXPECT_EQ(value, 0x22u);
    EXPECT_EQ(tarnel->Log().back().commandBytes, 0u);
    EXPECT_TRUE(tarnel->Diagnostics().empty());
    // A command byte sent anyway: eight address clocks on IO0 alone, then the memory drives its
    // data while the interface still sends address bits.
    Write(board, S0 + ReadCmd, TarnelFlash::QuadIoRead4 | 1u << 30);
    // The memory takes the 8 command clocks as its address, then counts 2 mode and 4 dummy clocks,
    // and drives data in clock 15. The interface sends its own 4 address bytes on four lines in
    // clocks 9 to 16, so the two collide.
    const std::string error = board.BusRead(W + 0x80, 1, value);
    EXPECT_NE(error.find("two drivers on data lines 0-3 driven by the interface and by the "
                         "memory of slot 0 in clock 15"),
              std::string::npos)
        << error;
}

}  // namespace
}  // namespace boardsim::test
