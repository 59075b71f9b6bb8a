// Broken on purpose: a literal pool word holding an absolute address of the image, which no
// section-based guard sees; only linking at two bases shows it.
#include "flashloaders/common/FlashAlgorithm.h"

namespace {
uint32_t calls = 0;  // every image has variables
}

extern "C" int Helper() {
    return 7;
}

IMAGE_ENTRY int Init(uint32_t, uint32_t, uint32_t) {
    uint32_t address;
    asm volatile(
        "ldr %0, 1f\n\t"
        "b 2f\n\t"
        ".align 2\n"
        "1: .word Helper\n"
        "2:"
        : "=l"(address));
    return static_cast<int>(address + ++calls);
}
