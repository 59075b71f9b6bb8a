// The clock model: oscillator status, path sources, PLL outputs with and without fraction,
// root dividers, lock status and the clock faults.
#include <gtest/gtest.h>

#include "tests/board/BoardTestSupport.h"

namespace boardsim::test {
namespace {

using namespace clk;

constexpr uint32_t Enable = 1u << 31;

// Each test gets a board of its own in its reset state, so register writes do not carry over from
// one test to the next.
class BoardClockTree : public ::testing::Test {
  protected:
    void StartCrystal() { Write(board, CrystalControl, Enable); }
    // Builds the select word of one root: path in the low bits, divider field from bit 4. Root(5,
    // 2, 3) writes 0x80000132.
    void Root(unsigned root, unsigned path, unsigned divider) {
        Write(board, RootSelect + 4 * root, Enable | 1u << 8 | divider << 4 | path);
    }
    Board board;
};

TEST_F(BoardClockTree, ResetClockingRunsTheCoreFromTheInternalOscillator) {
    // The clock queries return an optional. Root 0 runs after reset, while root 1 has no value at
    // all rather than 0 Hz.
    EXPECT_EQ(board.Clock().RootHz(0), 8000000u);
    EXPECT_FALSE(board.Clock().RootHz(1).has_value());
    EXPECT_EQ(Read(board, CrystalStatus), 0u);
    // Paths default to the internal oscillator as their source.
    EXPECT_EQ(board.Clock().PathSourceHz(9), 8000000u);
    EXPECT_FALSE(board.Clock().PathSourceHz(16).has_value());
}

TEST_F(BoardClockTree, SourcesNeedTheirOscillatorRunning) {
    struct Case {
        uint32_t select;
        uint32_t alternate;
        uint32_t enableAddress;
        uint32_t enableValue;
        uint64_t hz;
    };
    const Case cases[] = {
        {2, 0, CrystalControl, Enable, 16000000},
        {4, 0x10, LowPowerOsc0, Enable, 32768},
        {4, 0x11, LowPowerOsc1, Enable, 32768},
        {4, 0x14, WatchCrystalControl, 1u << 3, 32768},
    };
    for (const Case& c : cases) {
        // A new board for each case keeps an oscillator started by an earlier case from supplying
        // this one.
        Board fresh;
        Write(fresh, PathSelect + 4 * 10, c.select);
        Write(fresh, AltSourceSelect + 4 * 10, c.alternate);
        // Selecting a source is not enough: the path has no frequency until the write below starts
        // the oscillator.
        EXPECT_FALSE(fresh.Clock().PathSourceHz(10).has_value()) << c.alternate;
        Write(fresh, c.enableAddress, c.enableValue);
        EXPECT_EQ(fresh.Clock().PathSourceHz(10), c.hz) << c.alternate;
    }
    Write(board, PathSelect + 4 * 10, 4);
    Write(board, AltSourceSelect + 4 * 10, 0x12);  // no such source
    EXPECT_FALSE(board.Clock().PathSourceHz(10).has_value());
    StartCrystal();
    EXPECT_EQ(Read(board, CrystalStatus), 3u);
    Write(board, WatchCrystalControl, 1u << 3);
    // The enable is bit 3 of the control register, but the running state shows up in bit 2 of the
    // status register.
    EXPECT_EQ(Read(board, WatchCrystalStatus), 1u << 2);
}

TEST_F(BoardClockTree, PllOutputsAndRootDividers) {
    StartCrystal();
    Write(board, PathSelect + 4 * 1, 2);
    // Output is input * F / (R * O): 16 MHz * 80 / (2 * 2) = 320 MHz.
    Write(board, LargePll + 0x00, 0x82020250);  // F 80, R 2, O 2
    Write(board, PathSelect + 4 * 2, 2);
    // The fraction counts in units of 1/2^24, so 0xBA5E35 is just under 0.728. 16 MHz * 73.728 /
    // (2 * 3) would be 196608000 Hz; the tiny shortfall, cut to whole hertz, gives the 196607999
    // expected below.
    Write(board, LargePll + 0x14, 0x90BA5E35);  // fraction 0xBA5E35
    Write(board, LargePll + 0x10, 0x82030249);  // F 73, R 2, O 3
    Write(board, PathSelect + 4 * 6, 2);
    Write(board, SmallPll, 0x80020228);  // F 40, R 2, O 2
    EXPECT_EQ(Read(board, LargePll + 0x0C), 1u);
    EXPECT_EQ(Read(board, SmallPllStatus), 1u);
    EXPECT_EQ(board.Clock().PathHz(1), 320000000u);
    EXPECT_EQ(board.Clock().PathHz(2), 196607999u);
    EXPECT_EQ(board.Clock().PathHz(6), 160000000u);
    // The divider field is a power of two: 0, 1, 2 and 3 divide by 1, 2, 4 and 8.
    Root(0, 1, 0);
    Root(3, 6, 1);
    Root(4, 6, 2);
    Root(5, 2, 3);
    EXPECT_EQ(board.Clock().RootHz(0), 320000000u);
    EXPECT_EQ(board.Clock().RootHz(3), 80000000u);
    EXPECT_EQ(board.Clock().RootHz(4), 40000000u);
    EXPECT_EQ(board.Clock().RootHz(5), 196607999u / 8);
    // A bypassed PLL passes its input; a disabled one too.
    Write(board, LargePll + 0x00, 0xA2020250);
    EXPECT_EQ(board.Clock().PathHz(1), 16000000u);
    Write(board, LargePll + 0x00, 0x02020250);
    EXPECT_EQ(board.Clock().PathHz(1), 16000000u);
}

TEST_F(BoardClockTree, FaultsLeaveClocksUnavailable) {
    ClockOptions options = FiveLargePllVariant();
    options.pllNeverLocks = true;
    options.crystalFails = true;
    BoardOptions boardOptions;
    // The faults are set before the board is built, since it takes its options in the constructor.
    boardOptions.clocks = options;
    Board faulty(boardOptions);
    Write(faulty, CrystalControl, Enable);
    EXPECT_EQ(Read(faulty, CrystalStatus), 0u);
    // Path 1 is not put on the crystal (select 2), so the missing clock below is due to the PLL
    // and not to the failed crystal.
    Write(faulty, PathSelect + 4 * 1, 0);
    Write(faulty, LargePll, 0x82020250);
    EXPECT_EQ(Read(faulty, LargePll + 0x0C), 0u);
    // An enabled PLL without lock gives no clock, unlike a bypassed or disabled one, which passes
    // its input.
    EXPECT_FALSE(faulty.Clock().PathHz(1).has_value());
}

}  // namespace
}  // namespace boardsim::test
