// The control group of the power-sequenced board, brought up through boot-ROM system calls
// instead of register writes (the clock bring-up calls it before root 4).
#pragma once

#include "flashloaders/common/Freestanding.h"

extern "C" {
// 0 when the group was configured and enabled; else the failing call's ZU_SROM_FAIL_* code, or
// the bring-up's "control group never ready" code when an enabled group never reports ready.
uint32_t Zu_PowerSeq_ControlGroup(void);
}
