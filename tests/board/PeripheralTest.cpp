// GPIO, pin routing, watchdog and SysTick register behaviour.
#include <gtest/gtest.h>

#include "tests/board/BoardTestSupport.h"

namespace boardsim::test {
namespace {

using namespace gpio;

TEST(BoardGpio, SetAndClearRegistersChangeOnlyTheirPins) {
    Board board;
    const uint32_t port = PortAddress(26);
    // Two pins are set and one is cleared, each by its own write without reading first. Pin 1 must
    // stay high throughout, which leaves 0x02.
    Write(board, port + OutSet, 1u << 4);
    Write(board, port + OutSet, 1u << 1);
    Write(board, port + OutClear, 1u << 4);
    EXPECT_EQ(board.Gpio().Register(26, Out), 1u << 1);
    // Set and clear read as the output register, so a read-modify-write of the clear register
    // clears every pin that is high: exactly what a driver must not do.
    EXPECT_EQ(Read(board, port + OutClear), 1u << 1);
    // Set and clear writes share one list in the order they were made, so a test can check the
    // sequence as well as the final level.
    EXPECT_EQ(board.Gpio().SetClearWrites(26), (std::vector<uint32_t>{1u << 4, 1u << 1, 1u << 4}));
    EXPECT_EQ(board.Gpio().Register(25, Out), 0u);
}

TEST(BoardGpio, PendingInterruptsClearByWritingOne) {
    Board board;
    const uint32_t port = PortAddress(7);
    board.Gpio().SetPending(7, 0);
    board.Gpio().SetPending(7, 5);
    // Pins 0 and 5 are pending, which gives 0x01 + 0x20 = 0x21. Writing 0x20 then removes pin 5
    // alone.
    EXPECT_EQ(Read(board, port + IntrStatus), 0x21u);
    Write(board, port + IntrStatus, 0x20);
    EXPECT_EQ(Read(board, port + IntrStatus), 0x01u);
}

TEST(BoardGpio, ConfigurationFieldsAndRouting) {
    Board board;
    // Each pin has a field of four bits: pin 5 uses bits 20 to 23 and pin 2 uses bits 8 to 11. One
    // write therefore sets the mode of every pin of the port.
    Write(board, PortAddress(28) + Drive, 0xE << 20 | 0xA << 8);
    EXPECT_EQ(board.Gpio().DriveMode(28, 5), 0xEu);
    EXPECT_EQ(board.Gpio().DriveMode(28, 2), 0xAu);
    // Routing takes one byte per pin. Pin 5 is byte 1 of the second word, so 0x1B reads back as
    // 0x1B00 from word 1, and pin 4 beside it stays 0.
    ASSERT_EQ(board.BusWrite(HsiomBase + 28 * HsiomStride + 5, 1, 0x1B), "");
    EXPECT_EQ(board.PinRouting().Routing(28, 5), 0x1B);
    EXPECT_EQ(board.PinRouting().Word(28, 1), 0x1B00u);
    EXPECT_EQ(board.PinRouting().Routing(28, 4), 0);
}

TEST(BoardWatchdog, ControlTakesWritesOnlyAfterTheUnlockSequence) {
    struct Case {
        std::vector<uint32_t> lockWrites;
        bool disabled;
    };
    // Only a 1 directly followed by a 2 unlocks. A 0 in between breaks the sequence, a 3
    // afterwards locks again, and a stray 2 beforehand does no harm.
    const Case cases[] = {
        {{}, false},        {{1, 2}, true},     {{2, 1}, false},   {{1}, false},
        {{1, 0, 2}, false}, {{1, 2, 3}, false}, {{2, 1, 2}, true},
    };
    for (const Case& c : cases) {
        // The lock state carries over from one write to the next, so each case needs a new board.
        Board board;
        for (uint32_t value : c.lockWrites) {
            // Read-modify-write of the two lock bits.
            uint32_t lock = Read(board, wdt::Base + wdt::Lock);
            Write(board, wdt::Base + wdt::Lock, (lock & ~3u) | value);
        }
        Write(board, wdt::Base + wdt::Control, 0);
        EXPECT_EQ(!board.Wdt().Enabled(), c.disabled) << ::testing::PrintToString(c.lockWrites);
        // A control write made while locked has no effect but is counted, so a missing unlock can
        // be told from a missing write.
        EXPECT_EQ(board.Wdt().IgnoredWrites(), c.disabled ? 0u : 1u);
    }
    Board board;
    EXPECT_TRUE(board.Wdt().Enabled());
    EXPECT_TRUE(board.Wdt().Locked());
    Write(board, wdt::Base + wdt::Lock, 1);
    Write(board, wdt::Base + wdt::Lock, 2);
    EXPECT_FALSE(board.Wdt().Locked());
    Write(board, wdt::Base + wdt::Lock, 3);
    EXPECT_TRUE(board.Wdt().Locked());
    EXPECT_EQ(board.Wdt().LockField(), 3u);
}

TEST(BoardSysTick, CountsExecutedInstructions) {
    Board board;
    ElfImage image = LoadImage("host_test");
    ASSERT_EQ(board.Load(image, board.RamBase()), "");
    using namespace systick;
    // A reload value of 99 gives a period of 100 ticks, because 0 is counted too.
    Write(board, Base + Reload, 99);
    Write(board, Base + Current, 12345);  // any write clears it
    EXPECT_EQ(Read(board, Base + Current), 0u);
    // Bits 0 and 2 switch the counter on and select the core clock; bit 1, the interrupt, stays
    // off.
    Write(board, Base + Control, 5);
    EXPECT_EQ(board.Tick().Starts(), std::vector<uint32_t>{99});

    board.Call("Spin", {}, 50);  // 50 ticks: reload, then 49 down
    EXPECT_EQ(Read(board, Base + Current), 50u);
    // Reading the control register clears the flag, so each read in this test uses up what it
    // observes.
    EXPECT_EQ(Read(board, Base + Control) & ControlCountFlag, 0u);
    board.Call("Spin", {}, 50);  // 100 ticks: reached 0
    EXPECT_EQ(Read(board, Base + Current), 0u);
    EXPECT_NE(Read(board, Base + Control) & ControlCountFlag, 0u);
    EXPECT_EQ(Read(board, Base + Control) & ControlCountFlag, 0u);  // cleared by the read
    // 1000 ticks are ten whole periods, so the counter passes 0 again and the flag must be back.
    board.Call("Spin", {}, 1000);
    EXPECT_NE(Read(board, Base + Control) & ControlCountFlag, 0u);

    Write(board, Base + Control, 0);
    uint32_t stopped = Read(board, Base + Current);
    board.Call("Spin", {}, 1000);
    // Another 1000 instructions ran in the meantime, so an unchanged value proves that the count
    // stands still while disabled.
    EXPECT_EQ(Read(board, Base + Current), stopped);
    EXPECT_FALSE(board.Tick().Running());
    EXPECT_EQ(Read(board, Base + Reload), 99u);
    Write(board, Base + Reload, 0xFFFFFFFF);
    // The reload field has 24 bits; the upper eight are dropped.
    EXPECT_EQ(Read(board, Base + Reload), 0xFFFFFFu);
}

}  // namespace
}  // namespace boardsim::test
