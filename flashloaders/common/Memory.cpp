// memcpy and memset of the image: the compiler emits calls to them for block copies and clears.
#include "flashloaders/common/Freestanding.h"

extern "C" void* memcpy(void* destination, const void* source, size_t size) {
    auto* to = static_cast<uint8_t*>(destination);
    const auto* from = static_cast<const uint8_t*>(source);
    while (size-- != 0) {
        *to++ = *from++;
    }
    return destination;
}

extern "C" void* memset(void* destination, int value, size_t size) {
    auto* to = static_cast<uint8_t*>(destination);
    while (size-- != 0) {
        *to++ = static_cast<uint8_t>(value);
    }
    return destination;
}
