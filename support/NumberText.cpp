/*
 * Turns text into bytes and 32-bit numbers, reporting failure through the bool result alone. A
 * byte list is read in one pass that gathers hex digits into a token and stores it at each blank
 * and again at the end of the text. A single number is tried as decimal first and by its 0x or 0b
 * prefix only when that fails. No state is kept between calls.
 */
#include "support/NumberText.h"

#include <cctype>
#include <cstring>

namespace {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    int upper = std::toupper(static_cast<unsigned char>(c));
    if (upper >= 'A' && upper <= 'F') {
        return upper - 'A' + 10;
    }
    return -1;
}

// The capacity check comes before the write, so a full buffer is not touched and *count stays at
// the bytes already stored.
bool StoreToken(uint32_t value, uint8_t* destination, uint32_t capacity, uint32_t* count) {
    if (*count >= capacity) {
        return false;
    }
    destination[*count] = static_cast<uint8_t>(value);
    ++*count;
    return true;
}

bool ParseDecimal(const char* text, int32_t* value) {
    const char* p = text;
    bool negative = *p == '-';
    if (negative) {
        ++p;
    }
    if (*p == '\0') {
        return false;
    }
    // Accumulate the magnitude in 64 bits and stop as soon as it leaves the int32 range.
    const int64_t limit = negative ? 2147483648LL : 2147483647LL;
    // A minus sign allows one more: -2147483648 passes, 2147483648 does not. The magnitude is at
    // most 2147483648 before each step, so ten times that plus a digit fits easily in 64 bits.
    int64_t magnitude = 0;
    for (; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') {
            return false;
        }
        magnitude = magnitude * 10 + (*p - '0');
        if (magnitude > limit) {
            return false;
        }
    }
    *value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}

bool HasPrefix(const char* text, char lower) {
    // Three characters mean that something follows the prefix, so a bare "0x" is refused and the
    // parsers can start at text + 2.
    return std::strlen(text) >= 3 && text[0] == '0' &&
           std::tolower(static_cast<unsigned char>(text[1])) == lower;
}

bool ParseHex(const char* text, int32_t* value) {
    uint64_t result = 0;
    for (const char* p = text + 2; *p != '\0'; ++p) {
        int digit = HexDigitValue(*p);
        if (digit < 0) {
            return false;
        }
        result = result * 16 + static_cast<uint64_t>(digit);
        // The value is checked, not the digit count, so leading zeros are allowed. 0xFFFFFFFF
        // passes and comes out as -1.
        if (result > UINT32_MAX) {
            return false;
        }
    }
    *value = static_cast<int32_t>(static_cast<uint32_t>(result));
    return true;
}

bool ParseBinary(const char* text, int32_t* value) {
    uint32_t result = 0;
    for (const char* p = text + 2; *p != '\0'; ++p) {
        if (*p != '0' && *p != '1') {
            return false;
        }
        result = result * 2 + static_cast<uint32_t>(*p - '0');
    }
    *value = static_cast<int32_t>(result);
    return true;
}

}  // namespace

bool ParseHexByteSequence(const char* text, uint8_t* destination, uint32_t capacity,
                          uint32_t* count) {
    *count = 0;
    if (text == nullptr) {
        return false;
    }
    uint32_t value = 0;
    uint32_t digits = 0;
    bool pending = false;
    for (const char* p = text; *p != '\0'; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (std::isspace(c)) {
            if (pending && !StoreToken(value, destination, capacity, count)) {
                return false;
            }
            value = 0;
            digits = 0;
            pending = false;
            continue;
        }
        int digit = HexDigitValue(*p);
        if (digit >= 0) {
            // value is at most 255 here, so this step gives at most 255 * 16 + 15 = 4095 and
            // cannot wrap before the range check below.
            value = value * 16 + static_cast<uint32_t>(digit);
            ++digits;
        } else if (std::toupper(c) == 'X' && digits <= 1 && value == 0) {
            // "0x", "0X" and a bare "x" introduce the digits; "1X" does not.
        } else {
            return false;
        }
        if (value > 255) {
            return false;
        }
        pending = true;
    }
    // A last token with no blank after it is stored here; after trailing blanks pending is false
    // and nothing is added.
    if (pending && !StoreToken(value, destination, capacity, count)) {
        return false;
    }
    return *count != 0;
}

bool ParseNumber(const char* text, int32_t* value) {
    if (text == nullptr || *text == '\0') {
        return false;
    }
    int32_t result = 0;
    bool ok = ParseDecimal(text, &result);
    if (!ok && HasPrefix(text, 'x')) {
        ok = ParseHex(text, &result);
    } else if (!ok && HasPrefix(text, 'b')) {
        ok = ParseBinary(text, &result);
    }
    if (ok) {
        *value = result;
    }
    return ok;
}
