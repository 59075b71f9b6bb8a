#include "apps/console/ArgumentValues.h"

#include <climits>
#include <cstdlib>

int ArgumentToInt(const char* text) {
    // strtol saturates where atoi's behaviour is undefined; clamp once more to the int range.
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}
