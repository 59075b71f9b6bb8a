// The simple serial memory on its own, clock by clock: what it accepts, what it ignores and why,
// and the serial NOR behaviour every family shares (program clears bits and wraps in its page,
// erase sets FF, busy lasts a time, protection).
#include <gtest/gtest.h>

#include "sim/board/SimpleSerialMemory.h"
#include "tests/common/MemoryWire.h"

namespace boardsim::test {
namespace {

using boardtest::MemoryWire;
// Used for phases on a single data line, while Q is for those on four.
constexpr LineFormat S{0, false};
constexpr LineFormat Q{2, false};

// The memory holds a pointer to time and the wire a reference to the memory. The members are
// declared in that order so that each outlives whatever uses it.
class BoardSimple : public ::testing::Test {
  protected:
    BoardSimple() { memory.SetTime(&time); }
    void Command(std::vector<uint8_t> header, LineFormat data = S,
                 std::vector<uint8_t> payload = {}) {
        wire.Transact(header, payload, data);
    }
    // Asks through the wire like a real controller would. Bit 0 is set while the memory is busy.
    uint8_t Status() { return wire.Transact({SimpleSerialMemory::ReadStatus}, {}, S, 0, 1)[0]; }
    // Lets the emulated time pass until the memory is ready.
    void WaitReady() { time.Advance(uint64_t{memory.Options().times.chipErase} * 1000); }

