/*
 * Tests two null-terminated strings for equality, ignoring case through strcasecmp.
 */
#include "platform/TextCompare.h"

#include <strings.h>

namespace platform {

bool EqualIgnoringCase(const char* a, const char* b) {
    return strcasecmp(a, b) == 0;
}

}  // namespace platform
