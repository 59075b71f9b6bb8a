/*
 * Converts each command-line word by the rule at the same position and records whether it was
 * accepted. Convert picks the conversion from the rule's kind, and the constructor keeps text,
 * value and verdict in three vectors that share one index. A refused word does not stop the loop,
 * so a caller's own check can still let a line pass in spite of it.
 */
#include "apps/console/CommandArguments.h"

#include <strings.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// A refused word can carry the value 0, which is also a valid result such as off, so accepted has
// to be looked at before value is trusted.
struct Converted {
    int value;
    bool accepted;
};

Converted ConvertNumber(const ArgumentRule& rule, const char* text) {
    const int value = ArgumentToInt(text);
    // The second range is 1 to 0 unless given, which no value satisfies. With 0 to 0 and 2402 to
    // 2480, both 0 and 2402 pass and 1200 does not.
    return {value, InRange(value, rule.lowest, rule.highest) ||
                       InRange(value, rule.alsoLowest, rule.alsoHighest)};
}

// Only plain digits of the exact width: "0x84", "8", "-1" or "+84" would otherwise be read as
// some other number, and an OTP word written wrongly cannot be written again.
Converted ConvertHexDigits(const ArgumentRule& rule, const char* text) {
    const size_t length = std::strlen(text);
    if (length != static_cast<size_t>(rule.digits)) {
        return {0, false};
    }
    unsigned long value = 0;
    for (size_t i = 0; i < length; ++i) {
        // isxdigit is undefined for negative values, which a plain char above 0x7F can have.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isxdigit(c) == 0) {
            return {0, false};
        }
        // For "84" this gives 8, then 8 * 16 + 4 = 132.
        value = value * 16 + static_cast<unsigned long>(
                                 std::isdigit(c) != 0 ? c - '0' : std::tolower(c) - 'a' + 10);
    }
    return {static_cast<int>(value), true};
}

Converted ConvertOnOff(const char* text) {
    if (std::strcmp(text, "1") == 0 || strcasecmp(text, "on") == 0) {
        return {1, true};
    }
    if (std::strcmp(text, "0") == 0 || strcasecmp(text, "off") == 0) {
        return {0, true};
    }
    return {0, false};
}

Converted Convert(const ArgumentRule& rule, const char* text) {
    switch (rule.kind) {
        case ArgumentKind::Number:
            return ConvertNumber(rule, text);
        case ArgumentKind::LowByteOf: {
            const int value = ArgumentToInt(text);
            // Only the low byte is tested, but the whole number is kept: 259 is 0x103, so a range
            // of 0 to 5 accepts it for its 3, and the user of the value must cut it down.
            return {value, InRange(value & 0xFF, rule.lowest, rule.highest)};
        }
        case ArgumentKind::Text:
            return {0, true};
        case ArgumentKind::AddressText:
            // The characters are read as hexadecimal pairs by the command itself.
            return {0, std::strlen(text) == 12};
        case ArgumentKind::HexDigits:
            return ConvertHexDigits(rule, text);
        case ArgumentKind::OnOff:
            return ConvertOnOff(text);
    }
    return {0, false};
}

}  // namespace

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

CCommandArguments::CCommandArguments(const std::vector<ArgumentRule>& rules, char** arguments,
                                     int count) {
    for (int i = 0; i < count; ++i) {
        const char* text = arguments[i];
        const size_t index = static_cast<size_t>(i);
        const Converted converted =
            index < rules.size() ? Convert(rules[index], text) : Converted{0, true};
        // Only the pointer is stored, so the argument strings must outlive this object.
        texts.push_back(text);
        values.push_back(converted.value);
        accepted.push_back(converted.accepted);
    }
}

bool CCommandArguments::AllAccepted() const {
    for (bool ok : accepted) {
        if (!ok) {
            return false;
        }
    }
    return true;
}
