// Reading numbers and byte lists written as text.
#pragma once

#include <cstdint>

// Reads blank-separated hexadecimal bytes ("01 02 FF", "0x10 0X20"). True when at least one
// byte was read and all of them fitted into capacity; *count holds the bytes stored.
bool ParseHexByteSequence(const char* text, uint8_t* destination, uint32_t capacity,
                          uint32_t* count);

// Reads a 32-bit number: decimal with an optional leading "-", hexadecimal after "0x"/"0X" or
// base-2 after "0b"/"0B". Writes *value only when the whole text is such a number.
// A decimal outside the signed 32-bit range, or a hexadecimal value wider than 32 bits, is not
// a number; base-2 digits are shifted in and keep the low 32 bits.
bool ParseNumber(const char* text, int32_t* value);
