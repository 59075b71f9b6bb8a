// The clock roots, in ascending order, each started at /8 on its path and stepped down to its
// divider; the control group comes up before root 4.
#include "flashloaders/bringup/ClockRegisters.h"
#include "flashloaders/bringup/ClockSteps.h"
#include "flashloaders/common/Delay.h"
#include "flashloaders/common/Registers.h"

namespace {

// Starts the roots one after another, each with its path and the /8 divider in place before its
// enable bit, then moves it to its final divider directly or in steps. The control group is
// started just before root 4 in the profile's style. A failure there leaves roots 0 to 3 running
// and the later ones untouched. A profile with four roots or fewer does not reach the group step,
// whatever its style.
constexpr uint32_t kGroupRoot = 4;
constexpr uint32_t kSlowestDivider = 3;

bool GroupEnabled(uint32_t control) {
    return (RegRead(control) & ZU_BIT31) != 0;
}

void SetGroupFields(uint32_t control, bool bit0, bool enableEarly) {
    if (bit0) {
        RegSetBits(control, 1u << 0);
    }
    RegSetBits(control, 1u << 18);
    RegClearBits(control, 1u << 19);
    RegSetBits(control, 1u << 16);
    RegSetBits(control, 1u << 17);
    // The two orders differ in whether bit 31 goes on before or after field 8:4. Only the early
    // order clears field 29:20 here; for the other, StartGroup has done it beforehand.
    if (enableEarly) {
        RegSetBits(control, ZU_BIT31);
        RegSetField(control, 4, 5, 16);
        RegSetField(control, 20, 10, 0);
    } else {
        RegSetField(control, 4, 5, 16);
        RegSetBits(control, ZU_BIT31);
    }
}

uint32_t EnableGroup(uint32_t control) {
    RegSetBits(control + ZU_CLK_GROUP_ENABLE, ZU_BIT31);
    // Both bits must be right in the same read: 0x80000001 (ready but busy) keeps polling,
    // 0x00000001 ends the wait.
    return Zu_Clock_WaitFor(control + ZU_CLK_GROUP_STATUS, ZU_CLK_GROUP_BUSY | ZU_CLK_GROUP_READY,
                            ZU_CLK_GROUP_READY)
               ? 0
               : ZU_CLK_FAIL_GROUP_READY;
}

uint32_t StartGroup(const ZuClockProfile* profile, ZuClockGroupRoutine group) {
    const uint32_t control = ZuClockGroupBase(profile->variant);
    const bool bit0 = ZuClockGroupSetsBit0(profile->variant);
    switch (profile->controlGroup) {
        case ZU_CLK_GROUP_CALL:
            // The routine's own failure code goes to the caller as it is.
            return group != nullptr ? group() : ZU_CLK_FAIL_GROUP_CALL;
        case ZU_CLK_GROUP_CHECKED:
            // Base 0 means the variant has no group registers; going on would write to addresses 0
            // and 8.
            if (control == 0) {
                return ZU_CLK_FAIL_GROUP_CALL;
            }
            if (!GroupEnabled(control)) {
                RegSetField(control, 20, 10, 0);
            }
            if (!GroupEnabled(control)) {
                SetGroupFields(control, bit0, false);
            }
            return EnableGroup(control);
        case ZU_CLK_GROUP_ENABLE_FIRST:
            if (control == 0) {
                return ZU_CLK_FAIL_GROUP_CALL;
            }
            if (GroupEnabled(control)) {
                // A set control bit is taken as proof that the group is up, so the status word is
                // not polled.
                return 0;
            }
            SetGroupFields(control, bit0, true);
            return EnableGroup(control);
        default:
            return 0;
    }
}

void StartRoot(uint32_t root, const ZuClockRoot& entry, bool ramp) {
    const uint32_t select = ZuRootSelect(root);
    RegSetField(select, 0, 4, entry.path);
    RegSetField(select, 4, 2, kSlowestDivider);
    RegSetBits(select, ZU_CLK_ROOT_CONFIGURED);
    RegSetBits(select, ZU_BIT31);
    // Without the ramp the root goes from /8 to its final divider in one write.
    if (!ramp) {
        RegSetField(select, 4, 2, entry.dividerCode);
        return;
    }
    // One divider code at a time, the root settling for 50 core cycles before each step.
    for (int32_t code = kSlowestDivider - 1; code >= int32_t{entry.dividerCode}; --code) {
        // Divider code 0 gives three passes, codes 2, 1, 0 (/4, /2, /1); code 3 gives none. The
        // counter is signed so that it can drop to -1 and end the loop after code 0.
        WaitCoreCycle();
        RegSetField(select, 4, 2, static_cast<uint32_t>(code));
    }
    // The last step gets its settling time too, before the next root is touched.
    WaitCoreCycle();
}

}  // namespace

uint32_t ZuClockStartRoots(const ZuClockProfile* profile, ZuClockGroupRoutine group) {
    const bool ramp = (profile->steps & ZU_CLK_STEP_RAMP) != 0;
    for (uint32_t root = 0; root < profile->rootCount; ++root) {
        if (root == kGroupRoot) {
            const uint32_t result = StartGroup(profile, group);
            if (result != 0) {
                return result;
            }
        }
        StartRoot(root, profile->roots[root], ramp);
    }
    return 0;
}
