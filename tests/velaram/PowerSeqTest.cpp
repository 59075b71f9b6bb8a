// velaram-powerseq-init in boardsim: the control group through boot-ROM system calls, the power
// pins in their order before the SMIF is touched, the VelaRAM's reset pin held low for 50 ms,
// the 400 MHz set-up, and a halt with a code of its own for every failed system call.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <tuple>

#include "sim/board/Pins.h"
#include "sim/board/SmifRegisters.h"
#include "tests/velaram/VelaRamRig.h"

namespace velaramtest {
namespace {

using boardsim::CallResult;
using namespace boardsim::smif;

constexpr const char* Image = "velaram-powerseq-init";
// The core clock after the bring-up, the time base of the board's emulated time.
constexpr uint32_t CoreHz = 80000000;
constexpr uint32_t GroupControl = 0x402610C0;
constexpr uint32_t GroupEnable = 0x402610C8;
constexpr uint32_t Enabled = 0x80000000;
constexpr uint32_t GroupConfigured = 0x80070100;
constexpr uint32_t Configure = 0x15001086;
constexpr uint32_t Enable = 0x11010002;
constexpr uint32_t Check = 0x1600000C;

boardsim::BoardOptions Options(boardsim::BootRomOptions bootRom = {}, unsigned busMaster = 1,
                               boardsim::ClockFaults clockFaults = {}) {
    boardsim::BoardOptions options = BoardOptionsFor(Image, std::move(clockFaults));
    options.coreHz = CoreHz;
    options.bootRom = bootRom;
    options.busMaster = busMaster;
    return options;
}

class PowerSeqRig : public VelaRamRig {
  public:
    explicit PowerSeqRig(boardsim::BoardOptions options = Options(),
                         boardsim::VelaRamOptions ram = {})
        : VelaRamRig(Image, ram, std::move(options)) {
        // Small enough that a call nobody answers fails fast.
        SetImageWord("zu_sromCallPolls", 20000);
        SetImageWord("zu_sromGroupPolls", 20000);
    }

    std::vector<uint32_t> RequestWords() {
        std::vector<uint32_t> words;
        for (const auto& call : board().BootRom().Calls()) {
            words.push_back(call.request[0]);
        }
        return words;
    }

