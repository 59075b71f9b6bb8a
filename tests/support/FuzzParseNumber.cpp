/*
 * Turns fuzz input into text for ParseNumber and aborts when an accepted decimal or hexadecimal
 * value differs from what the C library reads. Refused texts and binary numbers are not compared.
 */
#include "support/NumberText.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

// Cross-checks accepted decimal and hexadecimal texts against strtoll/strtoull.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    int32_t value = 0;
    // A zero byte inside the input would hide the rest from ParseNumber, so such texts are
    // skipped.
    if (!ParseNumber(text.c_str(), &value) || text.size() != std::strlen(text.c_str())) {
        return 0;
    }
    bool hex = text.size() > 2 && (text[1] == 'x' || text[1] == 'X');
    bool binary = text.size() > 2 && (text[1] == 'b' || text[1] == 'B');
    if (binary) {
        return 0;
    }
    errno = 0;
    if (hex) {
        unsigned long long expected = std::strtoull(text.c_str() + 2, nullptr, 16);
        // Hexadecimal is compared as unsigned, since 0xFFFFFFFF is accepted and stored as -1.
        if (errno != 0 || static_cast<uint32_t>(value) != expected) {
            std::abort();
        }
    } else {
        long long expected = std::strtoll(text.c_str(), nullptr, 10);
        if (errno != 0 || value != expected) {
            std::abort();
        }
    }
    return 0;
}
