// Path-source frequency look-up.
#include "flashloaders/common/ClockPaths.h"

#include "flashloaders/common/Registers.h"

extern "C" {
// Works out which source feeds a clock path and whether it runs, then takes its frequency from a
// table in RAM. The table starts as zeros, so Zu_SysClk_InitPathSourceTable has to run before a
// look-up that depends on it. Sources named in ZU_CLOCK_SOURCES_WITHOUT_TABLE_FLAG are read
// without testing the flag.
uint32_t internalBaseFreqInfo[ZU_SRC_COUNT] = {};
uint8_t intFreqInitialized = 0;
}

namespace {

constexpr uint32_t kBoardSourceHz[ZU_SRC_COUNT] = {8000000, 8000000, 16000000, 32768, 32768, 32768};

constexpr uint32_t kAlternateSource = 4;
constexpr uint32_t kNoSource = ZU_SRC_COUNT;

bool BitSet(uint32_t address, uint32_t bit) {
    return (RegRead(address) >> bit & 1u) != 0;
}

// Table entry of the path's source when it runs, else kNoSource.
uint32_t RunningSource(uint32_t path) {
    uint32_t selector = RegRead(ZU_CLK_PATH_SELECT + path * 4) & 7u;
    if (selector == kAlternateSource) {
        // The added 0x100 keeps alternate sources apart from direct ones: alternate 0x10 becomes
        // 0x110, while direct source 2 stays 2.
        selector = 0x100 + (RegRead(ZU_CLK_ALT_SELECT + path * 4) & 0x1Fu);
    }
    switch (selector) {
        case 0:
            return BitSet(ZU_CLK_MAIN_OSC, 31) ? ZU_SRC_MAIN_OSC : kNoSource;
        case 1:
            return ZU_SRC_EXT_CLK;
        case 2:
            return BitSet(ZU_CLK_XTAL_STATUS, 1) || BitSet(ZU_CLK_XTAL_STATUS, 0) ? ZU_SRC_XTAL
                                                                                  : kNoSource;
        case 0x110:
            return BitSet(ZU_CLK_LPOSC0, 31) ? ZU_SRC_LPOSC0 : kNoSource;
        case 0x111:
            return BitSet(ZU_CLK_LPOSC1, 31) ? ZU_SRC_LPOSC1 : kNoSource;
        case 0x114:
            return BitSet(ZU_CLK_WCO_STATUS, 2) ? ZU_SRC_WCO : kNoSource;
        default:
            return kNoSource;
    }
}

}  // namespace

extern "C" void Zu_SysClk_InitPathSourceTable(void) {
    for (uint32_t i = 0; i < ZU_SRC_COUNT; ++i) {
        internalBaseFreqInfo[i] = kBoardSourceHz[i];
    }
    // Set last, because look-ups test this flag before they use the entries.
    intFreqInitialized = 1;
}

extern "C" uint32_t Zu_SysClk_GetPathSourceFrequency(uint32_t path, uint32_t* freqOut) {
    if (freqOut == nullptr) {
        return ZU_CLK_UNAVAILABLE;
    }
    *freqOut = 0;
    // The result is already 0 here, so each later failure leaves 0 behind.
    if (path > ZU_CLOCK_HIGHEST_PATH) {
        return ZU_CLK_UNAVAILABLE;
    }
    const uint32_t source = RunningSource(path);
    if (source == kNoSource) {
        return ZU_CLK_UNAVAILABLE;
    }
    // The mask has one bit per table entry: ZU_SRC_WCO is 5, so bit 0x20 would lift the flag test
    // for it.
    const bool needsTable = ((ZU_CLOCK_SOURCES_WITHOUT_TABLE_FLAG >> source) & 1u) == 0;
    if (needsTable && intFreqInitialized == 0) {
        return ZU_CLK_UNAVAILABLE;
    }
    *freqOut = internalBaseFreqInfo[source];
    return ZU_CLK_OK;
}
