// The two PLL kinds as the hardware describes them: their register fields, the ranges inside
// which they lock, and their output frequency. A setting outside the ranges never locks.
#pragma once

#include <cstdint>
#include <string>

namespace boardsim {

struct PllSetting {
    bool large = false;
    bool enabled = false;
    bool bypassed = false;    // bypass select 2: the output is the input
    bool fractional = false;  // large PLL word 1 bit 31
    uint32_t feedback = 0;    // F
    uint32_t reference = 0;   // R
    uint32_t output = 0;      // O
    uint32_t fraction = 0;    // 24 bits, counts only when fractional
};

// Large PLL: word 0 bits 7:0 F, 12:8 R, 20:16 O, 29:28 bypass select, 31 enable; word 1 bits
// 23:0 fraction, 31 fraction enable.
PllSetting LargePllSetting(uint32_t word0, uint32_t word1);
// Small PLL: bits 6:0 F, 12:8 R, 20:16 O, 29:28 bypass select, 31 enable.
PllSetting SmallPllSetting(uint32_t word);

// Why the setting cannot lock from inputHz, or empty when it can:
//   large: F 16..200, R 1..16, O 2..16, reference (input / R) at least 4 MHz and, in integer
//          mode, VCO (reference x F) 400..800 MHz;
//   small: F 22..112, R 1..18, O 2..16, reference 3.96..8 MHz, VCO 200..400 MHz, output
//          10.625..200 MHz.
std::string PllLockProblem(const PllSetting& setting, uint64_t inputHz);

// input x (F + fraction / 2^24) / (R x O), rounded down; 0 for a zero divider.
uint64_t PllOutputHz(const PllSetting& setting, uint64_t inputHz);

}  // namespace boardsim
