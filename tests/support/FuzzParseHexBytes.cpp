#include "support/NumberText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// The first byte picks the capacity so that small destinations are exercised too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    uint32_t capacity = data[0] % 32;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<uint8_t> out(capacity);
    uint32_t count = 0;
    bool ok = ParseHexByteSequence(text.c_str(), out.data(), capacity, &count);
    if (count > capacity || (ok && count == 0)) {
        std::abort();
    }
    return 0;
}
