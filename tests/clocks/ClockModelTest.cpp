// The clock model on its own, with a time the test sets: oscillators that start after a while,
// PLLs that lock after a while and only inside their ranges, the variants' register sets, the
// control group, root and core frequencies, the faults and the interrupt controller.
#include <gtest/gtest.h>

#include "sim/board/Board.h"
#include "sim/board/ClockPll.h"
#include "sim/board/Clocks.h"

namespace boardsim {
namespace {

using namespace clk;

constexpr uint32_t Enable = 1u << 31;

class FakeTime : public InstructionClock {
  public:
    uint64_t InstructionsNow() const override { return now; }
    uint64_t now = 0;
};

// A clock model driven through its bus interface at a time the test advances.
class ClockModel : public ::testing::Test {
  protected:
    explicit ClockModel(ClockOptions options = {}) : clocks(time, std::move(options)) {}

    std::string Write(uint32_t address, uint32_t value, unsigned size = 4) {
        BusAccess access{address, size, value, {}};
        if (!clocks.Write(access)) {
            return "unclaimed";
        }
        return access.fault;
    }
    uint32_t Read(uint32_t address) {
        BusAccess access{address, 4, 0, {}};
        EXPECT_TRUE(clocks.Read(access)) << std::hex << address;
        EXPECT_EQ(access.fault, "") << std::hex << address;
        return access.value;
    }
    std::string ReadFault(uint32_t address) {
        BusAccess access{address, 4, 0, {}};
        return clocks.Read(access) ? access.fault : "unclaimed";
    }
    bool Claims(uint32_t address) {
        BusAccess access{address, 4, 0, {}};
        return clocks.Read(access);
    }
    void Wait(uint64_t instructions) { time.now += instructions; }
    void StartCrystal() {
        Write(CrystalControl, Enable);
        Wait(clocks.Options().timing.crystalReady);
    }
    void Root(unsigned root, unsigned path, unsigned divider) {
        Write(RootSelect + 4 * root, Enable | 1u << 8 | divider << 4 | path);
    }

