// Mode switch of the buffered layer's block: wait until the block is idle, invalidate both
// caches, write the mode bit.
#include "flashloaders/common/Registers.h"
#include "flashloaders/common/SmifBuffered.h"

#if ZU_SMIF_BUFFERED

extern "C" {
uint32_t zu_smifBusyReads = 1000000;
}

namespace smifbuf {

ZU_SMIF_LAYER uint32_t SetModeWithBusyCheck(uint32_t mode) {
    constexpr uint32_t kBase = ZU_SMIF_BLOCK;
    uint32_t reads = 0;
    while ((RegRead(SmifReg(kBase, SMIF_STATE)) & SMIF_STATE_BUSY) != 0) {
        if (++reads >= zu_smifBusyReads) {
            return SMIF_ERR_BUSY;  // a block that never finishes must not hold the call for ever
        }
    }
    RegSetBits(SmifReg(kBase, CACHE_A_COMMAND), SMIF_CACHE_INVALIDATE);
    RegSetBits(SmifReg(kBase, CACHE_B_COMMAND), SMIF_CACHE_INVALIDATE);
    RegSetField(SmifReg(kBase, SMIF_CONTROL), 0, 1, mode);
    return SMIF_OK;
}

}  // namespace smifbuf

#endif
