// Bring-up helpers against the models: watchdog lock sequence, SystemInit variants and clock
// variables, pin set-up fields, delays, SysTick chunks and the path-source frequency query.
#include <gtest/gtest.h>

#include "sim/board/Clocks.h"
#include "sim/board/Pins.h"
#include "sim/board/SysTick.h"
#include "sim/board/Watchdog.h"
#include "tests/driver/DriverBoard.h"

namespace drivertest {
namespace {

namespace gpio = boardsim::gpio;
namespace clk = boardsim::clk;

// Each test gets a board of its own running MainImage, so register changes do not carry over.
// Tests of the other build make a DriverBoard with AltImage themselves.
class BringUpTest : public ::testing::Test {
  protected:
    BringUpTest() : b(MainImage) {}

    // The target code copies its variables into board memory, from where they are read back: 7
    // words of 4 bytes, hence 28.
    std::vector<uint32_t> ClockVariables() {
        const uint32_t out = b.Space(28);
        b.Call("T_ReadClockVars", {out});
        return b.ReadWords(out, 7);
    }

    DriverBoard b;
};

// --- Watchdog -------------------------------------------------------------------------------

TEST(WatchdogTest, DisableUnlocksSwitchesOffAndLocksAgain) {
    DriverBoard b(AltImage, 0, false);  // Init not run: the watchdog is as after reset
    ASSERT_TRUE(b.board().Wdt().Enabled());
    ASSERT_TRUE(b.board().Wdt().Locked());
    b.Call("T_WdtUnlock");
    EXPECT_FALSE(b.board().Wdt().Locked());
    // The field reads 2 after the unlock and 3 once locked again, so the test tells the two states
    // apart by value as well as by flag.
    EXPECT_EQ(b.board().Wdt().LockField(), 2u);

    b.Call("T_WdtDisable");
    EXPECT_FALSE(b.board().Wdt().Enabled());
    // A write refused because of the lock would be counted here, so zero shows that the unlocking
    // came before the disabling.
    EXPECT_EQ(b.board().Wdt().IgnoredWrites(), 0u);
    EXPECT_TRUE(b.board().Wdt().Locked());
    EXPECT_EQ(b.board().Wdt().LockField(), 3u);
}

// --- SystemInit and the clock variables -----------------------------------------------------

TEST_F(BringUpTest, FullSystemInitStartsRootZeroAndSetsEveryVariable) {
    // Sets bits 4 and 5, which the check for an undivided root below expects to find cleared;
    // without it that check could pass on the reset value alone.
    b.board().Clock().SetRegister(clk::RootSelect, 0x30);  // a divider left from before
    b.Call("T_SystemInit");
    const uint32_t root0 = b.board().Clock().Register(clk::RootSelect);
    EXPECT_EQ(root0 & 0xF, 1u);   // path 1
    EXPECT_EQ(root0 & 0x30, 0u);  // undivided
    EXPECT_NE(root0 & (1u << 8), 0u);
    EXPECT_NE(root0 & (1u << 31), 0u);  // enabled
    EXPECT_NE(b.board().Clock().Register(clk::LargePll) & (1u << 31), 0u);
    EXPECT_FALSE(b.board().Wdt().Enabled());
    // The values hang together: 24000000 / 1000 = 24000, 24000000 / 1000000 = 24, and 0x2EE00000 =
    // 24000 * 32768. The last two are set by this variant only; the short one leaves them 0.
    EXPECT_EQ(ClockVariables(), (std::vector<uint32_t>{24000000, 24000000, 24000, 24, 0x2EE00000,
                                                       24000000, 24000000}));
}

// An unchanged root select register and the two zeros at the end of the list tell this variant
// from the full one.
TEST(SystemInitTest, ShortVariantSetsTheFixedClockAndReadsNoClockRegister) {
    DriverBoard b(AltImage);
    const uint32_t rootBefore = b.board().Clock().Register(clk::RootSelect);
    b.Call("T_SystemInit");
    EXPECT_EQ(b.board().Clock().Register(clk::RootSelect), rootBefore);
    EXPECT_FALSE(b.board().Wdt().Enabled());
    const uint32_t out = b.Space(28);
    b.Call("T_ReadClockVars", {out});
    EXPECT_EQ(b.ReadWords(out, 7),
              (std::vector<uint32_t>{24000000, 24000000, 24000, 24, 0x2EE00000, 0, 0}));
}

// --- Pins -----------------------------------------------------------------------------------

TEST_F(BringUpTest, PinInitWritesEveryFieldOfThePinOnly) {
    // The configuration registers start as all ones, so a field the driver clears and a neighbour
    // it damages both show up as zeros.
    const unsigned port = 26;
    const uint32_t base = gpio::PortAddress(port);
    for (uint32_t offset :
         {gpio::IntrMask, gpio::IntrEdge, gpio::Drive, gpio::InputConfig, gpio::OutputConfig}) {
        // The neighbours' bits must survive.
        ASSERT_EQ(b.board().BusWrite(base + offset, 4, 0xFFFFFFFF), "");
    }
    // Two pins are pending so that clearing the whole port would be noticed: only pin 2 may be
    // left at the end.
    b.board().Gpio().SetPending(port, 5);
    b.board().Gpio().SetPending(port, 2);
    // initialLevel, driveMode, hsiomSelect, irqEdge, irqMask, inputCfg, outputCfgLow,
    // outputCfgHigh; values wider than their fields are cut.
    const uint32_t config = b.Words({1, 0x16, 0x3B, 0x6, 0, 0, 0, 0x4});
    // What remains after cutting: drive 0x16 to 4 bits is 6, routing 0x3B to 5 bits is 0x1B, edge
    // 6 to 2 bits is 2, and the last value, 4, to 2 bits is 0.
    ASSERT_EQ(b.Call("T_GpioPinInit", {base, 5, config}), 0u);

    auto& g = b.board().Gpio();
    // The recorded mask is 1 << pin whether the pin is driven high or low, so the level check that
    // follows is needed to tell which it was.
    EXPECT_EQ(g.SetClearWrites(port), std::vector<uint32_t>{1u << 5});
    EXPECT_TRUE(g.OutputLevel(port, 5));
    EXPECT_EQ(b.board().PinRouting().Routing(port, 5), 0x1B);
    // Each routing word holds four pins, one byte each. Pin 5 is therefore byte 1 of word 1, bits
    // 8 to 15.
    EXPECT_EQ(b.board().PinRouting().Word(port, 1) & 0xFF00u, 0x1B00u);
    // Field positions follow from the pin number: drive takes 4 bits per pin (5 * 4 = 20), edge
    // takes 2 (5 * 2 = 10), and the upper output field starts at 16 + 5 * 2 = 26.
    EXPECT_EQ(g.Register(port, gpio::Drive), (0xFFFFFFFF & ~(0xFu << 20)) | 0x6u << 20);
    EXPECT_EQ(g.Register(port, gpio::IntrEdge), (0xFFFFFFFF & ~(3u << 10)) | 2u << 10);
    EXPECT_EQ(g.Register(port, gpio::IntrMask), 0xFFFFFFFF & ~(1u << 5));
    EXPECT_EQ(g.Register(port, gpio::InputConfig), 0xFFFFFFFF & ~(1u << 5));
    EXPECT_EQ(g.Register(port, gpio::OutputConfig), 0xFFFFFFFF & ~(1u << 5 | 3u << 26));
    // Only this pin's pending interrupt is cleared.
    EXPECT_EQ(g.Register(port, gpio::IntrStatus), 1u << 2);
}

TEST_F(BringUpTest, PinInitRefusesBadArgumentsWithoutWriting) {
    const uint32_t base = gpio::PortAddress(7);
    const uint32_t config = b.Words({1, 0xE, 0x17, 0, 0, 0, 0, 0});
    // Taken before the calls, so the comparison does not depend on what the routing words hold
    // after reset.
    const uint32_t routing[2] = {b.board().PinRouting().Word(7, 0),
                                 b.board().PinRouting().Word(7, 1)};
    // The three refusals are a null port base, a null configuration and pin 8, one above the last
    // pin, 7. All give the same status.
    EXPECT_EQ(b.Call("T_GpioPinInit", {0, 1, config}), 0x5A0001u);
    EXPECT_EQ(b.Call("T_GpioPinInit", {base, 1, 0}), 0x5A0001u);
    EXPECT_EQ(b.Call("T_GpioPinInit", {base, 8, config}), 0x5A0001u);
    EXPECT_TRUE(b.board().Gpio().SetClearWrites(7).empty());
    EXPECT_EQ(b.board().PinRouting().Word(7, 0), routing[0]);
    EXPECT_EQ(b.board().PinRouting().Word(7, 1), routing[1]);
}

TEST_F(BringUpTest, SetHsiomWritesOnlyThePinsByte) {
    ASSERT_EQ(b.board().BusWrite(gpio::HsiomBase + 3 * gpio::HsiomStride, 4, 0xFFFFFFFF), "");
    b.Call("T_SetHsiom", {gpio::PortAddress(3), 2, 0xE3});
    // Pin 2 owns bits 16 to 23. The code 0xE3 is cut to 5 bits, 0x03, and the upper three bits of
    // the byte are cleared too, not kept from the earlier 0xFF.
    EXPECT_EQ(b.board().PinRouting().Word(3, 0), 0xFF03FFFFu);
    EXPECT_TRUE(b.board().Gpio().SetClearWrites(3).empty());
}

TEST_F(BringUpTest, PortTableSetsRoutingAndDriveWithOutputsLow) {
    // {port base, pin, routing code, two reserved bytes, drive}
    auto record = [](unsigned port, uint8_t pin, uint8_t routing, uint32_t drive) {
        const uint32_t base = gpio::PortAddress(port);
        // Three words per record, the pin in the lowest byte of the second and the routing code in
        // the next: pin 1 with code 0x17 gives 0x1701. The upper two bytes stay 0.
        return std::vector<uint32_t>{base, pin | uint32_t{routing} << 8, drive};
    };
    std::vector<uint32_t> table;
    for (const auto& r :
         {record(24, 1, 0x17, 0xE), record(24, 3, 0x17, 0xA), record(7, 0, 0x1B, 0xE)}) {
        table.insert(table.end(), r.begin(), r.end());
    }
    // The count is in records, not words: 3 records make 9 words.
    b.Call("T_SmifPortInit", {b.Words(table), 3});
    auto& g = b.board().Gpio();
    EXPECT_EQ(g.DriveMode(24, 1), 0xEu);
    EXPECT_EQ(g.DriveMode(24, 3), 0xAu);
    EXPECT_EQ(g.DriveMode(7, 0), 0xEu);
    EXPECT_EQ(b.board().PinRouting().Routing(24, 3), 0x17);
    EXPECT_EQ(b.board().PinRouting().Routing(7, 0), 0x1B);
    // One write per record, in table order, each touching a single pin.
    EXPECT_EQ(g.SetClearWrites(24), (std::vector<uint32_t>{1u << 1, 1u << 3}));
    EXPECT_FALSE(g.OutputLevel(24, 1));
}

// --- Delays ---------------------------------------------------------------------------------

TEST_F(BringUpTest, DelayUsCountsMicrosecondsTimesMegahertz) {
    // Time is measured as instructions executed. Tests compare differences between two calls of
    // the same entry, so the fixed cost of call and return cancels out.
    auto cost = [&](const char* entry, uint32_t argument) {
        const boardsim::CallResult r = b.Try(entry, {argument}, 10000000);
        EXPECT_TRUE(r.Returned()) << r.error;
        return static_cast<int64_t>(r.instructions);
    };
    b.Call("T_SetDelayClock", {24000000});
    // The cost of one loop pass, the unit for all the checks below.
    const int64_t pass = cost("T_DelayCycles", 101) - cost("T_DelayCycles", 100);
    ASSERT_GT(pass, 0);
    // At 24 MHz one microsecond is 24 passes; 5 microseconds are 120.
    EXPECT_EQ(cost("T_DelayUs", 1) - cost("T_DelayUs", 0), 24 * pass);
    EXPECT_EQ(cost("T_DelayUs", 5) - cost("T_DelayUs", 0), 5 * 24 * pass);
    // Holds only if a count of 0 makes no pass at all; a loop that decremented first would wrap
    // round and run on.
    EXPECT_EQ(cost("T_DelayCycles", 0) + 10 * pass, cost("T_DelayCycles", 10));

    b.Call("T_SetDelayClock", {80000000});
    // The new clock takes effect at once: 2 microseconds at 80 MHz are 160 passes.
    EXPECT_EQ(cost("T_DelayUs", 2) - cost("T_DelayUs", 0), 2 * 80 * pass);
}

TEST_F(BringUpTest, SysTickDelayRunsInChunksAndStopsTheTimer) {
    const boardsim::CallResult r = b.Try("T_SysTickDelay", {0x1000000, 0}, 100000000);
    ASSERT_TRUE(r.Returned()) << r.error;
    EXPECT_EQ(r.r0, 0u);
    // SysTick counts 24 bits, so 0xFFFFFF is the longest single run; 0x1000000 cycles are one more
    // and need a second run of 1.
    EXPECT_EQ(b.board().Tick().Starts(), (std::vector<uint32_t>{0xFFFFFF, 1}));
    EXPECT_FALSE(b.board().Tick().Running());

    b.board().Tick().ClearStarts();
    // A delay of 0 succeeds without starting the timer.
    EXPECT_EQ(b.Call("T_SysTickDelay", {0, 0}), 0u);
    EXPECT_TRUE(b.board().Tick().Starts().empty());
}

TEST_F(BringUpTest, ReenteredSysTickDelayIsRefusedWithoutTouchingTheTimer) {
    // Status 1 means a delay was already in progress. The empty start list shows the refusal comes
    // before any timer access.
    EXPECT_EQ(b.Call("T_SysTickDelayReentered", {100}), 1u);
    EXPECT_TRUE(b.board().Tick().Starts().empty());
    // The flag is released again: the next delay runs.
    EXPECT_EQ(b.Call("T_SysTickDelay", {100, 0}), 0u);
    EXPECT_EQ(b.board().Tick().Starts(), std::vector<uint32_t>{100});
}

// A timer that never counts does not hold the waits for ever: each chunk gives up after as many
// polls as it has cycles, and the delay reports it.
TEST_F(BringUpTest, SysTickWaitsEndWhenTheTimerNeverCounts) {
    b.board().Tick().SetStalled(true);
    const boardsim::CallResult r = b.Try("T_SysTickDelay", {100000, 0}, 20000000);
    ASSERT_TRUE(r.Returned()) << r.error;
    EXPECT_EQ(r.r0, 2u);
    // The 100000 cycles fit in one chunk, and every poll costs at least one instruction, so fewer
    // instructions would mean the wait gave up early.
    EXPECT_GE(r.instructions, 100000u);
    EXPECT_FALSE(b.board().Tick().Running());
    const boardsim::CallResult wait = b.Try("T_WaitCoreCycle", {}, 100000);
    EXPECT_TRUE(wait.Returned()) << wait.error;
}

TEST(SysTickFixedTest, FixedBuildAndWaitCoreCycleWaitFiftyCycles) {
    DriverBoard b(AltImage);
    // This build ignores the requested length: 0x20000000 still gives a single run of 50 cycles.
    // The second 50 in the list comes from T_WaitCoreCycle.
    EXPECT_EQ(b.Call("T_SysTickDelay", {0x20000000, 0}), 0u);
    b.Call("T_WaitCoreCycle");
    EXPECT_EQ(b.board().Tick().Starts(), (std::vector<uint32_t>{50, 50}));
    EXPECT_FALSE(b.board().Tick().Running());
}

// --- Path-source frequency ------------------------------------------------------------------

struct PathCase {
    const char* what;
    uint32_t selector;   // bits 0..2 of the path select register
    uint32_t alternate;  // bits 0..4 of the alternate select register
    // With 0 here SelectSource leaves every source register cleared. Most such rows expect no
    // frequency; the external clock needs no register and is available anyway.
    uint32_t address;    // register that makes the source available (0: none)
    uint32_t bits;
    uint32_t expectedHz;  // 0: unavailable
};

// Tests below pick rows by index, 0 for the running main oscillator and 3 for the running crystal,
// so new rows belong at the end.
const PathCase PathCases[] = {
    {"main oscillator on", 0, 0, clk::MainOscillator, 1u << 31, 8000000},
    {"main oscillator off", 0, 0, 0, 0, 0},
    {"external clock", 1, 0, 0, 0, 8000000},
    {"crystal on", 2, 0, clk::CrystalControl, 1u << 31, 16000000},
    {"crystal off", 2, 0, 0, 0, 0},
    {"low-power oscillator 0", 4, 0x10, clk::LowPowerOsc0, 1u << 31, 32768},
    {"low-power oscillator 1", 4, 0x11, clk::LowPowerOsc1, 1u << 31, 32768},
    {"watch crystal", 4, 0x14, clk::WatchCrystalControl, 1u << 3, 32768},
    {"watch crystal not ready", 4, 0x14, 0, 0, 0},
    {"unknown alternate source", 4, 0x12, 0, 0, 0},
    {"unknown source", 3, 0, 0, 0, 0},
};

uint32_t AskPath(DriverBoard& b, uint32_t path, uint32_t& hz) {
    // The marker value makes a result of 0 meaningful: the driver must have written it, even when
    // it reports a failure.
    const uint32_t out = b.Words({0xDEADBEEF});
    const uint32_t status = b.Call("T_PathSourceFrequency", {path, out});
    hz = b.ReadWords(out, 1)[0];
    return status;
}

void SelectSource(DriverBoard& b, uint32_t path, const PathCase& c) {
    auto& clocks = b.board().Clock();
    // Clears what an earlier row switched on; otherwise an "off" row could find its source still
    // running.
    for (uint32_t reg : {clk::MainOscillator, clk::CrystalControl, clk::LowPowerOsc0,
                         clk::LowPowerOsc1, clk::WatchCrystalControl}) {
        clocks.SetRegister(reg, 0);
    }
    // Both select registers have one word per path, hence the step of 4.
    clocks.SetRegister(clk::PathSelect + 4 * path, c.selector);
    clocks.SetRegister(clk::AltSourceSelect + 4 * path, c.alternate);
    if (c.address != 0) {
        clocks.SetRegister(c.address, c.bits);
    }
}

TEST_F(BringUpTest, PathSourceFrequencyFollowsTheSelectedSource) {
    b.Call("T_InitPathSourceTable");
    for (const PathCase& c : PathCases) {
        SCOPED_TRACE(c.what);
        SelectSource(b, 3, c);
        uint32_t hz = 0;
        // Status 3 goes with a frequency of 0, and status 0 with a usable one.
        EXPECT_EQ(AskPath(b, 3, hz), c.expectedHz != 0 ? 0u : 3u);
        EXPECT_EQ(hz, c.expectedHz);
    }
}

TEST_F(BringUpTest, PathSourceFrequencyNeedsTheFilledTableAndAPathInRange) {
    uint32_t hz = 0;
    // The source itself is running here, so only the empty table can cause the failure.
    SelectSource(b, 2, PathCases[0]);
    EXPECT_EQ(AskPath(b, 2, hz), 3u) << "table never filled";
    EXPECT_EQ(hz, 0u);

    b.Call("T_InitPathSourceTable");
    // Path 10 is the highest this build accepts, so 10 and 11 test both sides of the limit.
    SelectSource(b, 10, PathCases[0]);
    EXPECT_EQ(AskPath(b, 10, hz), 0u);
    EXPECT_EQ(AskPath(b, 11, hz), 3u) << "above the highest path";
    EXPECT_EQ(hz, 0u);
}

TEST(PathSourceVariantTest, SmallerPathRangeAndCrystalWithoutTable) {
    DriverBoard b(AltImage);
    uint32_t hz = 0;
    SelectSource(b, 1, PathCases[3]);  // crystal
    // With the table empty, this build reports success for the crystal with a frequency of 0, yet
    // status 3 for the main oscillator. A caller cannot rely on the status alone before the table
    // is filled.
    EXPECT_EQ(AskPath(b, 1, hz), 0u);
    EXPECT_EQ(hz, 0u) << "the table is still empty, so its entry is 0";
    SelectSource(b, 1, PathCases[0]);  // main oscillator needs the table
    EXPECT_EQ(AskPath(b, 1, hz), 3u);

    b.Call("T_InitPathSourceTable");
    // The range ends at path 6 in this build, against 10 in the main one.
    SelectSource(b, 6, PathCases[3]);
    EXPECT_EQ(AskPath(b, 6, hz), 0u);
    EXPECT_EQ(hz, 16000000u);
    EXPECT_EQ(AskPath(b, 7, hz), 3u);
}

}  // namespace
}  // namespace drivertest
