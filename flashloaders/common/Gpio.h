// Pin set-up: GPIO port registers and the pin routing block (HSIOM).
#pragma once

#include "flashloaders/common/Freestanding.h"

constexpr uint32_t ZU_GPIO_PORT_BASE = 0x40310000;
constexpr uint32_t ZU_GPIO_PORT_STRIDE = 0x80;
constexpr uint32_t ZU_HSIOM_BASE = 0x40300000;
constexpr uint32_t ZU_HSIOM_STRIDE = 0x10;
constexpr uint32_t ZU_GPIO_PINS_PER_PORT = 8;

// Port registers, offsets from the port base.
constexpr uint32_t ZU_GPIO_OUT_CLR = 0x04;
constexpr uint32_t ZU_GPIO_OUT_SET = 0x08;
constexpr uint32_t ZU_GPIO_INTR = 0x14;  // pending interrupts, write 1 to clear
constexpr uint32_t ZU_GPIO_INTR_MASK = 0x18;
constexpr uint32_t ZU_GPIO_INTR_CFG = 0x40;  // 2-bit edge per pin
constexpr uint32_t ZU_GPIO_CFG = 0x44;       // 4-bit drive mode per pin
constexpr uint32_t ZU_GPIO_CFG_IN = 0x48;
constexpr uint32_t ZU_GPIO_CFG_OUT = 0x4C;
constexpr uint32_t ZU_GPIO_PORT_60 = 0x60;  // 3-bit field per pin (bits pin x 3)

constexpr uint32_t ZU_GPIO_OK = 0;
constexpr uint32_t ZU_GPIO_BAD_PARAM = 0x5A0001;

constexpr uint32_t ZuGpioPort(uint32_t port) {
    return ZU_GPIO_PORT_BASE + port * ZU_GPIO_PORT_STRIDE;
}

// The register that drives a pin to `level`: set-output for non-zero, clear-output for 0.
constexpr uint32_t ZuGpioLevelRegister(uint32_t level) {
    return level != 0 ? ZU_GPIO_OUT_SET : ZU_GPIO_OUT_CLR;
}

// Pin configuration record of Zu_GPIO_Pin_Init.
struct ZuGpioPinConfig {
    uint32_t initialLevel;   // non-zero: output set, zero: output cleared
    uint32_t driveMode;      // 4 bits
    uint32_t hsiomSelect;    // 5-bit routing code
    uint32_t irqEdge;        // 2 bits
    uint32_t irqMask;        // 1 bit
    uint32_t inputCfg;       // 1 bit
    uint32_t outputCfgLow;   // 1 bit
    uint32_t outputCfgHigh;  // 2 bits
};

// One pin of a pin table, 12 bytes: applied with only driveMode and hsiomSelect set.
struct ZuSmifPinRecord {
    uint32_t port;  // port register base
    uint8_t pin;
    uint8_t hsiom;
    uint8_t reserved[2];
    uint32_t drive;
};
static_assert(sizeof(ZuSmifPinRecord) == 12);

// One pin of a power-sequence table, 8 bytes: driven to its level, routed, given its drive mode.
struct ZuPowerPin {
    uint32_t port;  // port register base
    uint8_t pin;
    uint8_t hsiom;
    uint8_t drive;
    uint8_t level;  // 0: clear-output register, else set-output register
};
static_assert(sizeof(ZuPowerPin) == 8);

extern "C" {
// Sets up one pin field by field (read-modify-write of the pin's bits only). Returns
// ZU_GPIO_BAD_PARAM without writing anything for a null port or record or a pin above 7.
uint32_t Zu_GPIO_Pin_Init(uint32_t port, uint32_t pin, const ZuGpioPinConfig* config);
// Writes only the pin's routing byte.
void Zu_GPIO_SetHSIOM(uint32_t port, uint32_t pin, uint32_t value);
// Applies `count` pin records in table order.
void SmifPortInit(const ZuSmifPinRecord* table, uint32_t count);
// The same, and each pin's 3-bit field of port register +0x60 set to `field60` after it
// (0: left alone).
void SmifPortInitField60(const ZuSmifPinRecord* table, uint32_t count, uint32_t field60);
// Power-sequence pins in table order: level, routing, drive mode (entries with port 0 or a pin
// above 7 skipped).
void Zu_GPIO_PowerPins(const ZuPowerPin* table, uint32_t count);
// Drives one pin's output low (level 0) or high through the clear- or set-output register.
void Zu_GPIO_Drive(uint32_t port, uint32_t pin, uint32_t level);
}