    // Output drives (clear or set), in order: {port, offset, value}.
    std::vector<std::tuple<unsigned, uint32_t, uint32_t>> OutputDrives() {
        std::vector<std::tuple<unsigned, uint32_t, uint32_t>> drives;
        for (const auto& d : board().Gpio().Drives()) {
            if (d.offset == boardsim::gpio::OutClear || d.offset == boardsim::gpio::OutSet) {
                drives.emplace_back(d.port, d.offset, d.value);
            }
        }
        return drives;
    }
};

constexpr uint32_t Clr = boardsim::gpio::OutClear;
constexpr uint32_t Set = boardsim::gpio::OutSet;

TEST(PowerSeqImage, SetsUpTheBlockForFourHundredMegahertz) {
    PowerSeqRig rig;
    const CallResult halt = rig.Start();
    ASSERT_EQ(halt.outcome, CallResult::Outcome::Breakpoint) << halt.error;
    ASSERT_EQ(halt.r0, 0u);
    // SMIF_CONTROL after the block reset, before the enable bit; the delay line in band 3.
    const auto& writes = rig.Smif().RegisterWrites();
    EXPECT_TRUE(std::any_of(writes.begin(), writes.end(), [](const auto& w) {
        return w.offset == Control && w.value == 0x01F00301;
    }));
    EXPECT_EQ(rig.Smif().Peek(DllControl), 0x00A00633u);
    EXPECT_EQ(rig.Smif().Peek(IrqMask), 0x4000u);
    EXPECT_TRUE(std::any_of(writes.begin(), writes.end(), [](const auto& w) {
        return w.offset == 0x7C0 && w.value == 0x4000;
    }));
    EXPECT_EQ(rig.SlotRegister(DevSlot28), 3u << 24);
    EXPECT_EQ(rig.Smif().Peek(CacheAControl), 0xC0000000u);
    EXPECT_EQ(rig.Smif().Peek(CacheBControl), 0xC0000000u);
    // Every SMIF pin's +0x60 field is 4; the reset pin ends high.
    for (const auto& [port, pin] : {std::pair{18u, 1u}, {17u, 4u}, {19u, 2u}, {19u, 5u},
                                    {19u, 0u}, {17u, 3u}, {19u, 4u}, {4u, 2u}}) {
        EXPECT_EQ(rig.board().Gpio().Register(port, 0x60) >> (pin * 3) & 7u, 4u)
            << port << "." << pin;
    }
    EXPECT_TRUE(rig.board().Gpio().OutputLevel(4, 2));
    // Merging is switched on only at the end, after CR0 went through a slot with it off.
    std::vector<uint32_t> devControl;
    for (const auto& w : writes) {
        if (w.offset == Slot1 + DevControl) {
            devControl.push_back(w.value);
        }
    }
    ASSERT_GE(devControl.size(), 2u);
    EXPECT_EQ(devControl.back(), 0x8000A001u);
    EXPECT_EQ(devControl[devControl.size() - 2], 0x80000001u);
    EXPECT_EQ(rig.ImageWord("SystemCoreClock"), CoreHz);
}

TEST(PowerSeqImage, BringsTheGroupUpWithTwoCallsOnTheCoresChannel) {
    PowerSeqRig rig;
    ASSERT_EQ(rig.Start().r0, 0u);
    const auto& calls = rig.board().BootRom().Calls();
    ASSERT_EQ(calls.size(), 2u);
    const uint32_t scratch = rig.LocalAddress("g_scratch");
    EXPECT_EQ(calls[0].request[0], Configure);
    EXPECT_EQ(calls[0].data1, rig.LocalAddress("g_scratch2"));
    EXPECT_EQ(calls[1].request[0], Enable);
    EXPECT_EQ(calls[1].data1, rig.LocalAddress("dummy"));
    for (const auto& call : calls) {
        EXPECT_EQ(call.channel, 2u);
        EXPECT_EQ(call.master, 1u);
        EXPECT_EQ(call.data0, scratch);
        EXPECT_EQ(call.request[1] | call.request[2] | call.request[3], 0u);
        EXPECT_TRUE(call.answered);
    }
    EXPECT_EQ(rig.board().Clock().Register(GroupControl), GroupConfigured);
    EXPECT_EQ(rig.board().Clock().Register(GroupEnable) & Enabled, Enabled);
    // Roots from 4 on ran only after the group came up.
    EXPECT_EQ(rig.board().Clock().RootHz(9), 400000000u);
}

TEST(PowerSeqImage, ChannelFollowsTheBusMaster) {
    for (const auto& [master, channel] : {std::pair{0u, 0u}, {14u, 1u}, {5u, 2u}}) {
        PowerSeqRig rig(Options({}, master));
        ASSERT_EQ(rig.Start().r0, 0u) << master;
        for (const auto& call : rig.board().BootRom().Calls()) {
            EXPECT_EQ(call.channel, channel) << master;
            EXPECT_EQ(call.master, master);
        }
    }
}

TEST(PowerSeqImage, AGroupAlreadyUpIsOnlyRecheckedUnlessThatDropsIt) {
    for (const bool drops : {false, true}) {
        boardsim::BootRomOptions bootRom;
        bootRom.groupDrops = drops;
        PowerSeqRig rig(Options(bootRom));
        rig.board().Clock().SetRegister(GroupControl, GroupConfigured);
        rig.board().Clock().SetRegister(GroupEnable, Enabled);
        ASSERT_EQ(rig.Start().r0, 0u) << drops;
        const std::vector<uint32_t> expected =
            drops ? std::vector<uint32_t>{Check, Enable} : std::vector<uint32_t>{Check};
        EXPECT_EQ(rig.RequestWords(), expected);
    }
}

// Each failed system call halts with its own code before anything else of the board is
// touched; the image stays in its breakpoint loop.
TEST(PowerSeqImage, AFailedSystemCallHaltsWithItsCode) {
    struct Case {
        const char* what;
        boardsim::BootRomOptions bootRom;
        boardsim::ClockFaults clocks;
        uint32_t code;
    };
    std::vector<Case> cases(4);
    cases[0] = {"channel never free", {}, {}, 0xB6};
    cases[0].bootRom.channelBusy = true;
    cases[1] = {"no answer", {}, {}, 0xB7};
    cases[1].bootRom.noAnswer = true;
    cases[2] = {"error answer", {}, {}, 0xB8};
    cases[2].bootRom.errorAnswer = true;
    cases[3] = {"group never ready, so the enable is never answered", {}, {}, 0xB7};
    cases[3].clocks.groupNeverReady = true;
    for (const Case& c : cases) {
        PowerSeqRig rig(Options(c.bootRom, 1, c.clocks));
        const CallResult halt = rig.Start();
        ASSERT_EQ(halt.outcome, CallResult::Outcome::Breakpoint) << c.what << ": " << halt.error;
        EXPECT_EQ(halt.r0, c.code) << c.what;
        EXPECT_TRUE(rig.OutputDrives().empty()) << c.what;
        EXPECT_TRUE(rig.Smif().RegisterWrites().empty()) << c.what;
        EXPECT_EQ(rig.board().Clock().Register(0x40261240 + 4 * 4), 0u) << c.what;  // root 4
        const CallResult again = rig.board().Resume(100000);
        EXPECT_EQ(again.pc, halt.pc) << c.what;
        EXPECT_EQ(again.r0, c.code) << c.what;
    }
}

TEST(PowerSeqPins, PowerPinsInTableOrderThenOnePinHighBeforeTheSmif) {
    PowerSeqRig rig;
    ASSERT_EQ(rig.Start().r0, 0u);
    const std::vector<std::tuple<unsigned, uint32_t, uint32_t>> power = {
        {1, Clr, 1u << 2}, {5, Clr, 1u << 1}, {5, Clr, 1u << 2}, {5, Clr, 1u << 3},
        {6, Clr, 1u << 0}, {6, Clr, 1u << 1}, {7, Clr, 1u << 6}, {1, Clr, 1u << 3},
        {1, Set, 1u << 3}};
    const auto drives = rig.OutputDrives();
    ASSERT_GE(drives.size(), power.size());
    EXPECT_EQ(std::vector(drives.begin(), drives.begin() + std::ssize(power)), power);
    // Drive modes and routing from the table.
    const std::tuple<unsigned, unsigned, unsigned> modes[] = {
        {1, 2, 14}, {5, 1, 14}, {5, 2, 14}, {5, 3, 14}, {6, 0, 8}, {6, 1, 8}, {7, 6, 8}, {1, 3, 14}};
    for (const auto& [port, pin, mode] : modes) {
        EXPECT_EQ(rig.board().Gpio().DriveMode(port, pin), mode) << port << "." << pin;
        EXPECT_EQ(rig.board().PinRouting().Routing(port, pin), 0u) << port << "." << pin;
    }
    EXPECT_TRUE(rig.board().Gpio().OutputLevel(1, 3));
    EXPECT_FALSE(rig.board().Gpio().OutputLevel(1, 2));

    // Stopped right after pin 1.3 goes high, the same run has not touched SMIF1 yet.
    uint64_t highAt = 0;
    for (const auto& d : rig.board().Gpio().Drives()) {
        if (d.port == 1 && d.offset == Set) {
            highAt = d.instructions;
            break;
        }
    }
    PowerSeqRig early;
    const CallResult stopped = early.Try("Init", {0, 0, 0}, highAt);
    ASSERT_EQ(stopped.outcome, CallResult::Outcome::BudgetExhausted) << stopped.error;
    ASSERT_EQ(early.OutputDrives().size(), power.size());
    EXPECT_TRUE(early.Smif().RegisterWrites().empty());
}

TEST(PowerSeqPins, ResetPinHeldLowForFiftyMillisecondsBeforeTheRamIsConfigured) {
    PowerSeqRig rig;
    ASSERT_EQ(rig.Start().r0, 0u);
    uint64_t lastLow = 0;
    uint64_t high = 0;
    for (const auto& d : rig.board().Gpio().Drives()) {
        if (d.port == 4 && (d.value & (1u << 2)) != 0) {
            if (d.offset == Clr) {
                lastLow = d.instructions;
            } else if (d.offset == Set) {
                high = d.instructions;
            }
        }
    }
    ASSERT_NE(lastLow, 0u);
    ASSERT_GT(high, lastLow);
    const double heldMs = static_cast<double>(high - lastLow) * 1000.0 / CoreHz;
    EXPECT_GE(heldMs, 50.0);
    EXPECT_LE(heldMs, 50.5);
    // The VelaRAM saw CR0 only after its reset was released: it holds the image's value.
    EXPECT_EQ(rig.Ram().Cr0(), 0x8F2F);
}

TEST(PowerSeqFailure, CrZeroMismatchHaltsWithItsCodeAndAgainAtTheEnd) {
    boardsim::VelaRamOptions deaf;
    deaf.configIgnored = true;  // keeps its power-up CR0 (latency code 1)
    PowerSeqRig rig(Options(), deaf);
    const CallResult mismatch = rig.Start();
    ASSERT_EQ(mismatch.outcome, CallResult::Outcome::Breakpoint) << mismatch.error;
    EXPECT_EQ(mismatch.r0, 0xB5u);
    const CallResult end = rig.board().Resume(100000000);
    ASSERT_EQ(end.outcome, CallResult::Outcome::Breakpoint);
    EXPECT_NE(end.pc, mismatch.pc);
    EXPECT_EQ(end.r0, 0xB5u);
    EXPECT_EQ(rig.SlotRegister(DevControl), 0x8000A001u);  // the end ran: merging on
}

TEST(PowerSeqFailure, WindowOutsideTheBoardsSmif1RegionIsRefused) {
    // A mask that runs the window past 0xDFFFFFFF: nothing goes through the window.
    PowerSeqRig rig;
    const uint32_t config = rig.LocalAddress("smifDevVBSramCfg");
    std::vector<uint8_t> record = rig.Read(config, 20);
    const uint32_t bigMask = 0xC0000000;  // 1 GiB from 0xC0000000
    std::copy_n(reinterpret_cast<const uint8_t*>(&bigMask), 4, record.begin() + 12);
    ASSERT_EQ(rig.board().WriteRam(config, record), "");
    const CallResult halt = rig.Start();
    ASSERT_EQ(halt.outcome, CallResult::Outcome::Breakpoint) << halt.error;
    EXPECT_EQ(halt.r0, 0xB20004u);
    EXPECT_EQ(rig.SlotRegister(DevControl), 0u);
    EXPECT_EQ(rig.Ram().Cr0(), boardsim::VelaRamOptions{}.cr0);

    // A base below the region fails the slot set-up though its end fits.
    record = rig.Read(config, 20);
    const uint32_t low[2] = {0xA0000000, 0xFF800000};  // base, mask
    std::copy_n(reinterpret_cast<const uint8_t*>(low), 8, record.begin() + 8);
    const uint32_t copy = rig.Bytes(record);
    EXPECT_EQ(rig.CallLocal("Zu_SMIF_InitDeviceVelaBusForm", {Smif1Base + Slot1, copy, 2}),
              0xB20004u);
}

}  // namespace
}  // namespace velaramtest
