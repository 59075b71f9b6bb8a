// Broken on purpose: a table of function pointers needs fix-ups at load time.
#include "flashloaders/common/FlashAlgorithm.h"

namespace {
int One() {
    return 1;
}
int Two() {
    return 2;
}
int (*const steps[])() = {One, Two};
}  // namespace

IMAGE_ENTRY int Init(uint32_t adr, uint32_t, uint32_t) {
    return steps[adr & 1]();
}
