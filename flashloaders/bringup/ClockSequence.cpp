// The bring-up sequence in its order: what comes before the PLLs (watchdog, CPU subsystem,
// crystal, watch crystal, dividers), the PLLs and roots (ClockPlls.cpp, ClockRoots.cpp), and
// what follows them.
#include "flashloaders/bringup/ClockBringUp.h"
#include "flashloaders/bringup/ClockRegisters.h"
#include "flashloaders/bringup/ClockSteps.h"
#include "flashloaders/common/Registers.h"
#include "flashloaders/common/Watchdog.h"

namespace {

// Runs the bring-up in a fixed order and returns the first nonzero code, leaving registers already
// written as they are. The crystal must be ready before the PLLs, which take it as input, and the
// PLLs must be locked before roots select their paths. The core dividers are set ahead of the
// roots, so the core is already divided when root 0 speeds up. The clock variables come last
// because the computed style reads the finished tree.
constexpr uint32_t kInterruptPriority0 = 0xE000E400;
constexpr uint32_t kInterruptSetEnable = 0xE000E100;
constexpr uint32_t kXtalRunning = 1u << 0;
constexpr uint32_t kXtalReady = 1u << 1;
constexpr uint32_t kWatchCrystalEnable = 1u << 3;
constexpr uint32_t kWatchCrystalReady = 1u << 2;
constexpr uint32_t kWatchCrystalRounds = 8;
constexpr uint32_t k40B00010Ready = 1u << 4;

// Crystal trim fields in the order they are written: {shift, width}.
constexpr uint8_t kTrimFields[5][2] = {{0, 3}, {4, 4}, {8, 2}, {10, 2}, {12, 3}};

bool Has(const ZuClockProfile* profile, uint32_t step) {
    return (profile->steps & step) != 0;
}

void StartInterruptLines(void) {
    RegSetField(kInterruptPriority0, 0, 8, 0x40);
    RegWrite(kInterruptSetEnable, 1);
    RegWrite(kInterruptSetEnable, 2);
}

void StartCpuSubsystem(const ZuClockProfile* profile) {
    const uint32_t words = ZuClockCpuControlWords(profile->variant);
    // A variant with three control words leaves out the last table entry, 0x402013A0, so the table
    // order matters.
    for (uint32_t i = 0; i < words; ++i) {
        RegSetField(ZU_CPU_CONTROL_WORDS[i], 0, 2, 1);
        RegSetField(ZU_CPU_CONTROL_WORDS[i], 8, 2, 0);
    }
    RegSetField(ZU_FLASH_CONTROL, 0, 4, 1);
    RegSetField(ZU_CLK_WORD_1500, 0, 3, 0);
}

uint32_t StartCrystal(const ZuClockProfile* profile) {
    const bool restart = Has(profile, ZU_CLK_STEP_CRYSTAL_RESTART);
    // With the restart step the trim fields are written while the crystal is off; otherwise its
    // enable bit stays as found.
    if (restart) {
        RegClearBits(ZU_CLK_XTAL_CONTROL, ZU_BIT31);
    }
    for (uint32_t i = 0; i < 5; ++i) {
        RegSetField(ZU_CLK_XTAL_TRIM, kTrimFields[i][0], kTrimFields[i][1],
                    profile->crystalTrim[i]);
    }
    if (restart) {
        RegClearBits(ZU_CLK_XTAL_CONTROL, ZU_BIT31);
    }
    RegSetBits(ZU_CLK_XTAL_CONTROL, ZU_BIT31);
    // Running and ready are awaited separately, each with the full poll bound, so codes 701 and
    // 702 tell which stage failed.
    if (!Zu_Clock_WaitFor(ZU_CLK_XTAL_STATUS, kXtalRunning, kXtalRunning)) {
        return ZU_CLK_FAIL_CRYSTAL_START;
    }
    if (!Zu_Clock_WaitFor(ZU_CLK_XTAL_STATUS, kXtalReady, kXtalReady)) {
        return ZU_CLK_FAIL_CRYSTAL_READY;
    }
    return 0;
}

uint32_t StartWatchCrystal(void) {
    RegSetBits(ZU_CLK_WCO_CONTROL, kWatchCrystalEnable);
    // A watch crystal may take seconds to start: it gets several rounds of the usual bound.
    for (uint32_t round = 0; round < kWatchCrystalRounds; ++round) {
        // With the default bound, eight rounds make 2,000,000 polls before code 703. An image that
        // changes zu_clockWaitPolls scales this wait with it.
        if (Zu_Clock_WaitFor(ZU_CLK_WCO_STATUS, kWatchCrystalReady, kWatchCrystalReady)) {
            return 0;
        }
    }
    return ZU_CLK_FAIL_WATCH_CRYSTAL;
}

void SetCoreDividers(const ZuClockProfile* profile) {
    // This style ignores the profile's divider fields and leaves the first core divider,
    // 0x40201010, as it was.
    if (profile->dividerStyle == ZU_CLK_DIVIDERS_CORE_UNITY) {
        RegSetField(ZU_CPU_WORD_0008, 8, 8, 0);
        RegSetField(ZU_CPU_DIVIDER_BUS, 24, 8, 1);
        RegSetField(ZU_CPU_DIVIDER_BUS, 8, 8, 0);
        return;
    }
    const uint32_t registers[4] = {ZU_CPU_DIVIDER_CORE, ZU_CPU_DIVIDER_BUS, ZU_CPU_DIVIDER_100C,
                                   ZU_CPU_DIVIDER_0320};
    for (uint32_t i = 0; i < 4; ++i) {
        // The first two entries both divide the core clock: fields 0 and 1 turn a 160 MHz root 0
        // into 160 / 1 / 2 = 80 MHz.
        RegSetField(registers[i], 8, 8, profile->dividers[i]);
    }
}

// Path selects around the PLL paths: the first path above them back on the internal oscillator,
// and the profile's extra path on the crystal.
void SetPathsAbovePlls(const ZuClockProfile* profile) {
    // With four PLL paths this is path 5. The extra crystal path is written afterwards, so if it
    // is the same path, the crystal wins.
    RegSetField(ZuPathSelect(profile->pllPaths + 1u), 0, 3, ZU_CLK_SOURCE_MAIN_OSC);
    if (profile->extraCrystalPath != 0) {
        RegSetField(ZuPathSelect(profile->extraCrystalPath), 0, 3, ZU_CLK_SOURCE_XTAL);
    }
}

void FinishAfterRoots(const ZuClockProfile* profile) {
    if (Has(profile, ZU_CLK_STEP_CLEAR_CPU_WORDS)) {
        const uint32_t words[2] = {ZU_CPU_WORD_0008, ZU_CPU_WORD_0408};
        for (uint32_t word : words) {
            RegSetField(word, 8, 8, 0);
            RegSetField(word, 3, 5, 0);
        }
    }
    if (Has(profile, ZU_CLK_STEP_CLEAR_FLL)) {
        RegClearBits(ZU_CLK_FLL_CONFIG, ZU_BIT31);
        RegClearBits(ZU_CLK_FLL_CONFIG4, ZU_BIT31);
    }
    // Low-power oscillator 0 is switched on while the watchdog is unlocked.
    Zu_WDT_Unlock();
    RegSetBits(ZU_CLK_LPOSC0, ZU_BIT31);
    RegSetBits(ZU_CLK_LPOSC0, 1u << 0);
    // Closes the stretch opened by Zu_WDT_Unlock; the oscillator writes have to stay between the
    // two.
    RegSetField(ZU_WDT_LOCK, 0, 2, 3);
}

uint32_t Start40B00000(void) {
    RegSetField(ZU_CLK_40B00000, 0, 2, 3);
    if (!Zu_Clock_WaitFor(ZU_CLK_40B00010, k40B00010Ready, k40B00010Ready)) {
        return ZU_CLK_FAIL_40B00010;
    }
    // Reached only once bit 4 has been seen set; after a timeout this word stays untouched.
    RegSetBits(ZU_CLK_40A00000, ZU_BIT31);
    return 0;
}

}  // namespace

