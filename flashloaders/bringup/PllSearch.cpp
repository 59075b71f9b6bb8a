// Divider search for a PLL output: every reference divider whose reference frequency lies in the
// PLL's range, every output divider whose VCO frequency does, the feedback divider truncated;
// the setting with the smallest error wins (the first one on a tie) and an exact one ends the
// search. The winner is checked against the limits before anyone writes it.
#include "flashloaders/bringup/ClockBringUp.h"
#include "flashloaders/bringup/ClockRegisters.h"

namespace {

struct PllLimits {
    uint32_t referenceMin;
    uint32_t referenceMax;
    uint32_t vcoMin;
    uint32_t vcoMax;
    uint32_t outputMin;
    uint32_t outputMax;
    uint32_t referenceDividerMax;
    uint32_t feedbackMin;
    uint32_t feedbackMax;
    uint32_t outputDividerMin;
    uint32_t outputDividerMax;
};

// The large PLL's output range follows from its VCO range and output dividers.
constexpr PllLimits kLargeLimits = {4000000, 0xFFFFFFFF, 400000000, 800000000, 25000000, 400000000,
                                    16,      16,         200,       2,         16};
constexpr PllLimits kSmallLimits = {3960000, 8000000, 200000000, 400000000, 10625000, 200000000,
                                    18,      22,      112,       2,         16};

bool Within(uint64_t value, uint32_t low, uint32_t high) {
    return value >= low && value <= high;
}

}  // namespace

extern "C" uint32_t Zu_Clock_SearchPll(uint32_t kind, uint32_t inputHz, uint32_t targetHz,
                                       ZuPllSetting* setting) {
    const PllLimits& limits = kind == ZU_LOOP_LARGE ? kLargeLimits : kSmallLimits;
    if (!Within(targetHz, limits.outputMin, limits.outputMax) || inputHz == 0) {
        return ZU_CLK_FAIL_RETUNE_TARGET;
    }
    uint64_t bestError = ~uint64_t{0};
    uint64_t bestFeedback = 0;
    uint32_t bestReference = 0;
    uint32_t bestOutput = 0;
    for (uint32_t r = 1; r <= limits.referenceDividerMax && bestError != 0; ++r) {
        if ((inputHz - 1) / r + 1 > limits.referenceMax) {
            continue;  // reference still too fast: a larger divider may fit
        }
        if (inputHz / r < limits.referenceMin) {
            break;
        }
        for (uint32_t o = limits.outputDividerMin; o <= limits.outputDividerMax; ++o) {
            const uint64_t vco = uint64_t{targetHz} * o;
            if (vco < limits.vcoMin) {
                continue;
            }
            if (vco > limits.vcoMax) {
                break;
            }
            const uint64_t feedback = vco * r / inputHz;
            const uint64_t actual = feedback * inputHz / (uint64_t{o} * r);
            const uint64_t error = actual > targetHz ? actual - targetHz : targetHz - actual;
            if (error < bestError) {
                bestError = error;
                bestFeedback = feedback;
                bestReference = r;
                bestOutput = o;
                if (error == 0) {
                    break;
                }
            }
        }
    }
    if (bestReference == 0) {
        return ZU_CLK_FAIL_RETUNE_TARGET;
    }
    const uint64_t actual = bestFeedback * inputHz / (uint64_t{bestOutput} * bestReference);
    if (!Within(bestFeedback, limits.feedbackMin, limits.feedbackMax) ||
        !Within(bestReference, 1, limits.referenceDividerMax) ||
        !Within(bestOutput, limits.outputDividerMin, limits.outputDividerMax) ||
        !Within(actual, limits.outputMin, limits.outputMax)) {
        return ZU_CLK_FAIL_RETUNE_LIMITS;
    }
    setting->feedback = static_cast<uint32_t>(bestFeedback);
    setting->reference = bestReference;
    setting->output = bestOutput;
    return 0;
}
