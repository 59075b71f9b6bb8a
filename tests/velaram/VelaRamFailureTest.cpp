// How the VelaRAM images stop when something fails: each failure halts with its own code in R0,
// the final halt repeats a mismatch, and nothing waits without bound.
#include <gtest/gtest.h>

#include "sim/board/SmifRegisters.h"
#include "tests/velaram/VelaRamRig.h"

namespace velaramtest {
namespace {

using boardsim::CallResult;
using namespace boardsim::smif;

constexpr uint32_t WindowRefused = 0xB20004;
constexpr uint32_t SmifTimeout = 0xB20002;
constexpr uint64_t Budget = 100000000;

// A VelaRAM that keeps its power-up CR0 (latency code 2, 7 clocks): every CR0 read-back differs.
boardsim::VelaRamOptions DeafRam() {
    boardsim::VelaRamOptions ram;
    ram.cr0 = 0x8F2F;
    ram.configIgnored = true;
    return ram;
}

unsigned MemoryModeTransactions(VelaRamRig& rig) {
    unsigned count = 0;
    for (const auto& t : rig.Smif().Transactions()) {
        count += t.memoryMode;
    }
    return count;
}

TEST(VelaRamMismatch, LoopImagesHaltWithTheirCodeAndAgainAtTheEnd) {
    for (const auto& [image, code] : {std::pair{"velaram-smif1-166mhz-init", 0xA1u},
                                      std::pair{"velaram-smif0-66mhz-init", 0x95u}}) {
        VelaRamRig rig(image, DeafRam());
        const CallResult mismatch = rig.Start();
        ASSERT_EQ(mismatch.outcome, CallResult::Outcome::Breakpoint) << image;
        EXPECT_EQ(mismatch.r0, code) << image;
        const CallResult end = rig.board().Resume(Budget);
        ASSERT_EQ(end.outcome, CallResult::Outcome::Breakpoint) << image;
        EXPECT_NE(end.pc, mismatch.pc) << image;
        EXPECT_EQ(end.r0, code) << image;  // a debugger that missed the first halt still sees it
        // The image went on to its normal end: both caches on.
        EXPECT_NE(rig.Smif().Peek(CacheAControl) & CacheEnable, 0u) << image;
    }
}

TEST(VelaRamMismatch, SixtyFourMegahertzImageHaltsThenFails) {
    VelaRamRig rig("velaram-smif0-64mhz-init", DeafRam());
    ASSERT_EQ(rig.Start().r0, 0u);  // after the write
    const CallResult mismatch = rig.board().Resume(Budget);
    ASSERT_EQ(mismatch.outcome, CallResult::Outcome::Breakpoint);
    EXPECT_EQ(mismatch.r0, 0x94u);
    const CallResult end = rig.board().Resume(Budget);
    ASSERT_TRUE(end.Returned()) << end.error;
    EXPECT_EQ(end.r0, 0x94u);
}

TEST(VelaRamWindow, InitialisersRefuseAWindowOutsideTheirBlockBeforeAnyAccess) {
    const struct {
        const char* image;
        uint32_t adr;
    } cases[] = {
        {"velaram-smif1-init", 0x60000000},  // SMIF0's region
        {"velaram-smif1-init", 0x9FC00000},  // runs past SMIF1's region
        {"velaram-smif0-init", 0x68000000},  // beyond the fixed bounds of form B
        {"velaram-smif0-init", 0x80000000},
    };
    for (const auto& c : cases) {
        VelaRamRig rig(c.image);
        const CallResult halt = rig.Try("Init", {c.adr, 0, 0});
        ASSERT_EQ(halt.outcome, CallResult::Outcome::Breakpoint) << c.image << " " << c.adr;
        EXPECT_EQ(halt.r0, WindowRefused);
        EXPECT_EQ(MemoryModeTransactions(rig), 0u);
        EXPECT_EQ(rig.SlotRegister(DevControl), 0u);
        const CallResult end = rig.board().Resume(Budget);
        ASSERT_TRUE(end.Returned());
        EXPECT_EQ(end.r0, WindowRefused);
    }
}

TEST(VelaRamWindow, BoardImageRefusesAWindowPastItsRegion) {
    // A 256 MiB mask makes the window run past 0x1FFFFFFF, the end of this board's region.
    VelaRamRig rig("velaram-smif0-66mhz-init");
    const uint32_t mask = rig.LocalAddress("smifDevVBSramCfg") + 12;
    ASSERT_EQ(rig.board().WriteRam(mask, {0x00, 0x00, 0x00, 0xF0}), "");
    const CallResult halt = rig.Start();
    ASSERT_EQ(halt.outcome, CallResult::Outcome::Breakpoint);
    EXPECT_EQ(halt.r0, WindowRefused);
    EXPECT_EQ(MemoryModeTransactions(rig), 0u);
    EXPECT_EQ(rig.SlotRegister(DevControl), 0u);
}

TEST(VelaRamWaits, ABlockNeverReadyOrAlwaysBusyEndsInATimeOut) {
    VelaRamRig ready("velaram-smif1-166mhz-init");
    ready.SetImageWord("zu_velaRamWaitPolls", 50);
    ready.Smif().Options().neverReady = true;
    const CallResult notReady = ready.Start();
    ASSERT_EQ(notReady.outcome, CallResult::Outcome::Breakpoint) << notReady.error;
    EXPECT_EQ(notReady.r0, SmifTimeout);

    VelaRamRig busy("velaram-smif0-64mhz-init");
    busy.SetImageWord("zu_velaRamWaitPolls", 50);
    ASSERT_EQ(busy.Start().r0, 0u);
    busy.Smif().Options().busyStateReads = ~0u;
    const CallResult stuck = busy.board().Resume(Budget);
    ASSERT_EQ(stuck.outcome, CallResult::Outcome::Breakpoint) << stuck.error;
    EXPECT_EQ(stuck.r0, SmifTimeout);
    const CallResult end = busy.board().Resume(Budget);
    ASSERT_TRUE(end.Returned());
    EXPECT_EQ(end.r0, SmifTimeout);
}

TEST(VelaRamClocks, ARetuneThatNeverLocksHaltsWithItsCode) {
    boardsim::ClockFaults faults;
    faults.pllLocksOnceOnPath.insert(3);
    VelaRamRig rig("velaram-smif1-166mhz-init", {}, 0, faults);
    const CallResult halt = rig.Start();
    ASSERT_EQ(halt.outcome, CallResult::Outcome::Breakpoint) << halt.error;
    EXPECT_EQ(halt.r0, 744u);
    EXPECT_EQ(MemoryModeTransactions(rig), 0u);
}

}  // namespace
}  // namespace velaramtest
