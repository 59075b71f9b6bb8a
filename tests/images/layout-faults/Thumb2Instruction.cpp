// Broken on purpose: a 32-bit Thumb-2 instruction (sdiv) the smallest core does not have.
#include "flashloaders/common/FlashAlgorithm.h"

namespace {
uint32_t calls = 0;  // every image has variables
}

IMAGE_ENTRY int Init(uint32_t adr, uint32_t clk, uint32_t) {
    register uint32_t r0 asm("r0") = adr;
    register uint32_t r1 asm("r1") = clk;
    asm volatile(".inst.w 0xfb90f0f1" : "+r"(r0) : "r"(r1));
    return static_cast<int>(r0 + ++calls);
}
