// SMIF block set-up: configuration, enable, reset to the disabled state, mode switch, caches.
#include "flashloaders/common/Registers.h"
#include "flashloaders/common/SmifDriver.h"

namespace {

// Configures, enables, switches and shuts down a block through its registers, with the time-out
// and transfer state kept in the caller's SmifContext. Zu_SMIF_Init validates the configuration,
// merges it into the control register and stores the time-out; Zu_SMIF_Enable then resets the
// transfer fields and sets the enable bit, leaving that time-out alone. Zu_SMIF_SetMode and
// Zu_SMIF_DeInit need no context.
bool ConfigIsValid(const SmifBlockConfig& config) {
    // Bit 9 works only with a divider code of 4 or 5 and a configured bit 8 field.
    if (config.bit9 == 1) {
        if (config.bits12to14 != 4 && config.bits12to14 != 5) {
            return false;
        }
        if (config.bit8AndBits5to7 == 0xFF) {
            return false;
        }
    }
    return true;
}

// Works on a copy of the control value and returns it, so the register sees one write with all
// fields changed together. Bits outside the listed fields keep their old value.
uint32_t ApplyConfig(uint32_t control, const SmifBlockConfig& config) {
    struct Field {
        uint32_t shift;
        uint32_t width;
        uint8_t value;
    };
    const Field fields[] = {
        {4, 1, config.bit4},
        {12, 3, config.bits12to14},
        {9, 1, config.bit9},
        {10, 2, config.bits10to11},
        {16, 3, config.bits16to18},
        {20, 2, config.bits20to21},
        {22, 2, config.bits22to23},
        {0, 1, config.initialMode},
        {24, 1, config.bit24},
#if ZU_SMIF_CONFIG_HAS_BIT25
        {25, 1, config.bit25},
#endif
    };
    for (const Field& f : fields) {
        const uint32_t mask = FieldMask(f.shift, f.width);
        // Masking the shifted value keeps an oversized setting from spilling into the neighbouring
        // field.
        control = (control & ~mask) | ((uint32_t{f.value} << f.shift) & mask);
    }
    // 0xFF leaves bit 8 clear and bits 5..7 as they are.
    if (config.bit8AndBits5to7 == 0xFF) {
        return control & ~FieldMask(8, 1);
    }
    control &= ~FieldMask(5, 3);
    // A value of 3 gives 3 << 5 = 0x60, plus 0x100 for bit 8.
    return control | FieldMask(8, 1) | ((uint32_t{config.bit8AndBits5to7} << 5) & FieldMask(5, 3));
}

// Each read-back makes the command write reach the block before the next step; nothing here polls
// for the invalidation to finish.
void InvalidateCaches(uint32_t base) {
    RegSetBits(SmifReg(base, CACHE_A_COMMAND), SMIF_CACHE_INVALIDATE);
    (void)RegRead(SmifReg(base, CACHE_A_COMMAND));
    RegSetBits(SmifReg(base, CACHE_B_COMMAND), SMIF_CACHE_INVALIDATE);
    (void)RegRead(SmifReg(base, CACHE_B_COMMAND));
}

void WriteMode(uint32_t base, uint32_t mode) {
    RegSetField(SmifReg(base, SMIF_CONTROL), 0, 1, mode);
    (void)RegRead(SmifReg(base, SMIF_CONTROL));
}

}  // namespace

extern "C" uint32_t Zu_SMIF_Init(uint32_t base, const SmifBlockConfig* config, uint32_t timeoutUs,
                                 SmifContext* context) {
    if (base == 0 || config == nullptr || context == nullptr || !ConfigIsValid(*config)) {
        return SMIF_ERR_BAD_PARAM;
    }
    context->timeoutUs = timeoutUs;
    RegClearBits(SmifReg(base, IRQ_MASK), SMIF_IRQ_TX_REQUEST | SMIF_IRQ_RX_REQUEST);
    const uint32_t control = SmifReg(base, SMIF_CONTROL);
    RegWrite(control, ApplyConfig(RegRead(control), *config));
    return SMIF_OK;
}

extern "C" void Zu_SMIF_DeInit(uint32_t base) {
    // The whole register is overwritten, not merged, so the block is off before its queues,
    // interrupt mask and slots are cleared.
    RegWrite(SmifReg(base, SMIF_CONTROL), SMIF_CONTROL_DISABLED);
    RegWrite(SmifReg(base, TX_QUEUE_CONTROL), 0);
    RegWrite(SmifReg(base, RX_QUEUE_CONTROL), 0);
    RegWrite(SmifReg(base, IRQ_MASK), 0);
    // An address the look-up does not know yields 0 slots, and the loop is skipped.
    const uint32_t slots = ZU_SMIF_GetDeviceNumber(base);
    for (uint32_t slot = 0; slot < slots; ++slot) {
        const uint32_t devControl =
            SmifReg(base, SMIF_SLOT0 + slot * SMIF_SLOT_STRIDE + DEV_CONTROL);
        RegWrite(devControl, 0);
        (void)RegRead(devControl);
    }
}

extern "C" void Zu_SMIF_Enable(uint32_t base, SmifContext* context) {
    context->txBuffer = nullptr;
    context->txRemaining = 0;
    context->rxBuffer = nullptr;
    context->rxRemaining = 0;
    context->transferState = SMIF_TRANSFER_IDLE;
    RegSetBits(SmifReg(base, SMIF_CONTROL), SMIF_CONTROL_ENABLE);
    (void)RegRead(SmifReg(base, SMIF_CONTROL));
}

// Looks at the busy flag once and returns at once if it is set; waiting is left to callers such as
// SetModeWithBusyCheck, which call again.
extern "C" uint32_t Zu_SMIF_SetMode(uint32_t base, uint32_t mode) {
    if ((RegRead(SmifReg(base, SMIF_STATE)) & SMIF_STATE_BUSY) != 0) {
        return SMIF_ERR_BUSY;
    }
    if (ZU_SMIF_INVALIDATE_BEFORE_MODE) {
        InvalidateCaches(base);
        WriteMode(base, mode);
    } else {
        WriteMode(base, mode);
        InvalidateCaches(base);
    }
    return SMIF_OK;
}

extern "C" uint32_t Zu_SMIF_CacheDisable(uint32_t base, uint32_t which) {
    // The value is a bit set, so 3 passes both tests below and disables both caches.
    if (which < 1 || which > 3) {
        return SMIF_ERR_BAD_PARAM;
    }
    if ((which & 1) != 0) {
        RegClearBits(SmifReg(base, CACHE_A_CONTROL), SMIF_CACHE_ENABLE);
    }
    if ((which & 2) != 0) {
        RegClearBits(SmifReg(base, CACHE_B_CONTROL), SMIF_CACHE_ENABLE);
    }
    return SMIF_OK;
}