extern "C" uint32_t Zu_Clock_BringUp(const ZuClockProfile* profile, ZuClockGroupRoutine group) {
    // Done first because the waits below can last for seconds and nothing in the sequence services
    // the watchdog.
    Zu_WDT_Disable();
    if (Has(profile, ZU_CLK_STEP_INTERRUPT_LINES)) {
        StartInterruptLines();
    }
    StartCpuSubsystem(profile);
    uint32_t result = StartCrystal(profile);
    // A failed main crystal skips the watch crystal, so its code is not overwritten.
    if (result == 0 && Has(profile, ZU_CLK_STEP_WATCH_CRYSTAL)) {
        result = StartWatchCrystal();
    }
    if (result != 0) {
        return result;
    }
    SetCoreDividers(profile);
    ZuClockConfigurePlls(profile);
    result = ZuClockWaitForPlls(profile);
    if (result != 0) {
        return result;
    }
    // Must come before the roots, since a root may select the extra crystal path.
    SetPathsAbovePlls(profile);
    result = ZuClockStartRoots(profile, group);
    if (result != 0) {
        return result;
    }
    FinishAfterRoots(profile);
    if (Has(profile, ZU_CLK_STEP_40B00000)) {
        result = Start40B00000();
        if (result != 0) {
            return result;
        }
    }
    // In the computed style this can still fail, with the tree already running but the variables
    // not updated.
    return Zu_Clock_SetVariables(profile);
}
