// Build options of the shared code. An image changes them in its options header, which the build
// force-includes before every source (flash_image OPTIONS); anything not set keeps the value here.
#pragma once

// SMIF block configuration record: byte 10 (SMIF_CONTROL bit 25) exists and is applied.
#ifndef ZU_SMIF_CONFIG_HAS_BIT25
#define ZU_SMIF_CONFIG_HAS_BIT25 0
#endif

// Zu_SMIF_SetMode invalidates both caches before it writes the mode bit (else after).
#ifndef ZU_SMIF_INVALIDATE_BEFORE_MODE
#define ZU_SMIF_INVALIDATE_BEFORE_MODE 0
#endif

// One time-out step waits by counting a local down from this many instead of Zu_SysLib_DelayUs(1)
// (0: use the calibrated delay).
#ifndef ZU_SMIF_TIMEOUT_STEP_SPINS
#define ZU_SMIF_TIMEOUT_STEP_SPINS 0
#endif

// SystemInit: 1 the full variant (watchdog, first large PLL, clock root 0, all clock variables),
// 0 the short one (watchdog, fixed clock variables).
#ifndef ZU_SYSTEM_INIT_FULL
#define ZU_SYSTEM_INIT_FULL 0
#endif

// Zu_SysTick_DelayCoreCycle waits this fixed number of cycles whatever it is asked (0: as asked).
#ifndef ZU_SYSTICK_FIXED_CYCLES
#define ZU_SYSTICK_FIXED_CYCLES 0
#endif

// Highest clock path Zu_SysClk_GetPathSourceFrequency accepts.
#ifndef ZU_CLOCK_HIGHEST_PATH
#define ZU_CLOCK_HIGHEST_PATH 10
#endif

// Path sources (bit n = entry n of the path-source table) that are reported without the table
// having been filled (intFreqInitialized). 0: every source needs the filled table.
#ifndef ZU_CLOCK_SOURCES_WITHOUT_TABLE_FLAG
#define ZU_CLOCK_SOURCES_WITHOUT_TABLE_FLAG 0
#endif

// SetModeWithBusyCheck, the mode switch bound to the image's block (ZU_SMIF_BLOCK, a register
// base; no wrapper without it):
//   ZU_SMIF_SETMODE_RETRY (default): Zu_SMIF_SetMode until it succeeds, at most
//     ZU_SMIF_SETMODE_TRIES times (0: no limit);
//   ZU_SMIF_SETMODE_SPIN: wait while the block is busy (at most ZU_SMIF_SETMODE_TRIES reads of the
//     busy flag, 0: no limit), then write the mode bit alone, caches untouched.
#define ZU_SMIF_SETMODE_RETRY 0
#define ZU_SMIF_SETMODE_SPIN 1
#ifndef ZU_SMIF_SETMODE_STYLE
#define ZU_SMIF_SETMODE_STYLE ZU_SMIF_SETMODE_RETRY
#endif
#ifndef ZU_SMIF_SETMODE_TRIES
#define ZU_SMIF_SETMODE_TRIES 0
#endif

// Last address of the SMIF block's memory region that the VelaBus slot set-up checks a window
// end against (0: the region of the block, from ZU_SMIF_GetXIP_Address/Mask). A board that maps
// its SMIF0 region elsewhere sets it.
#ifndef ZU_VB_REGION_END
#define ZU_VB_REGION_END 0
#endif

// First address of that region (0: the block's). When set, the slot set-up checks the window base
// against it in every form, not only the window end.
#ifndef ZU_VB_REGION_START
#define ZU_VB_REGION_START 0
#endif
