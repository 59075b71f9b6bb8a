// Broken on purpose: a table of absolute string addresses needs fix-ups at load time.
#include "flashloaders/common/FlashAlgorithm.h"

namespace {
const char* const names[] = {"first", "second"};
}

IMAGE_ENTRY int Init(uint32_t adr, uint32_t, uint32_t) {
    return names[adr & 1][0];
}
