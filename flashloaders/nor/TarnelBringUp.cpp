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

uint8_t Configured(uint8_t config) {
    return static_cast<uint8_t>(((config | TARNEL_CONFIG_QUAD) & ~TARNEL_CONFIG_LATENCY_MASK) |
                                TARNEL_LATENCY_CODE << TARNEL_CONFIG_LATENCY_SHIFT);
}

int CheckConfig(uint8_t config, int noQuad, int wrongLatency) {
    if ((config & TARNEL_CONFIG_QUAD) == 0) {
        return noQuad;
    }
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

extern "C" int TarnelConfigureMemories(uint32_t base, bool check) {
    SmifContext* ctx = &smifContext;
    (void)Zu_SMIF_Tarnel_WriteEnable(base, TARNEL_BOTH, ctx);
    (void)Zu_SMIF_Tarnel_SoftwareReset(base, TARNEL_BOTH, ctx);

    uint8_t config1 = 0;
    uint8_t config2 = 0;
    uint8_t status1 = 0;
    uint8_t status2 = 0;
    (void)Zu_SMIF_Tarnel_ReadConfigurationRegister(base, TARNEL_MEMORY_1, &config1, ctx);
    (void)Zu_SMIF_Tarnel_ReadConfigurationRegister(base, TARNEL_MEMORY_2, &config2, ctx);
    (void)Zu_SMIF_Tarnel_ReadStatusRegister1(base, TARNEL_MEMORY_1, &status1, ctx);
    (void)Zu_SMIF_Tarnel_ReadStatusRegister1(base, TARNEL_MEMORY_2, &status2, ctx);
    config1 = Configured(config1);
    config2 = Configured(config2);
    status1 = static_cast<uint8_t>(status1 & ~TARNEL_STATUS_PROTECTION);
    status2 = static_cast<uint8_t>(status2 & ~TARNEL_STATUS_PROTECTION);

    (void)Zu_SMIF_Tarnel_WriteEnable(base, TARNEL_BOTH, ctx);
    (void)Zu_SMIF_Tarnel_WriteStatusAndConfigRegister(base, TARNEL_MEMORY_1, status1, config1, ctx);
    (void)Zu_SMIF_Tarnel_WriteStatusAndConfigRegister(base, TARNEL_MEMORY_2, status2, config2, ctx);
    // Without checks only a memory that never finishes counts (it would ignore everything after).
    if (WaitDeviceBecomesReady(base, TARNEL_BOTH, check, ctx) != TARNEL_READY) {
        return TARNEL_INIT_WAIT_FAILED;
    }

    (void)Zu_SMIF_Tarnel_ReadConfigurationRegister(base, TARNEL_MEMORY_1, &config1, ctx);
    (void)Zu_SMIF_Tarnel_ReadConfigurationRegister(base, TARNEL_MEMORY_2, &config2, ctx);
    if (check) {
        int failed = CheckConfig(config1, TARNEL_INIT_MEMORY1_NO_QUAD, TARNEL_INIT_MEMORY1_LATENCY);
        if (failed == 0) {
            failed = CheckConfig(config2, TARNEL_INIT_MEMORY2_NO_QUAD, TARNEL_INIT_MEMORY2_LATENCY);
        }
        if (failed != 0) {
            return failed;
        }
    }
    (void)Zu_SMIF_Tarnel_WriteVDLR(base, TARNEL_BOTH, TARNEL_DATA_LEARNING_PATTERN, ctx);
    return 0;
}
