// The control-group step by system calls. A group that some earlier software enabled is
// re-checked (request 0x16) and enabled again (0x11) only when that leaves it not ready; a
// group never enabled is configured (0x15, with a zeroed parameter block) and enabled.
#include "flashloaders/bringup/PowerSeqControlGroup.h"

#include "flashloaders/bringup/ClockBringUp.h"
#include "flashloaders/bringup/ClockRegisters.h"
#include "flashloaders/bringup/SystemCall.h"
#include "flashloaders/common/Registers.h"

extern "C" uint32_t Zu_PowerSeq_ControlGroup(void) {
    const uint32_t control = ZuClockGroupBase(ZU_CLK_FIVE_LARGE_PLLS);
    const uint32_t status = control + ZU_CLK_GROUP_STATUS;
    if ((RegRead(control) & ZU_BIT31) != 0) {
        if (!Zu_Clock_WaitFor(status, ZU_CLK_GROUP_BUSY | ZU_CLK_GROUP_READY,
                              ZU_CLK_GROUP_READY)) {
            return ZU_CLK_FAIL_GROUP_READY;
        }
        const uint32_t result = Zu_Srom_CallApi(ZU_SROM_GROUP_CHECK);
        if (result != 0 || (RegRead(status) & ZU_CLK_GROUP_READY) != 0) {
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
