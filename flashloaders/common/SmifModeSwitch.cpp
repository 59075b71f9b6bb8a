// Mode switch of the image's own block: retry the checked switch, or spin on the busy flag.
#include "flashloaders/common/SmifModeSwitch.h"

#include "flashloaders/common/Registers.h"

#ifdef ZU_SMIF_BLOCK

namespace {

constexpr uint32_t kTries = ZU_SMIF_SETMODE_TRIES;  // 0: no limit

bool OutOfTries(uint32_t tries) {
    if constexpr (kTries == 0) {
        return false;
    } else {
        return tries >= kTries;
    }
}

}  // namespace

extern "C" uint32_t SetModeWithBusyCheck(uint32_t mode) {
    if (ZU_SMIF_SETMODE_STYLE == ZU_SMIF_SETMODE_SPIN) {
        while ((RegRead(SmifReg(ZU_SMIF_BLOCK, SMIF_STATE)) & SMIF_STATE_BUSY) != 0) {
        }
        RegSetField(SmifReg(ZU_SMIF_BLOCK, SMIF_CONTROL), 0, 1, mode);
        return SMIF_OK;
    }
    uint32_t tries = 0;
    uint32_t status = SMIF_OK;
    do {
        status = Zu_SMIF_SetMode(ZU_SMIF_BLOCK, mode);
        ++tries;
    } while (status != SMIF_OK && !OutOfTries(tries));
    return status;
}

#endif
