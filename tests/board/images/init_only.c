/* An image with only Init that hands over at a breakpoint, as the RAM set-up images do, with its
   result in R0 (here: the address argument), and stays in a breakpoint loop after that. */
#include <stdint.h>

__attribute__((visibility("default"), naked)) uint32_t Init(uint32_t adr, uint32_t clk,
                                                            uint32_t fnc) {
    __asm__ volatile(
        "1: bkpt #0\n"
        "b 1b\n");
}