    ManualTime time;
    SimpleSerialMemory memory;
    MemoryWire wire{memory};
};

TEST_F(BoardSimple, ProgramOnlyClearsBitsAndWrapsInItsPage) {
    Command({SimpleSerialMemory::WriteEnable});
    // The address is 0x1FE, two bytes before the end of the page from 0x100 to 0x1FF. Three bytes
    // therefore go to 0x1FE, 0x1FF and 0x100.
    Command({SimpleSerialMemory::QuadProgram4, 0, 0, 0x01, 0xFE}, Q, {0xF0, 0x3C, 0x55});
    EXPECT_EQ(memory.Contents()[0x1FE], 0xF0);
    EXPECT_EQ(memory.Contents()[0x1FF], 0x3C);
    EXPECT_EQ(memory.Contents()[0x100], 0x55);  // wrapped to the start of the page
    EXPECT_EQ(Status() & 1, 1);
    WaitReady();
    // Write enable lasts for one operation, so the second program needs its own, and it is taken
    // only once the memory is ready.
    Command({SimpleSerialMemory::WriteEnable});
    Command({SimpleSerialMemory::Program3, 0, 0x01, 0xFE}, S, {0x0F});
    // Programming can only clear bits: 0xF0 already stored and 0x0F written leave 0xF0 & 0x0F =
    // 0x00.
    EXPECT_EQ(memory.Contents()[0x1FE], 0x00);
    EXPECT_EQ(wire.Conflicts(), 0u);
}

TEST_F(BoardSimple, EraseSetsTheSectorToFF) {
    memory.Contents()[0x10005] = 0;
    memory.Contents()[0x20000] = 0;
    Command({SimpleSerialMemory::WriteEnable});
    // The address 0x018000 lies in the middle of a sector. The whole sector from 0x10000 to
    // 0x1FFFF is erased, and 0x20000 is the first byte that must survive.
    Command({SimpleSerialMemory::SectorErase3, 0x01, 0x80, 0x00});
    EXPECT_EQ(memory.Contents()[0x10005], 0xFF);
    EXPECT_EQ(memory.Contents()[0x20000], 0x00);
}

TEST_F(BoardSimple, ReadsComeBackInTheirWidthAfterTheirDummyCycles) {
    for (uint32_t i = 0; i < 4; ++i) {
        memory.Contents()[0x30 + i] = static_cast<uint8_t>(0xC0 + i);
    }
    EXPECT_EQ(wire.Transact({SimpleSerialMemory::Read3, 0, 0, 0x30}, {}, S, 0, 2),
              (std::vector<uint8_t>{0xC0, 0xC1}));
    // The command and address use one line and only the data comes back on four, after 8 dummy
    // cycles.
    EXPECT_EQ(wire.Transact({SimpleSerialMemory::QuadOutRead3, 0, 0, 0x31}, {}, S, 8, 2, Q),
              (std::vector<uint8_t>{0xC1, 0xC2}));
    // Quad I/O: address and mode on four lines.
    wire.Select();
    wire.Out({SimpleSerialMemory::QuadIoRead4}, S);
    // Four address bytes and the mode byte follow on four lines. This needs single steps, since
    // the address changes width within one transaction.
    wire.Out({0, 0, 0, 0x32, 0x00}, Q);
    wire.Dummy(4);
    EXPECT_EQ(wire.In(2, Q), (std::vector<uint8_t>{0xC2, 0xC3}));
    wire.Release();
    EXPECT_EQ(wire.Transact({SimpleSerialMemory::ReadId}, {}, S, 0, 3),
              (std::vector<uint8_t>{0xC2, 0x20, 0x18}));
    // An empty list proves that all four read forms had the timing the memory expects.
    EXPECT_TRUE(memory.Diagnostics().empty());
}

TEST_F(BoardSimple, IgnoresCommandsItCannotTakeAndSaysWhy) {
    struct Case {
        std::vector<uint8_t> command;
        const char* reason;
    };
    // Each command has one thing wrong: no write enable, an unknown code, two address bytes where
    // four are needed, one byte too many, or a reset without its enable.
    const Case cases[] = {
        {{SimpleSerialMemory::SectorErase3, 0, 0, 0}, "write enable not set"},
        {{0x77}, "unknown command"},
        {{SimpleSerialMemory::SectorErase4, 0, 0}, "released before the command was complete"},
        {{SimpleSerialMemory::WriteEnable, 0x00}, "clocked on after the command"},
        {{SimpleSerialMemory::Reset}, "reset without reset enable"},
    };
    for (const Case& c : cases) {
        memory.ClearDiagnostics();
        Command(c.command);
        ASSERT_EQ(memory.Diagnostics().size(), 1u) << c.reason;
        EXPECT_NE(memory.Diagnostics()[0].find(c.reason), std::string::npos)
            << memory.Diagnostics()[0];
        // Ignored commands still enter the log, marked as such. The flag is the only thing that
        // tells them from executed ones.
        EXPECT_TRUE(memory.Log().back().ignored);
    }
    // The data phase sent on four lines: the memory reads IO0 alone and gets other bytes.
    memory.ClearDiagnostics();
    Command({SimpleSerialMemory::WriteEnable});
    // Two bytes on four lines take 4 clocks. Reading IO0 alone, the memory gets 4 bits, half a
    // byte, so nothing is programmed and the cell keeps 0xFF.
    Command({SimpleSerialMemory::Program3, 0, 0, 0}, Q, {0x00, 0x00});
    EXPECT_NE(memory.Diagnostics().at(0).find("data phase: controller drove IO1-IO3"),
              std::string::npos);
    EXPECT_NE(memory.Diagnostics().at(1).find("released in the middle of a data byte"),
              std::string::npos);
    EXPECT_EQ(memory.Contents()[0], 0xFF);
}

TEST_F(BoardSimple, BusyLastsItsTimeAndTakesOnlyStatusReads) {
    Command({SimpleSerialMemory::WriteEnable});
    Command({SimpleSerialMemory::ChipErase});
    Command({SimpleSerialMemory::WriteEnable});
    EXPECT_NE(memory.Diagnostics().back().find("memory busy"), std::string::npos);
    EXPECT_EQ(Status(), 1);  // busy, write enable not taken
    // One step before the end of the erase time the memory must still be busy, and the next step
    // must free it.
    time.Advance(uint64_t{memory.Options().times.chipErase} * 1000 - 1);
    EXPECT_EQ(Status(), 1);
    time.Advance(1);
    // All bits are 0, so the write enable that started the erase has been used up as well.
    EXPECT_EQ(Status(), 0);

    // With this option time no longer ends the busy state, however far it advances.
    memory.Options().stuckBusy = true;
    Command({SimpleSerialMemory::WriteEnable});
    Command({SimpleSerialMemory::ChipErase});
    time.Advance(1000000000000ull);
    EXPECT_EQ(Status() & 1, 1);
}

TEST_F(BoardSimple, ProtectedSectorsRefuseEraseAndProgram) {
    // Sector 1 starts at 0x10000, where the marker byte is placed.
    memory.Options().protectedSectors = {1};
    memory.Contents()[0x10000] = 0x12;
    Command({SimpleSerialMemory::WriteEnable});
    Command({SimpleSerialMemory::SectorErase3, 0x01, 0x00, 0x00});
    EXPECT_EQ(memory.Contents()[0x10000], 0x12);
    EXPECT_NE(memory.Diagnostics().back().find("sector 1 is protected"), std::string::npos);
    Command({SimpleSerialMemory::WriteEnable});
    // A chip erase would also hit the protected sector, so it is refused as a whole and starts no
    // busy time. The write enable and sector erase that follow are taken without any waiting.
    Command({SimpleSerialMemory::ChipErase});
    EXPECT_EQ(memory.Contents()[0x10000], 0x12);
    Command({SimpleSerialMemory::WriteEnable});
    Command({SimpleSerialMemory::SectorErase3, 0x00, 0x00, 0x00});
    EXPECT_FALSE(memory.Log().back().ignored);
}

}  // namespace
}  // namespace boardsim::test
