// Turning command-line words into numbers the way the C library's atoi does.
#pragma once

// Optional leading white space and sign, then decimal digits up to the first non-digit; text
// without digits is 0. A value beyond the int range becomes INT_MAX or INT_MIN.
int ArgumentToInt(const char* text);

inline bool InRange(int value, int lowest, int highest) {
    return value >= lowest && value <= highest;
}
