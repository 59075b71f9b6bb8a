// Broken on purpose: a function that is global without being an entry point.
#include "flashloaders/common/FlashAlgorithm.h"

namespace {
uint32_t calls = 0;
}

extern "C" __attribute__((visibility("default"), noinline)) int Exported(uint32_t value) {
    return static_cast<int>(value + 1);
}

IMAGE_ENTRY int Init(uint32_t adr, uint32_t, uint32_t) {
    ++calls;
    return Exported(adr + calls);
}
