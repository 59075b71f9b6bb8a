// The arguments of a command line after the port: what kind each one is, which values it may
// take, and their values once converted.
#pragma once

#include <climits>
#include <cstddef>
#include <vector>

enum class ArgumentKind {
    Number,       // decimal as the C library's atoi reads it, in one of two ranges
    LowByteOf,    // such a number whose low 8 bits lie in the first range
    Text,         // anything, handed over as typed
    AddressText,  // a device address: exactly 12 characters
    HexDigits,    // exactly `digits` hexadecimal digits and nothing else
    OnOff,        // 1 or on, 0 or off, in any case
};

struct ArgumentRule {
    ArgumentKind kind;
    int lowest = INT_MIN;  // Number, LowByteOf: the accepted range
    int highest = INT_MAX;
    int alsoLowest = 1;  // Number: a second accepted range, empty unless given
    int alsoHighest = 0;
    int digits = 0;  // HexDigits
};

constexpr ArgumentRule Number(int lowest, int highest) {
    return {ArgumentKind::Number, lowest, highest};
}
constexpr ArgumentRule NumberIn(int lowest, int highest, int alsoLowest, int alsoHighest) {
    return {ArgumentKind::Number, lowest, highest, alsoLowest, alsoHighest};
}
constexpr ArgumentRule AnyNumber() {
    return {ArgumentKind::Number};
}
constexpr ArgumentRule LowByteOf(int lowest, int highest) {
    return {ArgumentKind::LowByteOf, lowest, highest};
}
constexpr ArgumentRule Text() {
    return {ArgumentKind::Text};
}
constexpr ArgumentRule AddressText() {
    return {ArgumentKind::AddressText};
}
constexpr ArgumentRule HexDigits(int digits) {
    return {ArgumentKind::HexDigits, INT_MIN, INT_MAX, 1, 0, digits};
}
constexpr ArgumentRule OnOff() {
    return {ArgumentKind::OnOff};
}

// Optional leading white space and sign, then decimal digits up to the first non-digit; text
// without digits is 0. A value beyond the int range becomes INT_MAX or INT_MIN.
int ArgumentToInt(const char* text);

inline bool InRange(int value, int lowest, int highest) {
    return value >= lowest && value <= highest;
}

// The arguments after the port, each converted by its rule: numbers and hexadecimal digits to
// their value, on/off to 1/0; texts keep only their text. Arguments beyond the rules are kept as
// text and count as accepted.
class CCommandArguments {
  public:
    CCommandArguments(const std::vector<ArgumentRule>& rules, char** arguments, int count);

    int Count() const { return static_cast<int>(texts.size()); }
    int Int(int index) const { return values[static_cast<size_t>(index)]; }
    const char* Text(int index) const { return texts[static_cast<size_t>(index)]; }
    bool Accepted(int index) const { return accepted[static_cast<size_t>(index)]; }
    bool AllAccepted() const;

  private:
    std::vector<const char*> texts;
    std::vector<int> values;
    std::vector<bool> accepted;
};
