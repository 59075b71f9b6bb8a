// Pin set-up through the port registers and the routing block.
#include "flashloaders/common/Gpio.h"

#include "flashloaders/common/Registers.h"

namespace {

// Routing word of a pin: four one-byte codes per word, pins 0..3 then 4..7.
uint32_t RoutingWord(uint32_t port, uint32_t pin) {
    // The port number is recovered from its register address: port 0x40310100 is index 2, so pin 5
    // has its routing code in the word at 0x40300024.
    const uint32_t index = (port - ZU_GPIO_PORT_BASE) / ZU_GPIO_PORT_STRIDE;
    return ZU_HSIOM_BASE + index * ZU_HSIOM_STRIDE + (pin / 4) * 4;
}

// Replaces the pin's whole byte, with the code cut to five bits; pin 5 uses bits 8..15 of the
// second word.
void WriteRouting(uint32_t port, uint32_t pin, uint32_t value) {
    RegSetField(RoutingWord(port, pin), (pin % 4) * 8, 8, value & 0x1F);
}

}  // namespace

extern "C" uint32_t Zu_GPIO_Pin_Init(uint32_t port, uint32_t pin, const ZuGpioPinConfig* config) {
    if (port == 0 || config == nullptr || pin >= ZU_GPIO_PINS_PER_PORT) {
        return ZU_GPIO_BAD_PARAM;
    }
    const uint32_t bit = 1u << pin;
    // The level is set before the routing and drive mode, so the pin does not start out driving an
    // old level.
    RegWrite(port + ZuGpioLevelRegister(config->initialLevel), bit);
    WriteRouting(port, pin, config->hsiomSelect);
    RegSetField(port + ZU_GPIO_CFG_IN, pin, 1, config->inputCfg);
    RegSetField(port + ZU_GPIO_CFG_OUT, pin, 1, config->outputCfgLow);
    // The two-bit fields sit in the upper half of the register: pin 3 uses bits 22..23.
    RegSetField(port + ZU_GPIO_CFG_OUT, 16 + pin * 2, 2, config->outputCfgHigh);
    RegSetField(port + ZU_GPIO_CFG, pin * 4, 4, config->driveMode);
    RegSetField(port + ZU_GPIO_INTR_CFG, pin * 2, 2, config->irqEdge);
    // Clear a pending interrupt of the pin left from before.
    (void)RegRead(port + ZU_GPIO_INTR);
    // A plain write of this one bit leaves the pending flags of the other pins alone, since zeros
    // clear nothing.
    RegWrite(port + ZU_GPIO_INTR, bit);
    (void)RegRead(port + ZU_GPIO_INTR);
    // Unmasked last, after the old flag is cleared, so that an earlier edge does not raise an
    // interrupt.
    RegSetField(port + ZU_GPIO_INTR_MASK, pin, 1, config->irqMask);
    return ZU_GPIO_OK;
}

extern "C" void Zu_GPIO_SetHSIOM(uint32_t port, uint32_t pin, uint32_t value) {
    if (port == 0 || pin >= ZU_GPIO_PINS_PER_PORT) {
        return;
    }
    WriteRouting(port, pin, value);
}

extern "C" void SmifPortInitField60(const ZuSmifPinRecord* table, uint32_t count,
                                    uint32_t field60) {
    for (uint32_t i = 0; i < count; ++i) {
        // Zeroed fields mean that the output latch is cleared and the pin's interrupt stays
        // masked.
        ZuGpioPinConfig config{};
        config.driveMode = table[i].drive;
        config.hsiomSelect = table[i].hsiom;
        // A refused record is skipped without telling the caller, and the following records are
        // still applied.
        if (Zu_GPIO_Pin_Init(table[i].port, table[i].pin, &config) == ZU_GPIO_OK &&
            field60 != 0) {
            RegSetField(table[i].port + ZU_GPIO_PORT_60, table[i].pin * 3, 3, field60);
        }
    }
}

extern "C" void SmifPortInit(const ZuSmifPinRecord* table, uint32_t count) {
    SmifPortInitField60(table, count, 0);
}

extern "C" void Zu_GPIO_PowerPins(const ZuPowerPin* table, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        const ZuPowerPin& entry = table[i];
        if (entry.port == 0 || entry.pin >= ZU_GPIO_PINS_PER_PORT) {
            continue;
        }
        // Unlike Zu_GPIO_Pin_Init, this leaves the pin's input, output and interrupt configuration
        // as it was.
        Zu_GPIO_Drive(entry.port, entry.pin, entry.level);
        Zu_GPIO_SetHSIOM(entry.port, entry.pin, entry.hsiom);
        RegSetField(entry.port + ZU_GPIO_CFG, entry.pin * 4u, 4, entry.drive);
    }
}

extern "C" void Zu_GPIO_Drive(uint32_t port, uint32_t pin, uint32_t level) {
    if (port == 0 || pin >= ZU_GPIO_PINS_PER_PORT) {
        return;
    }
    RegWrite(port + ZuGpioLevelRegister(level), 1u << pin);
}
