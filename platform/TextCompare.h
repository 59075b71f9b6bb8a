// Comparing command words and keywords without regard to letter case, as the C runtime does.
#pragma once

namespace platform {

// True when both texts are equal apart from the case of ASCII letters.
bool EqualIgnoringCase(const char* a, const char* b);

}  // namespace platform
