// Values several profiles share: PLL words (with the frequency each gives from the 16 MHz
// crystal) and the root tables of the boards.
#pragma once

#include "flashloaders/bringup/ClockProfile.h"

namespace clockparts {

constexpr uint8_t kDiv1 = 0, kDiv2 = 1, kDiv4 = 2, kDiv8 = 3;

constexpr uint32_t kLargeWord2 = 0x81000029;  // word 2 of a large PLL without fraction

constexpr ZuClockPllWords Large(uint32_t word0) {
    return {word0, 0, kLargeWord2};
}
constexpr ZuClockPllWords Fractional(uint32_t word0, uint32_t word1) {
    return {word0, word1, 0};
}
constexpr ZuClockPllWords Small(uint32_t word0) {
    return {word0, 0, 0};
}

constexpr ZuClockPllWords k320MHz = Large(0x82020250);  // F 80, R 2, O 2
constexpr ZuClockPllWords k350MHz = Large(0x820204AF);  // F 175, R 4, O 2
constexpr ZuClockPllWords k360MHz = Large(0x8202012D);  // F 45, R 1, O 2
constexpr ZuClockPllWords k400MHz = Large(0x82020132);  // F 50, R 1, O 2
constexpr ZuClockPllWords k250MHz = Large(0x8202047D);  // F 125, R 4, O 2
constexpr ZuClockPllWords k266MHz = Large(0x82020485);  // F 133, R 4, O 2
constexpr ZuClockPllWords k220MHz = Large(0x82020237);  // F 55, R 2, O 2
// 196.608 MHz (F 73 + 0xBA5E35 / 2^24, R 2, O 3), 98.304 MHz (R 4), and the same 196.608 MHz
// from F 98 + 0x4DD2F1 / 2^24, R 2, O 4.
constexpr ZuClockPllWords k196MHz = Fractional(0x82030249, 0x90BA5E35);
constexpr ZuClockPllWords k98MHz = Fractional(0x82030449, 0x90BA5E35);
constexpr ZuClockPllWords k196MHzB = Fractional(0x82040262, 0x904DD2F1);
constexpr ZuClockPllWords kSmall160MHz = Small(0x80020228);  // F 40, R 2, O 2
constexpr ZuClockPllWords kSmall80MHz = Small(0x80040228);   // F 40, R 2, O 4
constexpr ZuClockPllWords kSmall80MHzB = Small(0x8003021E);  // F 30, R 2, O 3
constexpr ZuClockPllWords kSmall200MHz = Small(0x80020232);  // F 50, R 2, O 2

}  // namespace clockparts
