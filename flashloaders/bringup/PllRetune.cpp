// Retune of one PLL path to a new frequency while the rest of the tree runs: the PLL is stopped,
// given the dividers the search found, started and awaited. Root 0 waits on another path while
// its own is retuned, where the profile says so.
#include "flashloaders/bringup/ClockBringUp.h"
#include "flashloaders/bringup/ClockRegisters.h"
#include "flashloaders/common/Delay.h"
#include "flashloaders/common/Registers.h"

namespace {

constexpr uint32_t kLockPolls = 10000;
constexpr uint32_t kLocked = 1u << 0;
constexpr uint32_t kLargeWord1Kept = 0x0F000000;
constexpr uint32_t kLargeWord2Kept = 0x7EF8FC00;
constexpr uint32_t kSmallKept = 0xC7E0E080;
constexpr uint32_t kSmallDividers = 0x381F1F7F;

void MoveRoot0(uint32_t path) {
    RegSetField(ZuRootSelect(0), 0, 4, path);
    RegSetBits(ZuRootSelect(0), ZU_CLK_ROOT_CONFIGURED);
}

void WriteLargePll(uint32_t word0, const ZuPllSetting& s, uint32_t word2Value) {
    RegSetField(word0, 0, 8, s.feedback);
    RegSetField(word0, 8, 5, s.reference);
    RegSetField(word0, 16, 5, s.output);
    RegSetField(word0, 28, 2, 0);
    RegWrite(word0 + 4, RegRead(word0 + 4) & kLargeWord1Kept);
    RegWrite(word0 + 8, (RegRead(word0 + 8) & kLargeWord2Kept) | word2Value);
}

void WriteSmallPll(uint32_t word, const ZuPllSetting& s) {
    const uint32_t dividers = s.reference << 8 | (s.feedback & 0x7F) | s.output << 16;
    RegWrite(word, (RegRead(word) & kSmallKept) | (dividers & kSmallDividers));
}

bool WaitForLock(uint32_t status) {
    for (uint32_t polls = kLockPolls; polls != 0; --polls) {
        if ((RegRead(status) & kLocked) != 0) {
            return true;
        }
        Zu_SysLib_DelayUs(1);
    }
    return false;
}

}  // namespace

extern "C" uint32_t Zu_Clock_RetunePath(const ZuClockProfile* profile, uint32_t path,
                                        uint32_t targetHz) {
    const ZuPathLoop loop = ZuClockPathLoop(profile->variant, path);
    if (loop.kind == ZU_LOOP_NONE) {
        return ZU_CLK_FAIL_RETUNE_NO_PLL;
    }
    ZuPllSetting setting = {};
    // Search first: a target no setting reaches leaves the running PLL alone.
    uint32_t result = Zu_Clock_SearchPll(loop.kind, ZU_CLK_XTAL_HZ, targetHz, &setting);
    if (result != 0) {
        return result;
    }
    if (profile->root0RetunePath != 0) {
        MoveRoot0(profile->root0RetunePath);
    }
    const uint32_t word0 = ZuClockPllWord0(loop);
    RegClearBits(word0, ZU_BIT31);
    RegSetField(ZuPathSelect(path), 0, 3, ZU_CLK_SOURCE_XTAL);
    if ((RegRead(word0) & ZU_BIT31) != 0) {
        return ZU_CLK_FAIL_RETUNE_STILL_ON;
    }
    if (loop.kind == ZU_LOOP_LARGE) {
        WriteLargePll(word0, setting, profile->retuneWord2);
    } else {
        WriteSmallPll(word0, setting);
    }
    RegSetBits(word0, ZU_BIT31);
    if (!WaitForLock(ZuClockPllStatus(loop))) {
        return ZU_CLK_FAIL_RETUNE_LOCK;
    }
    if (profile->root0RetunePath != 0) {
        MoveRoot0(path);
    }
    // The core clock changed when root 0 runs from the retuned path.
    return profile->clockVariables == ZU_CLK_VARS_COMPUTED ? Zu_Clock_SetVariables(profile) : 0;
}

extern "C" uint32_t Zu_Clock_Retune(const ZuClockProfile* profile) {
    return Zu_Clock_RetunePath(profile, profile->retunePath, profile->retuneTargetHz);
}
