/*
 * Compares two C strings without regard to case through _stricmp.
 */
#include "platform/TextCompare.h"

#include <string.h>

namespace platform {

bool EqualIgnoringCase(const char* a, const char* b) {
    return _stricmp(a, b) == 0;
}

}  // namespace platform
