// The control-group step by system calls. A group that some earlier software enabled is
// re-checked (request 0x16) and enabled again (0x11) only when that leaves it not ready; a
// group never enabled is configured (0x15, with a zeroed parameter block) and enabled.
#include "flashloaders/bringup/PowerSeqControlGroup.h"

#include "flashloaders/bringup/ClockBringUp.h"
#include "flashloaders/bringup/ClockRegisters.h"
#include "flashloaders/bringup/SystemCall.h"
#include "flashloaders/common/Registers.h"

namespace {

constexpr uint32_t kControl = 0x402610C0;
constexpr uint32_t kStatus = kControl + 4;
constexpr uint32_t kReady = 1u << 0;
constexpr uint32_t kBusy = 1u << 31;

bool Ready(void) {
    return (RegRead(kStatus) & kReady) != 0;
}

}  // namespace

extern "C" uint32_t Zu_PowerSeq_ControlGroup(void) {
    if ((RegRead(kControl) & ZU_BIT31) != 0) {
        if (!Zu_Clock_WaitFor(kStatus, kBusy | kReady, kReady)) {
            return ZU_CLK_FAIL_GROUP_READY;
        }
        const uint32_t result = Zu_Srom_CallApi(ZU_SROM_GROUP_CHECK);
        if (result != 0 || Ready()) {
            return result;
        }
    } else {
        volatile uint32_t* parameters = g_scratch2;
        for (uint32_t i = 0; i < 4; ++i) {
            parameters[i] = 0;
        }
        const uint32_t result =
            Zu_Srom_Request(ZU_SROM_GROUP_CONFIGURE, g_scratch2, zu_sromGroupPolls);
        if (result != 0) {
            return result;
        }
    }
    return Zu_Srom_CallApi(ZU_SROM_GROUP_ENABLE);
}
