// The command buffer of the buffered layer: entries are held in RAM until a transaction is
// complete and then written to the hardware queue in one burst.
#include "flashloaders/common/Registers.h"
#include "flashloaders/common/SmifBuffered.h"

#if ZU_SMIF_BUFFERED

extern "C" {
uint32_t TxCmdBuf[ZU_SMIF_CMD_BUFFER_ENTRIES] = {};
SmifBufferedContext smifContext = {};
ZuLatencyTable cmdLatTbls[ZU_SMIF_LATENCY_LIST_SIZE] = {};
// About a second of nominal time-out steps: a hand-over must not wait for ever even when the
// context has no time-out.
uint32_t zu_smifHandOverSteps = 1000000;
}

namespace {

constexpr uint32_t kBase = ZU_SMIF_BLOCK;

bool EndsTransaction(uint32_t entry) {
    return (entry & SMIF_ENTRY_LAST) != 0 || ((entry >> 24) & 7) == SMIF_ENTRY_RELEASE;
}

uint32_t FreeEntries(void) {
    const uint32_t level = SmifCommandQueueLevel(kBase);
    return level >= SMIF_QUEUE_DEPTH ? 0 : SMIF_QUEUE_DEPTH - level;
}

// Writes the held entries to the hardware queue. It waits until the queue has room for the
// whole transaction (or is empty, for one longer than the queue) so the entries follow each
// other without a gap the interface could see; the wait is bounded by the context's time-out,
// or by zu_smifHandOverSteps when the context has none.
uint32_t HandOver(void) {
    const uint32_t total = smifContext.heldEntries;
    uint32_t counter = smifContext.transfer.timeoutUs;
    if (counter == 0) {
        counter = zu_smifHandOverSteps;
    }
    uint32_t written = 0;
    uint32_t status = SMIF_OK;
    while (written < total) {
        const uint32_t remaining = total - written;
        const uint32_t wanted = remaining < SMIF_QUEUE_DEPTH ? remaining : SMIF_QUEUE_DEPTH;
        uint32_t free = FreeEntries();
        if (written > 0 || free >= wanted) {
            const uint32_t n = free < remaining ? free : remaining;
            for (uint32_t i = 0; i < n; ++i) {
                RegWrite(SmifReg(kBase, CMD_QUEUE_PUSH), TxCmdBuf[written + i]);
            }
            written += n;
            if (written == total) {
                break;
            }
        }
        status = Zu_SMIF_TimeoutRun(&counter);
        if (status == SMIF_ERR_TIMEOUT) {
            break;
        }
    }
    // What did not fit in time is dropped with the rest: nothing of it may open the next one.
    smifContext.heldEntries = 0;
    return written == total ? SMIF_OK : SMIF_ERR_TIMEOUT;
}

}  // namespace

namespace smifbuf {

ZU_SMIF_LAYER void Zu_SMIF_DropHeldEntries(void) {
    smifContext.heldEntries = 0;
}

ZU_SMIF_LAYER uint32_t Zu_SMIF_PUSH_TX_Command(uint32_t entry) {
    if (smifContext.heldEntries >= ZU_SMIF_CMD_BUFFER_ENTRIES) {
        // No transaction is that long: refuse it whole rather than write past the buffer.
        smifContext.heldEntries = 0;
        return SMIF_ERR_BAD_PARAM;
    }
    TxCmdBuf[smifContext.heldEntries] = entry;
    smifContext.heldEntries += 1;
    return EndsTransaction(entry) ? HandOver() : SMIF_OK;
}

}  // namespace smifbuf

#endif
