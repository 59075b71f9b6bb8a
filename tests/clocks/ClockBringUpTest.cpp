// The clock bring-up of every image profile, run by the real Arm code against the clock model:
// the PLL search, the clock tree each profile leaves (root frequencies as the model computes them
// from the registers), the clock variables and the registers the profiles call out.
#include <gtest/gtest.h>

#include "sim/board/SysTick.h"
#include "tests/clocks/ClockBoard.h"

namespace clocktest {
namespace {

using namespace boardsim::clk;

constexpr uint64_t MHz = 1000000;
constexpr uint64_t Fractional196 = 196607999;  // 16 MHz x (73 + 0xBA5E35 / 2^24) / 6
constexpr uint64_t Fractional98 = 98303999;    // the same with R 4

// --- PLL search ---------------------------------------------------------------------------

struct SearchCase {
    uint32_t kind;
    uint32_t targetHz;
    std::vector<uint32_t> expected;  // result, F, R, O
};

TEST(PllSearch, FindsTheDividersOfEveryRetuneTarget) {
    ClockBoard b(boardsim::FiveLargePllVariant());
    const SearchCase cases[] = {
        {LargeLoop, 64000000, {0, 28, 1, 7}},   // exact at R 1 before R 2 is tried
        {LargeLoop, 166000000, {0, 83, 2, 4}},  // passes R 1 (best 165.33 MHz), exact at R 2
        {LargeLoop, 400000000, {0, 50, 1, 2}},  // VCO 800 MHz is the upper limit itself
        {LargeLoop, 160000000, {0, 30, 1, 3}},
        {SmallLoop, 64000000, {0, 32, 2, 4}},  // R 1 skipped: 16 MHz reference too fast
        {SmallLoop, 66000000, {0, 33, 2, 4}},
        // Not exact: the closest from a reference of at least 3.96 MHz (R 2..4). R 5 would
        // hit 12.6 MHz exactly, from a 3.2 MHz reference the small PLL does not take.
        {SmallLoop, 12600000, {0, 25, 2, 16}},
        {LargeLoop, 25000000, {0, 25, 1, 16}},  // lowest output: VCO 400 MHz, O 16
    };
    for (const SearchCase& c : cases) {
        EXPECT_EQ(b.SearchPll(c.kind, c.targetHz), c.expected) << c.kind << " " << c.targetHz;
    }
}

TEST(PllSearch, RefusesTargetsNoSettingReaches) {
    ClockBoard b(boardsim::FiveLargePllVariant());
    constexpr uint32_t Target = 742;
    const SearchCase cases[] = {
        {LargeLoop, 24999999, {Target, 0, 0, 0}},   // below VCO min / O max
        {LargeLoop, 400000001, {Target, 0, 0, 0}},  // above VCO max / O min
        {SmallLoop, 10624999, {Target, 0, 0, 0}},   // below the output range
        {SmallLoop, 200000001, {Target, 0, 0, 0}},  // above it
        {SmallLoop, 11000000, {Target, 0, 0, 0}},   // in range, but VCO below 200 MHz at O 16
    };
    for (const SearchCase& c : cases) {
        EXPECT_EQ(b.SearchPll(c.kind, c.targetHz), c.expected) << c.kind << " " << c.targetHz;
    }
    EXPECT_EQ(b.SearchPll(LargeLoop, 64000000, 0)[0], Target);  // no input at all
    // From a 50 MHz input the exact setting for 200 MHz has F 8, below the feedback range: the
    // winner is checked before use and refused.
    EXPECT_EQ(b.SearchPll(LargeLoop, 200000000, 50000000)[0], 743u);
}

// --- Each profile ---------------------------------------------------------------------------

struct TreeCase {
    Profile profile;
    std::vector<uint64_t> roots;  // Hz after bring-up and retune
    uint64_t coreHz;
    // SystemCoreClock, zu_delayFreqHz, zu_delayFreqKhz, zu_delayFreqMhz, zu_delay32kMs, flag
    std::vector<uint32_t> variables;
};

std::string Name(Profile profile) {
    return AllProfiles[profile].name;
}

const TreeCase TreeCases[] = {
    {VelaflashSmif0,
     {160 * MHz, 320 * MHz, 80 * MHz, 80 * MHz, 40 * MHz, Fractional196, Fractional196,
      Fractional196, 64 * MHz, 64 * MHz, 250 * MHz, 220 * MHz, 80 * MHz, 8 * MHz},
     80 * MHz,
     {0, 0, 0, 80, 0, 0}},
    {TarvisDq,
     {160 * MHz, 320 * MHz, 80 * MHz, 80 * MHz, 40 * MHz, Fractional196, Fractional196,
      Fractional196, 16 * MHz, 64 * MHz, 250 * MHz, 220 * MHz, 80 * MHz, 8 * MHz},
     80 * MHz,
     {0, 0, 0, 80, 0, 0}},
    {OmbrDq,
     {160 * MHz, 320 * MHz, 80 * MHz, 80 * MHz, 40 * MHz, Fractional98 / 8, Fractional98,
      Fractional98, 160 * MHz, 160 * MHz, 250 * MHz, 220 * MHz, 80 * MHz, 8 * MHz},
     80 * MHz,
     {80000000, 0, 0, 80, 0, 1}},
    {VelaramSmif1At166,
     {160 * MHz, 320 * MHz, 80 * MHz, 80 * MHz, 40 * MHz, Fractional98 / 8, Fractional98,
      Fractional98, 166 * MHz, 166 * MHz, 250 * MHz, 220 * MHz, 80 * MHz, 8 * MHz},
     80 * MHz,
     {80000000, 0, 0, 80, 0, 1}},
    {VelaramPowerSeq,
     {160 * MHz, 320 * MHz, 80 * MHz, 80 * MHz, 40 * MHz, Fractional196 / 8, Fractional196 / 8,
      Fractional196 / 8, 400 * MHz, 400 * MHz, 266 * MHz, 220 * MHz, 200 * MHz, 40 * MHz, 16 * MHz,
      8 * MHz},
     80 * MHz,
     {80000000, 0, 0, 80, 0, 1}},
    // Root 0 runs from the retuned path: the core follows it down to 64 MHz / 2.
    {VelaramSmif0At64,
     {64 * MHz, 350 * MHz, 80 * MHz, 350 * MHz, 16 * MHz, Fractional196, 64 * MHz, 8 * MHz},
     32 * MHz,
     {32000000, 0, 0, 32, 0, 1}},
    // The same tree; its clock variables are the fixed 80 MHz set.
    {VelaramSmif0At64Plain,
     {64 * MHz, 350 * MHz, 80 * MHz, 350 * MHz, 16 * MHz, Fractional196, 64 * MHz, 8 * MHz},
     32 * MHz,
     {80000000, 80000000, 80000, 80, 0x9C400000, 0}},
    {VelaramSmif0At66,
     {160 * MHz, 80 * MHz, Fractional196, Fractional196, Fractional196, 66 * MHz, 8 * MHz},
     160 * MHz,
     {160000000, 0, 0, 160, 0, 1}},
};

class ProfileTree : public ::testing::TestWithParam<TreeCase> {};

TEST_P(ProfileTree, LeavesEveryRootOnItsFrequency) {
    const TreeCase& c = GetParam();
    ClockBoard b(AllProfiles[c.profile].variant());
    ASSERT_EQ(b.Init(c.profile), 0u) << Name(c.profile);
    EXPECT_EQ(b.RootFrequencies(static_cast<unsigned>(c.roots.size())), c.roots);
    EXPECT_EQ(b.clocks().CoreHz(), c.coreHz);
    EXPECT_EQ(b.ClockVariables(), c.variables);
    // Roots beyond the profile's stay off.
    if (c.roots.size() < b.clocks().Options().variant.roots) {
        EXPECT_FALSE(b.clocks().RootHz(static_cast<unsigned>(c.roots.size())).has_value());
    }
    // Every configured root has bit 8 set and is enabled.
    for (unsigned root = 0; root < c.roots.size(); ++root) {
        EXPECT_EQ(b.clocks().Register(RootSelect + 4 * root) & 0x80000100u, 0x80000100u) << root;
    }
    // Watchdog off and locked again; low-power oscillator 0 on.
    EXPECT_FALSE(b.board().Wdt().Enabled());
    EXPECT_EQ(b.board().Wdt().LockField(), 3u);
    EXPECT_EQ(b.clocks().Register(LowPowerOsc0) & 0x80000001u, 0x80000001u);
}

std::string TreeName(const ::testing::TestParamInfo<TreeCase>& param) {
    std::string name = Name(param.param.profile);
    for (char& ch : name) {
        ch = ch == '-' ? '_' : ch;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Profiles, ProfileTree, ::testing::ValuesIn(TreeCases), TreeName);

TEST(ProfileRegisters, VelaflashSmif0AtTwoLoadAddresses) {
    for (uint32_t offset : {0u, 0x2344u}) {
        ClockBoard b(boardsim::FiveLargePllVariant(), {}, offset);
        ASSERT_EQ(b.Init(VelaflashSmif0), 0u) << offset;
        auto& clocks = b.clocks();
        EXPECT_EQ(clocks.Register(RootSelect + 4 * 3), 0x80000116u);
        EXPECT_EQ(clocks.Register(RootSelect + 4 * 4), 0x80000126u);
        EXPECT_EQ(clocks.Register(0x402610C0), 0x80070100u);  // control group word
        EXPECT_EQ(clocks.Register(CrystalTrim), 0x1FC4u);
        // Path 3 (large PLL 2) retuned: F 28, R 1, O 7 with the image's word-2 value.
        EXPECT_EQ(clocks.Register(LargePll + 0x20), 0x8207011Cu);
        EXPECT_EQ(clocks.Register(LargePll + 0x24), 0u);
        EXPECT_EQ(clocks.Register(LargePll + 0x28), 0x81030002u);
        EXPECT_EQ(clocks.Register(LargePll + 0x14), 0x90BA5E35u);  // path 2 fractional
        EXPECT_EQ(clocks.PathHz(3), 64000000u);
        for (uint32_t word : CpuControlWords) {
            EXPECT_EQ(clocks.Register(word) & 0x303u, 1u) << std::hex << word;
        }
        EXPECT_EQ(clocks.Register(FlashControl) & 0xFu, 1u);
        EXPECT_EQ(clocks.Register(BusDivider), 0x100u);
        EXPECT_EQ(clocks.Register(Enable40A00000), 0u);  // not this profile's step
        EXPECT_EQ(b.ClockVariables()[3], 80u);
    }
}

TEST(ProfileRegisters, RetunedPllWordsOfTheOtherProfiles) {
    struct Case {
        Profile profile;
        uint32_t address;
        uint32_t value;
    };
    const Case cases[] = {
        {OmbrDq, LargePll + 0x20, 0x8203011E},             // 160 MHz: F 30, R 1, O 3
        {VelaramSmif1At166, LargePll + 0x20, 0x82040253},  // 166 MHz: F 83, R 2, O 4
        {VelaramPowerSeq, LargePll + 0x20, 0x82020132},    // 400 MHz: F 50, R 1, O 2
        {VelaramSmif0At64, SmallPll, 0x80040220},          // small PLL 0: F 32, R 2, O 4
        {VelaramSmif0At66, SmallPll + 4, 0x80040221},      // small PLL 1: F 33, R 2, O 4
    };
    for (const Case& c : cases) {
        ClockBoard b(AllProfiles[c.profile].variant());
        ASSERT_EQ(b.Init(c.profile), 0u) << Name(c.profile);
        EXPECT_EQ(b.clocks().Register(c.address), c.value) << Name(c.profile);
        if (c.address == LargePll + 0x20 && c.profile != VelaflashSmif0) {
            EXPECT_EQ(b.clocks().Register(LargePll + 0x28), 0x810300A4u) << Name(c.profile);
        }
    }
}

TEST(ProfileRegisters, TarvisRunsRoot8AtQuarterSpeed) {
    ClockBoard b(boardsim::FiveLargePllVariant());
    ASSERT_EQ(b.Init(TarvisDq), 0u);
    EXPECT_EQ(b.clocks().Register(RootSelect + 4 * 8), 0x80000123u);
}

TEST(ProfileRegisters, StepsOnlyTheirProfilesTake) {
    // 166 MHz: watch crystal and the 0x40B00000 step; crystal trims of its own.
    {
        ClockBoard b(boardsim::FiveLargePllVariant());
        ASSERT_EQ(b.Init(VelaramSmif1At166), 0u);
        EXPECT_EQ(b.clocks().Register(CrystalTrim), 0x4F73u);
        EXPECT_NE(b.clocks().Register(WatchCrystalControl) & (1u << 3), 0u);
        EXPECT_EQ(b.clocks().Register(Control40B00000) & 3u, 3u);
        EXPECT_EQ(b.clocks().Register(Enable40A00000), 0x80000000u);
    }
    // Power-sequenced board: the control group is the image's routine, path 10 on the crystal.
    {
        ClockBoard b(boardsim::FiveLargePllVariant());
        ASSERT_EQ(b.Init(VelaramPowerSeq), 0u);
        EXPECT_EQ(b.ImageWord("groupRoutineCalls"), 1u);
        EXPECT_EQ(b.clocks().Register(0x402610C0), 0u);
        EXPECT_EQ(b.clocks().Register(PathSelect + 4 * 10) & 7u, 2u);
        EXPECT_EQ(b.clocks().Register(CrystalTrim), 0x3F70u);
    }
    // Two-large-PLL board: its control group sets bit 0 as well.
    {
        ClockBoard b(boardsim::TwoLargePllVariant());
        ASSERT_EQ(b.Init(VelaramSmif0At64), 0u);
        EXPECT_EQ(b.clocks().Register(0x40261028), 0x80070101u);
        EXPECT_EQ(b.ImageWord("groupRoutineCalls"), 0u);
    }
    // The plain image enables interrupt lines 0 and 1 and sets line 0's priority.
    {
        ClockBoard b(boardsim::TwoLargePllVariant());
        ASSERT_EQ(b.Init(VelaramSmif0At64Plain), 0u);
        EXPECT_EQ(b.board().InterruptController().EnabledLines(), 3u);
        EXPECT_EQ(b.board().InterruptController().LinePriority(0), 0x40u);
        EXPECT_EQ(b.clocks().Register(0x40261028), 0x80070101u);
        EXPECT_EQ(b.clocks().Register(Divider0320), 0x100u);
    }
    // One-large-PLL board: the second core divider's high byte, no CPU words cleared.
    {
        ClockBoard b(boardsim::OneLargePllVariant());
        b.clocks().SetRegister(CpuWord0008, 0xFFF8);
        ASSERT_EQ(b.Init(VelaramSmif0At66), 0u);
        EXPECT_EQ(b.clocks().Register(BusDivider), 0x01000000u);
        EXPECT_EQ(b.clocks().Register(CpuWord0008), 0x00F8u);  // only bits 15:8 cleared
        EXPECT_EQ(b.board().InterruptController().EnabledLines(), 0u);
    }
}

TEST(ProfileRegisters, FllWordsAreSwitchedOffOnlyWhereListed) {
    for (Profile profile : {VelaflashSmif0, VelaramSmif1At166}) {
        ClockBoard b(boardsim::FiveLargePllVariant());
        b.clocks().SetRegister(FllConfig, 0x80000000);
        b.clocks().SetRegister(FllConfig + 0xC, 0x80000000);
        ASSERT_EQ(b.Init(profile), 0u);
        const uint32_t expected = profile == VelaflashSmif0 ? 0u : 0x80000000u;
        EXPECT_EQ(b.clocks().Register(FllConfig), expected) << Name(profile);
        EXPECT_EQ(b.clocks().Register(FllConfig + 0xC), expected) << Name(profile);
    }
}

TEST(RootRamp, StepsDownOneDividerCodeAtATime) {
    // Each root waits 50 core cycles before each step from /8 and once at the end: a root at /1
    // waits four times, /2 three, /4 twice, /8 once.
    ClockBoard b(boardsim::FiveLargePllVariant());
    ASSERT_EQ(b.BringUp(VelaflashSmif0), 0u);
    const std::vector<uint32_t>& starts = b.board().Tick().Starts();
    EXPECT_EQ(starts.size(), 12u * 4 + 1 * 3 + 1 * 2);
    for (uint32_t reload : starts) {
        EXPECT_EQ(reload, 50u);
    }
    // Power-sequenced board: ten roots at /1, two at /2, one at /4, roots 5 to 7 at /8.
    ClockBoard p(boardsim::FiveLargePllVariant());
    ASSERT_EQ(p.BringUp(VelaramPowerSeq), 0u);
    EXPECT_EQ(p.board().Tick().Starts().size(), 10u * 4 + 2 * 3 + 1 * 2 + 3 * 1);
    // Without ramp no wait at all.
    ClockBoard o(boardsim::OneLargePllVariant());
    ASSERT_EQ(o.BringUp(VelaramSmif0At66), 0u);
    EXPECT_TRUE(o.board().Tick().Starts().empty());
}

TEST(ControlGroup, AlreadyEnabledGroupIsLeftAloneOnlyInTheEnableFirstOrder) {
    // Enable-first order: nothing written, no wait (a group that would never be ready passes).
    boardsim::ClockFaults busy;
    busy.groupNeverReady = true;
    ClockBoard first(boardsim::FiveLargePllVariant(), busy);
    first.clocks().SetRegister(0x402610C0, 0x80000000);
    EXPECT_EQ(first.BringUp(VelaflashSmif0), 0u);
    EXPECT_EQ(first.clocks().Register(0x402610C0), 0x80000000u);
    EXPECT_EQ(first.clocks().Register(0x402610C8), 0u);
    // Checked order: the enable word and the wait still come.
    ClockBoard checked(boardsim::FiveLargePllVariant());
    checked.clocks().SetRegister(0x402610C0, 0x80000000);
    EXPECT_EQ(checked.BringUp(VelaramSmif1At166), 0u);
    EXPECT_EQ(checked.clocks().Register(0x402610C0), 0x80000000u);
    EXPECT_EQ(checked.clocks().Register(0x402610C8), 0x80000000u);
}

TEST(CoreClock, ImageAndModelAgreeOnEveryPath) {
    // After the bring-up, root 0 moved to each path and divider: the image's computation from
    // the registers and the model's frequency are the same number.
    ClockBoard b(boardsim::FiveLargePllVariant());
    ASSERT_EQ(b.Init(VelaramSmif1At166), 0u);
    for (uint32_t path = 1; path <= 9; ++path) {
        for (uint32_t divider = 0; divider < 4; divider += 3) {
            b.clocks().SetRegister(RootSelect, 0x80000100u | divider << 4 | path);
            const auto [result, hz] = b.CoreFrequency(VelaramSmif1At166);
            EXPECT_EQ(result, 0u) << path;
            EXPECT_EQ(hz, b.clocks().CoreHz().value_or(1)) << path << "/" << divider;
        }
    }
    // The frequency-locked loop: 8 MHz x 100 / 8, halved.
    b.clocks().SetRegister(FllConfig + 4, 8);
    b.clocks().SetRegister(FllConfig, 0x81000000u | 100);
    b.clocks().SetRegister(RootSelect, 0x80000100u);
    EXPECT_EQ(b.CoreFrequency(VelaramSmif1At166), std::make_pair(0u, 25000000u));
    EXPECT_EQ(b.clocks().CoreHz(), 25000000u);
}

}  // namespace
}  // namespace clocktest
