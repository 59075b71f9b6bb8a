// The delay line of a SMIF block (block register 0x008) for a VelaRAM at a high clock: a band
// chosen by the SMIF clock frequency and four fields from the image's delay-line record.
#pragma once

#include "flashloaders/common/Freestanding.h"

constexpr uint32_t ZU_SMIF_DELAY_LINE = 0x008;
// No band covers the frequency: the register is left alone.
constexpr uint32_t ZU_SMIF_NO_BAND = 0xFFFFFFFF;

// `smifDllConfig`: the SMIF clock in Hz, then four field bytes (4 to 7 of the record).
struct ZuSmifDllConfig {
    uint32_t frequencyHz;
    uint8_t field4;  // bits 5:4
    uint8_t field5;  // bits 11:8
    uint8_t field6;  // bits 21:20
    uint8_t field7;  // bit 31
};

extern "C" {
// 160..180 MHz -> 0, up to 266 MHz -> 1, up to 333 MHz -> 2, up to 400 MHz -> 3, else
// ZU_SMIF_NO_BAND.
uint32_t Zu_SMIF_DelayLineBand(uint32_t frequencyHz);
// Writes the delay-line register of the block for the record's frequency; returns the band, or
// ZU_SMIF_NO_BAND without writing.
uint32_t Zu_SMIF_SetDelayLine(uint32_t blockBase, const ZuSmifDllConfig* config);
}
