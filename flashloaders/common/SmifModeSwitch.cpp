// Mode switch of the image's own block: retry the checked switch, or spin on the busy flag.
#include "flashloaders/common/SmifModeSwitch.h"

#include "flashloaders/common/Registers.h"

#ifdef ZU_SMIF_BLOCK

extern "C" {
// Switches the mode of the image's own block, either by spinning on the busy flag and writing the
// mode bit directly, or by repeating Zu_SMIF_SetMode until it succeeds. Both paths share one limit
// on attempts.
uint32_t zu_smifModeTries = ZU_SMIF_SETMODE_TRIES;
}

namespace {

bool OutOfTries(uint32_t tries) {
    return zu_smifModeTries != 0 && tries >= zu_smifModeTries;
}

}  // namespace

extern "C" uint32_t SetModeWithBusyCheck(uint32_t mode) {
    uint32_t tries = 0;
    if (ZU_SMIF_SETMODE_STYLE == ZU_SMIF_SETMODE_SPIN) {
        while ((RegRead(SmifReg(ZU_SMIF_BLOCK, SMIF_STATE)) & SMIF_STATE_BUSY) != 0) {
            if (OutOfTries(++tries)) {
                return SMIF_ERR_BUSY;
            }
        }
        // This path writes only the mode bit; the caches are invalidated only in the
        // Zu_SMIF_SetMode path.
        RegSetField(SmifReg(ZU_SMIF_BLOCK, SMIF_CONTROL), 0, 1, mode);
        return SMIF_OK;
    }
    uint32_t status = SMIF_OK;
    do {
        status = Zu_SMIF_SetMode(ZU_SMIF_BLOCK, mode);
        ++tries;
    } while (status != SMIF_OK && !OutOfTries(tries));
    return status;
}

#endif
