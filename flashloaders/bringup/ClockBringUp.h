// Clock-tree bring-up: from reset clocking (internal oscillator, no PLL) to the board's full tree
// as an image's profile describes it, then one path retuned to the frequency its memory wants.
// Every hardware wait is bounded; a step that fails returns its own code (ClockProfile.h) and
// the sequence stops there.
#pragma once

#include "flashloaders/bringup/ClockProfile.h"

// The image's own control-group routine (ZU_CLK_GROUP_CALL); returns 0 when the group is ready,
// else a failure code of its own, which the bring-up returns.
typedef uint32_t (*ZuClockGroupRoutine)(void);

// A PLL setting found by the search.
struct ZuPllSetting {
    uint32_t feedback;   // F
    uint32_t reference;  // R
    uint32_t output;     // O
};

extern "C" {
// Polls of each hardware wait of the bring-up before it counts as failed (eight times as many
// for the watch crystal); an image may change it.
extern uint32_t zu_clockWaitPolls;

// Steps 1 to 14: watchdog off, oscillators, PLLs locked, roots on their paths, the optional
// steps, the clock variables. `group` is used by profiles with ZU_CLK_GROUP_CALL (may be null
// otherwise). Returns 0 or a failure code.
uint32_t Zu_Clock_BringUp(const ZuClockProfile* profile, ZuClockGroupRoutine group);
// The profile's retune: its path to its target.
uint32_t Zu_Clock_Retune(const ZuClockProfile* profile);
// Retunes `path` of the profile's variant to `targetHz` from the 16 MHz crystal.
uint32_t Zu_Clock_RetunePath(const ZuClockProfile* profile, uint32_t path, uint32_t targetHz);
// Core clock from the registers: root 0, its path's source and loop, the two core dividers.
uint32_t Zu_Clock_CoreFrequency(const ZuClockProfile* profile, uint32_t* hzOut);
// The clock variables as the profile says (ZuClockVariablesStyle).
uint32_t Zu_Clock_SetVariables(const ZuClockProfile* profile);
// After a retune: the computed and the fixed styles take the core clock from the registers
// (the fixed set for that frequency), the delay-only style keeps its fixed value.
uint32_t Zu_Clock_UpdateVariables(const ZuClockProfile* profile);
// Best divider setting of a large (ZU_LOOP_LARGE) or small PLL for targetHz from inputHz, in
// 64-bit integer arithmetic; 0 or a ZU_CLK_FAIL_RETUNE_* code.
uint32_t Zu_Clock_SearchPll(uint32_t kind, uint32_t inputHz, uint32_t targetHz,
                            ZuPllSetting* setting);
// Polls `address` until (value & mask) == expected, at most zu_clockWaitPolls times.
bool Zu_Clock_WaitFor(uint32_t address, uint32_t mask, uint32_t expected);
}
