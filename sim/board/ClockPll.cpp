/*
 * Decodes PLL register words into a PllSetting, judges whether that setting can lock, and computes
 * its output frequency. The two decoders bring both PLL kinds into one form, so the later steps
 * differ only by the limits table picked and the fractional mode. Nothing here keeps state or
 * reads registers; the caller passes in the words and the input frequency.
 */
#include "sim/board/ClockPll.h"

namespace boardsim {

namespace {

constexpr uint32_t Enable = 1u << 31;
constexpr uint32_t Bypass = 2;

uint32_t Field(uint32_t value, unsigned low, unsigned bits) {
    return (value >> low) & ((1u << bits) - 1);
}

// Two zeros are special: a zero upper bound leaves the range open at the top, and a zero outHzMin
// skips the output check. The tables below are filled by position, so the field order must not
// change.
struct Limits {
    uint32_t feedbackMin, feedbackMax, referenceMax, outputMin, outputMax;
    uint64_t referenceHzMin, referenceHzMax, vcoMin, vcoMax, outHzMin, outHzMax;
};

constexpr Limits LargeLimits = {16, 200, 16, 2, 16, 4000000, 0, 400000000, 800000000, 0, 0};
constexpr Limits SmallLimits = {22,      112,       18,        2,        16,       3960000,
                                8000000, 200000000, 400000000, 10625000, 200000000};

// Empty when the value fits, both ends included; otherwise text such as "feedback divider 10
// outside 16..200".
std::string Range(const char* what, uint64_t value, uint64_t low, uint64_t high) {
    if (value >= low && (high == 0 || value <= high)) {
        return {};
    }
    std::string text =
        std::string(what) + " " + std::to_string(value) + " outside " + std::to_string(low) + "..";
    return text + (high == 0 ? "" : std::to_string(high));
}

}  // namespace

PllSetting LargePllSetting(uint32_t word0, uint32_t word1) {
    PllSetting s;
    s.large = true;
    s.enabled = (word0 & Enable) != 0;
    s.bypassed = Field(word0, 28, 2) == Bypass;
    s.fractional = (word1 & Enable) != 0;
    s.feedback = Field(word0, 0, 8);
    s.reference = Field(word0, 8, 5);
    s.output = Field(word0, 16, 5);
    s.fraction = Field(word1, 0, 24);
    return s;
}

// Leaves large and fractional false, which selects the small limits and holds the VCO check on.
PllSetting SmallPllSetting(uint32_t word) {
    PllSetting s;
    s.enabled = (word & Enable) != 0;
    s.bypassed = Field(word, 28, 2) == Bypass;
    s.feedback = Field(word, 0, 7);
    s.reference = Field(word, 8, 5);
    s.output = Field(word, 16, 5);
    return s;
}

// Reports the first problem only. The dividers come first and end the check early, because a zero
// reference divider would otherwise reach the divisions below.
std::string PllLockProblem(const PllSetting& s, uint64_t inputHz) {
    const Limits& l = s.large ? LargeLimits : SmallLimits;
    std::string problem = Range("feedback divider", s.feedback, l.feedbackMin, l.feedbackMax);
    if (problem.empty()) {
        problem = Range("reference divider", s.reference, 1, l.referenceMax);
    }
    if (problem.empty()) {
        problem = Range("output divider", s.output, l.outputMin, l.outputMax);
    }
    if (!problem.empty()) {
        return problem;
    }
    uint64_t referenceHz = inputHz / s.reference;
    problem = Range("reference frequency", referenceHz, l.referenceHzMin, l.referenceHzMax);
    // The fractional mode of the large PLL runs below the integer mode's VCO range (98.304 MHz
    // from a 295 MHz VCO is a documented setting), so only the integer mode is held to it.
    bool vcoChecked = !(s.large && s.fractional);
    if (problem.empty() && vcoChecked) {
        // Multiplies before dividing, so the VCO value does not inherit the rounding of
        // referenceHz.
        problem = Range("VCO frequency", inputHz * s.feedback / s.reference, l.vcoMin, l.vcoMax);
    }
    if (problem.empty() && l.outHzMin != 0) {
        problem = Range("output frequency", PllOutputHz(s, inputHz), l.outHzMin, l.outHzMax);
    }
    return problem;
}

uint64_t PllOutputHz(const PllSetting& s, uint64_t inputHz) {
    uint64_t divisor = uint64_t{s.reference} * s.output;
    if (divisor == 0) {
        return 0;
    }
    // Feedback and fraction form one number with 24 fractional bits, dropped only by the final
    // shift. With 16 MHz in, F 24, fraction 0x800000 and R and O both 2, this is 16 x 24.5 / 4 =
    // 98 MHz.
    uint64_t fraction = s.fractional ? s.fraction : 0;
    // Fits 64 bits for inputs below 2^32 Hz: 2^32 x 2^8 x 2^24.
    return inputHz * ((uint64_t{s.feedback} << 24) + fraction) / divisor >> 24;
}

}  // namespace boardsim
