#include "support/NumberText.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    int32_t value = 0;
    ParseNumber(text.c_str(), &value);
    return 0;
}
