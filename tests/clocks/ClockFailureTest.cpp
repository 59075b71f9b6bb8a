// Every failure of the bring-up, provoked by a fault of the clock model or a register state the
// computation cannot use: each wait ends (no hang) and the image returns the step's own code.
#include <gtest/gtest.h>

#include "tests/clocks/ClockBoard.h"

namespace clocktest {
namespace {

using namespace boardsim::clk;
using boardsim::ClockFaults;

// Enough polls for every oscillator and loop of the model to come up, few enough that a fault
// costs little.
constexpr uint32_t ShortWait = 20000;

struct FaultCase {
    const char* name;
    Profile profile;
    void (*fault)(ClockFaults&);
    uint32_t code;
};

const FaultCase FaultCases[] = {
    {"crystal_never_starts", VelaflashSmif0, [](ClockFaults& f) { f.crystalNeverStarts = true; },
     701},
    {"crystal_never_ready", VelaflashSmif0, [](ClockFaults& f) { f.crystalNeverReady = true; },
     702},
    {"watch_crystal", VelaramSmif1At166, [](ClockFaults& f) { f.watchCrystalFails = true; }, 703},
    {"watch_crystal_one_large", VelaramSmif0At66,
     [](ClockFaults& f) { f.watchCrystalFails = true; }, 703},
    // A profile without the watch crystal does not wait for it.
    {"watch_crystal_unused", VelaflashSmif0, [](ClockFaults& f) { f.watchCrystalFails = true; }, 0},
    {"pll_path_1", VelaflashSmif0, [](ClockFaults& f) { f.pllNeverLocksOnPath = {1}; }, 711},
    {"pll_path_8", OmbrDq, [](ClockFaults& f) { f.pllNeverLocksOnPath = {8}; }, 718},
    {"pll_path_4_two_large", VelaramSmif0At64, [](ClockFaults& f) { f.pllNeverLocksOnPath = {4}; },
     714},
    {"every_pll_one_large", VelaramSmif0At66, [](ClockFaults& f) { f.pllsNeverLock = true; }, 711},
    {"group_checked", VelaramSmif1At166, [](ClockFaults& f) { f.groupNeverReady = true; }, 720},
    {"group_enable_first", VelaramSmif0At64Plain, [](ClockFaults& f) { f.groupNeverReady = true; },
     720},
    {"step_40b00010", TarvisDq, [](ClockFaults& f) { f.never40B00010 = true; }, 0},
    {"step_40b00010_used", OmbrDq, [](ClockFaults& f) { f.never40B00010 = true; }, 722},
    // Locks during the bring-up, not after the retune restarts it.
    {"retune_lock", VelaflashSmif0, [](ClockFaults& f) { f.pllLocksOnceOnPath = {3}; }, 744},
    {"retune_lock_small", VelaramSmif0At66, [](ClockFaults& f) { f.pllLocksOnceOnPath = {3}; },
     744},
};

class BringUpFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(BringUpFault, EndsWithTheStepsCode) {
    const FaultCase& c = GetParam();
    ClockFaults faults;
    c.fault(faults);
    ClockBoard b(AllProfiles[c.profile].variant(), faults);
    b.SetImageWord("zu_clockWaitPolls", ShortWait);
    EXPECT_EQ(b.Init(c.profile), c.code);
}

std::string FaultName(const ::testing::TestParamInfo<FaultCase>& param) {
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Faults, BringUpFault, ::testing::ValuesIn(FaultCases), FaultName);

TEST(BringUpFault, TheDefaultBoundEndsAWaitToo) {
    ClockFaults faults;
    faults.crystalNeverStarts = true;
    ClockBoard b(boardsim::FiveLargePllVariant(), faults);
    const boardsim::CallResult result = b.Try("Init", {VelaflashSmif0, 0, 0});
    ASSERT_TRUE(result.Returned()) << result.error;
    EXPECT_EQ(result.r0, 701u);
}

TEST(BringUpFault, TheWatchCrystalGetsEightRoundsOfTheBound) {
    // One round of 2,000 polls is some 14,000 instructions: a watch crystal needing three rounds
    // is waited for, one needing more than eight is not.
    for (const auto& [startInstructions, code] : {std::pair{40000u, 0u}, {200000u, 703u}}) {
        boardsim::BoardOptions options = ClockBoardOptions(boardsim::FiveLargePllVariant());
        options.clocks.timing.watchCrystalReady = startInstructions;
        ClockBoard b(options);
        b.SetImageWord("zu_clockWaitPolls", 2000);
        EXPECT_EQ(b.BringUp(VelaramSmif1At166), code) << startInstructions;
    }
}

TEST(BringUpFault, ARetuneOnTheCoresPathLeavesRootZeroParked) {
    // The two-large-PLL board moves root 0 off path 3 while retuning it; a failed lock leaves
    // the core on path 5 (internal oscillator) instead of on a stopped PLL.
    ClockFaults faults;
    faults.pllLocksOnceOnPath = {3};
    ClockBoard b(boardsim::TwoLargePllVariant(), faults);
    EXPECT_EQ(b.Init(VelaramSmif0At64), 744u);
    EXPECT_EQ(b.clocks().Register(RootSelect) & 0x10Fu, 0x105u);
    EXPECT_EQ(b.clocks().CoreHz(), 4000000u);  // 8 MHz / 1 / 2
}

TEST(ControlGroupRoutine, MissingOrFailingRoutineFailsTheStep) {
    ClockBoard missing(boardsim::FiveLargePllVariant());
    EXPECT_EQ(missing.BringUp(VelaramPowerSeq, false), 721u);
    // A failing routine's own code comes back as it is.
    ClockBoard failing(boardsim::FiveLargePllVariant());
    failing.SetImageWord("groupRoutineResult", 0xB7);
    EXPECT_EQ(failing.BringUp(VelaramPowerSeq), 0xB7u);
    EXPECT_EQ(failing.ImageWord("groupRoutineCalls"), 1u);
    // Roots from 4 on are never reached.
    EXPECT_EQ(failing.clocks().Register(RootSelect + 4 * 4), 0u);
    EXPECT_NE(failing.clocks().Register(RootSelect + 4 * 3), 0u);
}

TEST(CoreClockFailure, EachUnusableStateHasItsCode) {
    ClockBoard b(boardsim::FiveLargePllVariant());
    ASSERT_EQ(b.BringUp(VelaramSmif1At166), 0u);
    auto& clocks = b.clocks();
    // Root 0 left on the internal oscillator (8 MHz, then the core dividers /1 and /2), which
    // then stops.
    clocks.SetRegister(RootSelect, 0x80000000);
    EXPECT_EQ(b.CoreFrequency(VelaramSmif1At166), std::make_pair(0u, 4000000u));
    clocks.SetRegister(MainOscillator, 0);
    EXPECT_EQ(b.CoreFrequency(VelaramSmif1At166).first, 730u);
    clocks.SetRegister(MainOscillator, 0x80000000);
    // A path the image does not have.
    clocks.SetRegister(RootSelect, 0x8000010B);
    EXPECT_EQ(b.CoreFrequency(VelaramSmif1At166).first, 732u);
    // A path whose source does not exist.
    clocks.SetRegister(PathSelect + 4 * 10, 4);
    clocks.SetRegister(AltSourceSelect + 4 * 10, 0x12);
    clocks.SetRegister(RootSelect, 0x8000010A);
    EXPECT_EQ(b.CoreFrequency(VelaramSmif1At166).first, 731u);
    // The frequency-locked loop on, but not locked (no reference divider).
    clocks.SetRegister(FllConfig, 0x80000064);
    clocks.SetRegister(RootSelect, 0x80000100);
    EXPECT_EQ(b.CoreFrequency(VelaramSmif1At166).first, 733u);
}

TEST(RetuneFailure, RefusedTargetsLeaveThePllRunning) {
    ClockBoard b(boardsim::FiveLargePllVariant());
    ASSERT_EQ(b.BringUp(VelaflashSmif0), 0u);
    const uint32_t word0 = b.clocks().Register(LargePll + 0x20);
    EXPECT_EQ(b.RetunePath(VelaflashSmif0, 9, 64000000), 740u);  // path 9 has no PLL
    EXPECT_EQ(b.RetunePath(VelaflashSmif0, 3, 20000000), 742u);  // below the large PLL's range
    EXPECT_EQ(b.clocks().Register(LargePll + 0x20), word0);
    EXPECT_EQ(b.clocks().PathHz(3), 400000000u);
    // The same path retuned twice in a row: each retune takes.
    EXPECT_EQ(b.RetunePath(VelaflashSmif0, 3, 166000000), 0u);
    EXPECT_EQ(b.RetunePath(VelaflashSmif0, 3, 64000000), 0u);
    EXPECT_EQ(b.clocks().PathHz(3), 64000000u);

    ClockBoard small(boardsim::TwoLargePllVariant());
    ASSERT_EQ(small.BringUp(VelaramSmif0At64), 0u);
    EXPECT_EQ(small.RetunePath(VelaramSmif0At64, 3, 10000000), 742u);
    EXPECT_EQ(small.clocks().PathHz(3), 160000000u);
    EXPECT_EQ(small.RetunePath(VelaramSmif0At64, 5, 64000000), 740u);
}

}  // namespace
}  // namespace clocktest