    FakeTime time;
    Clocks clocks;
};

TEST_F(ClockModel, ResetClockingRunsTheCoreFromTheInternalOscillator) {
    EXPECT_EQ(clocks.RootHz(0), 8000000u);
    EXPECT_EQ(clocks.CoreHz(), 8000000u);
    EXPECT_FALSE(clocks.RootHz(1).has_value());
    EXPECT_EQ(Read(CrystalStatus), 0u);
    EXPECT_EQ(clocks.PathSourceHz(9), 8000000u);  // paths start on the internal oscillator
    EXPECT_FALSE(clocks.PathSourceHz(16).has_value());
}

TEST_F(ClockModel, CrystalRunsThenReportsReady) {
    Write(CrystalControl, Enable);
    const ClockTiming& t = clocks.Options().timing;
    EXPECT_EQ(Read(CrystalStatus), 0u);
    Wait(t.crystalRunning);
    EXPECT_EQ(Read(CrystalStatus), 1u);
    Wait(t.crystalReady - t.crystalRunning);
    EXPECT_EQ(Read(CrystalStatus), 3u);
    // Switched off and on again: it starts over.
    Write(CrystalControl, 0);
    EXPECT_EQ(Read(CrystalStatus), 0u);
    Write(CrystalControl, Enable);
    EXPECT_EQ(Read(CrystalStatus), 0u);
    // The watch crystal likewise.
    Write(WatchCrystalControl, 1u << 3);
    EXPECT_EQ(Read(WatchCrystalStatus), 0u);
    Wait(t.watchCrystalReady);
    EXPECT_EQ(Read(WatchCrystalStatus), 1u << 2);
}

TEST_F(ClockModel, SourcesNeedTheirOscillatorRunning) {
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
        Write(PathSelect + 4 * 10, c.select);
        Write(AltSourceSelect + 4 * 10, c.alternate);
        EXPECT_FALSE(clocks.PathSourceHz(10).has_value()) << c.alternate;
        Write(c.enableAddress, c.enableValue);
        Wait(100000);
        EXPECT_EQ(clocks.PathSourceHz(10), c.hz) << c.alternate;
    }
    Write(PathSelect + 4 * 10, 4);
    Write(AltSourceSelect + 4 * 10, 0x12);  // no such source
    EXPECT_FALSE(clocks.PathSourceHz(10).has_value());
}

TEST_F(ClockModel, PllsLockAfterTheirTimeAndRestartOnAChange) {
    StartCrystal();
    const uint64_t lock = clocks.Options().timing.loopLock;
    Write(PathSelect + 4 * 1, 2);
    Write(LargePll, 0x82020250);  // F 80, R 2, O 2: 320 MHz
    EXPECT_EQ(Read(LargePll + 0xC), 0u);
    EXPECT_FALSE(clocks.PathHz(1).has_value());
    Wait(lock);
    EXPECT_EQ(Read(LargePll + 0xC), 1u);
    EXPECT_EQ(clocks.PathHz(1), 320000000u);
    // New dividers while running: lock is lost until the time has passed again.
    Write(LargePll, 0x82020260);  // F 96: 384 MHz
    EXPECT_EQ(Read(LargePll + 0xC), 0u);
    Wait(lock);
    EXPECT_EQ(clocks.PathHz(1), 384000000u);
    // A word written with the same value changes nothing.
    Write(LargePll, 0x82020260);
    EXPECT_EQ(Read(LargePll + 0xC), 1u);
    // Another input: a new lock, here one the VCO cannot reach from 8 MHz; back on the
    // crystal it locks again after its time.
    Write(PathSelect + 4 * 1, 0);
    EXPECT_NE(ReadFault(LargePll + 0xC).find("VCO frequency 384000000"), std::string::npos);
    EXPECT_FALSE(clocks.PathHz(1).has_value());
    Write(PathSelect + 4 * 1, 2);
    EXPECT_EQ(Read(LargePll + 0xC), 0u);
    Wait(lock);
    EXPECT_EQ(Read(LargePll + 0xC), 1u);
    // A PLL without input never locks.
    Write(PathSelect + 4 * 6, 2);
    Write(CrystalControl, 0);
    Write(SmallPll, 0x80020228);
    Wait(lock);
    EXPECT_EQ(Read(SmallPllStatus), 0u);
}

TEST_F(ClockModel, PllOutputsAndRootDividers) {
    StartCrystal();
    Write(PathSelect + 4 * 1, 2);
    Write(LargePll + 0x00, 0x82020250);  // F 80, R 2, O 2
    Write(PathSelect + 4 * 2, 2);
    Write(LargePll + 0x14, 0x90BA5E35);  // fraction 0xBA5E35
    Write(LargePll + 0x10, 0x82030249);  // F 73, R 2, O 3
    Write(PathSelect + 4 * 6, 2);
    Write(SmallPll, 0x80020228);  // F 40, R 2, O 2
    Wait(clocks.Options().timing.loopLock);
    EXPECT_EQ(clocks.PathHz(1), 320000000u);
    EXPECT_EQ(clocks.PathHz(2), 196607999u);
    EXPECT_EQ(clocks.PathHz(6), 160000000u);
    Root(0, 1, 0);
    Root(3, 6, 1);
    Root(4, 6, 2);
    Root(5, 2, 3);
    EXPECT_EQ(clocks.RootHz(0), 320000000u);
    EXPECT_EQ(clocks.RootHz(3), 80000000u);
    EXPECT_EQ(clocks.RootHz(4), 40000000u);
    EXPECT_EQ(clocks.RootHz(5), 196607999u / 8);
    // The core behind root 0: divided by (0x40201010 field + 1) and (0x40201008 field + 1).
    Write(CoreDivider, 1u << 8);
    Write(BusDivider, 3u << 8);
    EXPECT_EQ(clocks.CoreHz(), 320000000u / 2 / 4);
    // A bypassed PLL passes its input; a disabled one too.
    Write(LargePll + 0x00, 0xA2020250);
    EXPECT_EQ(clocks.PathHz(1), 16000000u);
    Write(LargePll + 0x00, 0x02020250);
    EXPECT_EQ(clocks.PathHz(1), 16000000u);
}

TEST_F(ClockModel, WaitingForAPllOutsideItsRangesIsAnError) {
    StartCrystal();
    struct Case {
        uint32_t address;
        uint32_t path;
        uint32_t word;
        const char* problem;  // empty: the setting locks
    };
    const Case cases[] = {
        {LargePll, 1, 0x82020264, ""},  // F 100, R 2: VCO 800 MHz, the upper limit
        {LargePll, 1, 0x82020265, "VCO frequency 808000000 outside 400000000..800000000"},
        {LargePll, 1, 0x8202030C, "feedback divider 12 outside 16..200"},
        {LargePll, 1, 0x820205C8, "reference frequency 3200000 outside 4000000.."},
        {LargePll, 1, 0x82000132, "output divider 0 outside 2..16"},
        {SmallPll, 6, 0x80020232, ""},  // F 50, R 2: VCO 400 MHz, output 200 MHz
        {SmallPll, 6, 0x80020233, "VCO frequency 408000000 outside 200000000..400000000"},
        {SmallPll, 6, 0x80020128, "reference frequency 16000000 outside 3960000..8000000"},
        {SmallPll, 6, 0x80020215, "feedback divider 21 outside 22..112"},
        {SmallPll, 6, 0x80020C28, "reference frequency 1333333 outside"},
    };
    for (const Case& c : cases) {
        Write(PathSelect + 4 * c.path, 2);
        Write(c.address, c.word);
        Wait(clocks.Options().timing.loopLock);
        const uint32_t status = c.address == LargePll ? LargePll + 0xC : SmallPllStatus;
        const std::string fault = ReadFault(status);
        if (std::string(c.problem).empty()) {
            EXPECT_EQ(fault, "") << std::hex << c.word;
            EXPECT_EQ(Read(status), 1u) << std::hex << c.word;
        } else {
            EXPECT_NE(fault.find(c.problem), std::string::npos) << fault;
            EXPECT_NE(fault.find("cannot lock"), std::string::npos) << fault;
        }
        Write(c.address, 0);
    }
    // Fractional mode runs below the integer VCO range (98.304 MHz from a 295 MHz VCO).
    Write(LargePll + 4, 0x90BA5E35);
    Write(LargePll, 0x82030449);
    Wait(clocks.Options().timing.loopLock);
    EXPECT_EQ(Read(LargePll + 0xC), 1u);
    EXPECT_EQ(clocks.PathHz(1), 98303999u);
    // Disabled, any word is fine to write and read.
    Write(LargePll, 0x00000000);
    EXPECT_EQ(Read(LargePll + 0xC), 0u);
}

TEST(ClockVariants, EachHasOnlyItsOwnRegisters) {
    FakeTime time;
    auto on = [](ClockVariant variant) {
        ClockOptions options;
        options.variant = std::move(variant);
        return options;
    };
    Clocks five(time, on(FiveLargePllVariant()));
    Clocks two(time, on(TwoLargePllVariant()));
    Clocks one(time, on(OneLargePllVariant()));
    auto claims = [](Clocks& clocks, uint32_t address) {
        BusAccess access{address, 4, 0, {}};
        return clocks.Read(access);
    };
    struct Case {
        uint32_t address;
        bool five, two, one;
    };
    const Case cases[] = {
        {LargePll + 0x40, true, false, false},  // large PLL 4
        {LargePll + 0x10, true, true, false},   // large PLL 1
        {LargePll + 0x1C, true, true, false},   // its status
        {LargePll, true, true, true},
        {SmallPll + 8, true, false, false},  // small PLL 2
        {SmallPll + 4, true, true, true},
        {0x402013A0, true, true, false},  // fourth CPU-subsystem control word
        {0x402013C4, true, true, true},
        {0x402610C0, true, false, false},  // control groups
        {0x40261028, false, true, false},
        {RootSelect + 4 * 15, true, false, false},
        {RootSelect + 4 * 7, true, true, false},
        {RootSelect + 4 * 6, true, true, true},
        {0x40B00010, true, true, true},
        {0x40201004, false, false, false},  // nothing there
    };
    for (const Case& c : cases) {
        EXPECT_EQ(claims(five, c.address), c.five) << std::hex << c.address;
        EXPECT_EQ(claims(two, c.address), c.two) << std::hex << c.address;
        EXPECT_EQ(claims(one, c.address), c.one) << std::hex << c.address;
    }
    // On the one-large-PLL board paths 2 and 3 are small PLLs 0 and 1.
    EXPECT_EQ(one.Options().variant.pathLoops[3].kind, PathLoop::Kind::SmallPll);
    EXPECT_EQ(one.Options().variant.pathLoops[3].index, 1u);
}

TEST(ClockVariants, BoardStopsOnAnAccessTheVariantLacks) {
    BoardOptions options;
    options.clocks.variant = OneLargePllVariant();
    Board board(options);
    uint32_t value = 0;
    EXPECT_NE(board.BusWrite(0x40261910, 4, 0x82020250).find("unmapped address 0x40261910"),
              std::string::npos);
    EXPECT_EQ(board.BusRead(0x40261900, 4, value), "");
}

TEST(ClockVariants, NamesAndTheBoardOfEachImage) {
    EXPECT_EQ(ClockVariantNamed("two-large")->largePlls, 2u);
    EXPECT_FALSE(ClockVariantNamed("three-large").has_value());
    EXPECT_EQ(ClockVariantForImage("build/images/velaram-smif0-66mhz-init.elf").name, "one-large");
    EXPECT_EQ(ClockVariantForImage("velaram-smif0-64mhz-plain-init.elf").name, "two-large");
    EXPECT_EQ(ClockVariantForImage("/x/velaram-smif0-64mhz-init.elf").name, "two-large");
    EXPECT_EQ(ClockVariantForImage("velaflash-smif0-loader.elf").name, "five-large");
    EXPECT_EQ(ClockVariantForImage("anything").name, "five-large");
}

TEST_F(ClockModel, ControlGroupIsBusyThenReady) {
    const uint32_t group = 0x402610C0;
    EXPECT_EQ(Read(group + 4), 0u);
    Write(group + 8, Enable);
    EXPECT_EQ(Read(group + 4), 0u);  // the control word is not enabled yet
    Write(group, 0x80070100);
    EXPECT_EQ(Read(group + 4), Enable);
    Wait(clocks.Options().timing.groupReady);
    EXPECT_EQ(Read(group + 4), 1u);
    EXPECT_NE(Write(group + 4, 0), "");  // status is read-only
    // The 0x40B00000 block: ready some time after control bits 1:0 are 3.
    Write(Control40B00000, 1);
    Wait(1000);
    EXPECT_EQ(Read(Status40B00010), 0u);
    Write(Control40B00000, 3);
    EXPECT_EQ(Read(Status40B00010), 0u);
    Wait(clocks.Options().timing.ready40B00010);
    EXPECT_EQ(Read(Status40B00010), 1u << 4);
}

TEST_F(ClockModel, HostSetStateCountsAsSettled) {
    clocks.SetRegister(CrystalControl, Enable);
    EXPECT_EQ(Read(CrystalStatus), 3u);
    clocks.SetRegister(PathSelect + 4 * 6, 2);
    clocks.SetRegister(SmallPll, 0x80020228);
    EXPECT_EQ(Read(SmallPllStatus), 1u);
    EXPECT_EQ(clocks.PathHz(6), 160000000u);
}

TEST(ClockFaults, NamesOnTheCommandLine) {
    ClockFaults faults;
    for (const char* name :
         {"crystal-fail", "crystal-not-ready", "watch-crystal-fail", "pll-no-lock", "pll-no-lock:3",
          "pll-no-relock:6", "clock-group-busy", "40b00010-not-ready"}) {
        EXPECT_TRUE(ParseClockFault(name, faults)) << name;
    }
    EXPECT_TRUE(faults.crystalNeverStarts && faults.crystalNeverReady && faults.watchCrystalFails &&
                faults.pllsNeverLock && faults.groupNeverReady && faults.never40B00010);
    EXPECT_EQ(faults.pllNeverLocksOnPath, std::set<unsigned>{3});
    EXPECT_EQ(faults.pllLocksOnceOnPath, std::set<unsigned>{6});
    for (const char* name : {"pll-no-lock:", "pll-no-lock:x", "pll-no-lock:16", "pll-no-relock",
                             "crystal", "stuck-busy"}) {
        EXPECT_FALSE(ParseClockFault(name, faults)) << name;
    }
}

class FaultyClockModel : public ClockModel {
  protected:
    static ClockOptions Faulty() {
        ClockOptions options;
        options.faults.crystalNeverReady = true;
        options.faults.pllNeverLocksOnPath = {6};
        options.faults.pllLocksOnceOnPath = {1};
        options.faults.groupNeverReady = true;
        return options;
    }
    FaultyClockModel() : ClockModel(Faulty()) {}
};

TEST_F(FaultyClockModel, FaultsKeepTheirStatusFromComing) {
    Write(CrystalControl, Enable);
    Wait(1000000);
    EXPECT_EQ(Read(CrystalStatus), 1u);  // running, never ready
    Write(PathSelect + 4 * 6, 2);
    Write(SmallPll, 0x80020228);
    Write(PathSelect + 4 * 1, 2);
    Write(LargePll, 0x82020250);
    Wait(1000000);
    EXPECT_EQ(Read(SmallPllStatus), 0u);
    EXPECT_EQ(Read(LargePll + 0xC), 1u);  // first start locks
    Write(LargePll, 0x02020250);
    Write(LargePll, 0x82020250);
    Wait(1000000);
    EXPECT_EQ(Read(LargePll + 0xC), 0u);  // not after a restart
    Write(0x402610C0, Enable);
    Write(0x402610C8, Enable);
    Wait(1000000);
    EXPECT_EQ(Read(0x402610C4), Enable);  // busy for ever
}

TEST(InterruptController, EnableLinesAndPriorityWords) {
    Board board;
    uint32_t value = 0;
    EXPECT_EQ(board.BusWrite(0xE000E100, 4, 1), "");
    EXPECT_EQ(board.BusWrite(0xE000E100, 4, 2), "");
    EXPECT_EQ(board.InterruptController().EnabledLines(), 3u);
    EXPECT_EQ(board.BusRead(0xE000E180, 4, value), "");
    EXPECT_EQ(value, 3u);
    EXPECT_EQ(board.BusWrite(0xE000E180, 4, 1), "");
    EXPECT_EQ(board.InterruptController().EnabledLines(), 2u);
    // Only the top two bits of each priority byte exist.
    EXPECT_EQ(board.BusWrite(0xE000E404, 4, 0xFF7F4001), "");
    EXPECT_EQ(board.BusRead(0xE000E404, 4, value), "");
    EXPECT_EQ(value, 0xC0404000u);
    EXPECT_EQ(board.InterruptController().LinePriority(5), 0x40u);
    // Word accesses only, as on this core.
    EXPECT_NE(board.BusWrite(0xE000E400, 1, 0x40).find("word accesses only"), std::string::npos);
}

}  // namespace
}  // namespace boardsim
