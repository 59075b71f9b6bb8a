/*
 * Brings a pair of Tarnel memories up in three calls that must run in order: clocks and pins, then
 * the block, then the memories, whose commands need the enabled block. The last two share
 * smifContext, which Zu_SMIF_Init receives first and the memory commands then use.
 */
#include "flashloaders/nor/TarnelBringUp.h"

#include "flashloaders/common/ClockVariables.h"
#include "flashloaders/common/Registers.h"
#include "flashloaders/nor/TarnelCommands.h"

extern "C" {
SmifContext smifContext = {};
}

namespace {

constexpr uint32_t kClockRootEnable = 1u << 31;
constexpr uint32_t kSlotWritesAllowed = 1u << 0;

// Changes only the quad bit and the two latency bits and keeps the rest as read: 0x80 becomes
// 0x82, then 0x02 with the latency cleared, then 0x42 with code 1 in bits 6 and 7.
uint8_t Configured(uint8_t config) {
    return static_cast<uint8_t>(((config | TARNEL_CONFIG_QUAD) & ~TARNEL_CONFIG_LATENCY_MASK) |
                                TARNEL_LATENCY_CODE << TARNEL_CONFIG_LATENCY_SHIFT);
}

// The quad bit is tested first, so a memory that took neither setting reports noQuad.
int CheckConfig(uint8_t config, int noQuad, int wrongLatency) {
    if ((config & TARNEL_CONFIG_QUAD) == 0) {
        return noQuad;
    }
    // The latency field is the top of the byte, so the shift alone isolates it: 0x42 gives 1.
    if ((config >> TARNEL_CONFIG_LATENCY_SHIFT) != TARNEL_LATENCY_CODE) {
        return wrongLatency;
    }
    return 0;
}

void SetSlot(uint32_t base, uint32_t slot, uint32_t lines) {
    const uint32_t control = SmifReg(base, slot + DEV_CONTROL);
    RegSetField(control, 8, 2, lines);
    RegSetBits(control, kSlotWritesAllowed);
}

}  // namespace

extern "C" void TarnelStartClocksAndPins(const TarnelBlock& block, const ZuSmifPinRecord* pins) {
    SystemInit();
    RegSetBits(block.clockRootRegister, kClockRootEnable);
    SmifPortInit(pins, TARNEL_PIN_COUNT);
}

extern "C" void TarnelStartBlock(const TarnelBlock& block, const SmifBlockConfig* config) {
    Zu_SMIF_DeInit(block.base);
    (void)Zu_SMIF_Init(block.base, config, TARNEL_TRANSFER_TIMEOUT, &smifContext);
    SetSlot(block.base, SMIF_SLOT0, 0);
    SetSlot(block.base, SMIF_SLOT1, 2);
    Zu_SMIF_Enable(block.base, &smifContext);
}

extern "C" int TarnelConfigureMemories(uint32_t base, const TarnelInitCodes& codes) {
    SmifContext* ctx = &smifContext;
    (void)Zu_SMIF_Tarnel_ModeBitReset(base, TARNEL_BOTH, ctx);
    (void)Zu_SMIF_Tarnel_WriteEnable(base, TARNEL_BOTH, ctx);
    (void)Zu_SMIF_Tarnel_SoftwareReset(base, TARNEL_BOTH, ctx);

    // Index 0 is memory 1, matching the order of the arrays in TarnelInitCodes.
    const uint8_t masks[2] = {TARNEL_MEMORY_1, TARNEL_MEMORY_2};
    uint8_t config[2] = {0, 0};
    uint8_t status[2] = {0, 0};
    for (unsigned m = 0; m < 2; ++m) {
        if (Zu_SMIF_Tarnel_ReadConfigurationRegister(base, masks[m], &config[m], ctx) != SMIF_OK) {
            return codes.unreadable[m];
        }
    }
    for (unsigned m = 0; m < 2; ++m) {
        if (Zu_SMIF_Tarnel_ReadStatusRegister1(base, masks[m], &status[m], ctx) != SMIF_OK) {
            return codes.unreadable[m];
        }
    }
    (void)Zu_SMIF_Tarnel_WriteEnable(base, TARNEL_BOTH, ctx);
    // One write enable serves both memories, but each gets its own write because the bits to keep
    // may differ between them.
    for (unsigned m = 0; m < 2; ++m) {
        (void)Zu_SMIF_Tarnel_WriteStatusAndConfigRegister(
            base, masks[m], static_cast<uint8_t>(status[m] & ~TARNEL_STATUS_PROTECTION),
            Configured(config[m]), ctx);
    }
    if (WaitDeviceBecomesReady(base, TARNEL_BOTH, codes.stopOnError, zu_tarnelRegisterWaitUs,
                               ctx) != TARNEL_READY) {
        return codes.waitFailed;
    }
    // From here `config` holds the values read back, no longer those the write was computed from.
    for (unsigned m = 0; m < 2; ++m) {
        // A read that failed checks nothing: its result is not the memory's value.
        if (Zu_SMIF_Tarnel_ReadConfigurationRegister(base, masks[m], &config[m], ctx) != SMIF_OK) {
            return codes.unreadable[m];
        }
        const int failed = CheckConfig(config[m], codes.noQuad[m], codes.wrongLatency[m]);
        if (failed != 0) {
            return failed;
        }
    }
    (void)Zu_SMIF_Tarnel_WriteVDLR(base, TARNEL_BOTH, TARNEL_DATA_LEARNING_PATTERN, ctx);
    return 0;
}
