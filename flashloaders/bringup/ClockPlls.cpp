// The PLL paths: each put on the crystal and its PLL written field by field from the profile's
// words, then every lock awaited.
#include "flashloaders/bringup/ClockRegisters.h"
#include "flashloaders/bringup/ClockSteps.h"
#include "flashloaders/common/Registers.h"

namespace {

// Brings up the PLLs in two passes over paths 1 to pllPaths. The first puts each path on the
// crystal, asks which kind of PLL the variant has there and copies the profile words, enable bit
// last. The second polls the lock bits in path order. All PLLs are started before the first wait,
// so their lock times overlap.
constexpr uint32_t kLocked = 1u << 0;

// Copies one field of `value` into the register.
void CopyField(uint32_t address, uint32_t value, uint32_t shift, uint32_t width) {
    // The shifted value still holds the bits above the field; cutting them to the width is left to
    // RegSetField.
    RegSetField(address, shift, width, value >> shift);
}

void ConfigureLargePll(uint32_t word0, const ZuClockPllWords& words) {
    const uint32_t word1 = word0 + 4;
    const uint32_t word2 = word0 + 8;
    if ((words.word1 & ZU_BIT31) != 0) {
        // The fraction counts in units of 1/2^24 of a feedback step, so F 25 with 0x800000 runs as
        // 25.5.
        CopyField(word1, words.word1, 0, 24);  // fraction
        CopyField(word1, words.word1, 28, 3);
        RegSetBits(word1, ZU_BIT31);
        RegClearBits(word2, ZU_BIT31);
    } else {
        RegClearBits(word1, ZU_BIT31);
        CopyField(word2, words.word2, 0, 10);
        CopyField(word2, words.word2, 16, 3);
        CopyField(word2, words.word2, 24, 1);
        CopyField(word2, words.word2, 28, 1);
        CopyField(word2, words.word2, 31, 1);
    }
    // Word 0 comes after words 1 and 2 because its bit 31 starts the PLL. That bit is set even if
    // the profile word lacks it.
    CopyField(word0, words.word0, 8, 5);   // R
    CopyField(word0, words.word0, 0, 8);   // F
    CopyField(word0, words.word0, 16, 5);  // O
    CopyField(word0, words.word0, 25, 2);
    CopyField(word0, words.word0, 28, 2);  // bypass select
    RegSetBits(word0, ZU_BIT31);
}

void ConfigureSmallPll(uint32_t word, const ZuClockPllWords& words) {
    // F is one bit narrower than in a large PLL, so 127 is its highest value.
    CopyField(word, words.word0, 0, 7);   // F
    CopyField(word, words.word0, 8, 5);   // R
    CopyField(word, words.word0, 16, 5);  // O
    CopyField(word, words.word0, 25, 2);
    CopyField(word, words.word0, 27, 1);
    CopyField(word, words.word0, 28, 2);  // bypass select
    RegSetBits(word, ZU_BIT31);
}

}  // namespace

void ZuClockConfigurePlls(const ZuClockProfile* profile) {
    if ((profile->steps & ZU_CLK_STEP_RETUNE_SELECT_FIRST) != 0) {
        RegSetField(ZuPathSelect(profile->retunePath), 0, 3, ZU_CLK_SOURCE_XTAL);
    }
    for (uint32_t path = 1; path <= profile->pllPaths; ++path) {
        RegSetField(ZuPathSelect(path), 0, 3, ZU_CLK_SOURCE_XTAL);
        const ZuPathLoop loop = ZuClockPathLoop(profile->variant, path);
        // plls[0] belongs to path 1, hence pllPaths may be at most ZU_CLK_MAX_PLL_PATHS.
        const ZuClockPllWords& words = profile->plls[path - 1];
        if (loop.kind == ZU_LOOP_LARGE) {
            ConfigureLargePll(ZuClockPllWord0(loop), words);
        } else if (loop.kind == ZU_LOOP_SMALL) {
            ConfigureSmallPll(ZuClockPllWord0(loop), words);
        }
    }
}

uint32_t ZuClockWaitForPlls(const ZuClockProfile* profile) {
    for (uint32_t path = 1; path <= profile->pllPaths; ++path) {
        const ZuPathLoop loop = ZuClockPathLoop(profile->variant, path);
        if (loop.kind != ZU_LOOP_NONE &&
            !Zu_Clock_WaitFor(ZuClockPllStatus(loop), kLocked, kLocked)) {
            // The code names the first path that failed: 713 means path 3.
            return ZU_CLK_FAIL_PLL_LOCK + path;
        }
    }
    return 0;
}
