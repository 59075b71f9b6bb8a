// The clock model's fault names on the command line, and its instant timing for tests.
#include "sim/board/Clocks.h"
#include "support/NumberText.h"

namespace boardsim {

namespace {

// "NAME:PATH" with a path number; false when text is not NAME: followed by one.
bool PathFault(const std::string& text, const std::string& name, std::set<unsigned>& paths) {
    std::string prefix = name + ":";
    if (text.rfind(prefix, 0) != 0) {
        return false;
    }
    int32_t path = -1;
    if (!ParseNumber(text.substr(prefix.size()).c_str(), &path) || path < 0 || path > 15) {
        return false;
    }
    paths.insert(static_cast<unsigned>(path));
    return true;
}

}  // namespace

const char* const ClockFaultNames =
    "crystal-fail  crystal-not-ready  watch-crystal-fail  pll-no-lock[:PATH]\n"
    "                     pll-no-relock:PATH  clock-group-busy  40b00010-not-ready";

ClockTiming InstantClockTiming() {
    return ClockTiming{0, 0, 0, 0, 0, 0};
}

bool ParseClockFault(const std::string& text, ClockFaults& faults) {
    if (text == "crystal-fail") {
        faults.crystalNeverStarts = true;
    } else if (text == "crystal-not-ready") {
        faults.crystalNeverReady = true;
    } else if (text == "watch-crystal-fail") {
        faults.watchCrystalFails = true;
    } else if (text == "pll-no-lock") {
        faults.pllsNeverLock = true;
    } else if (text == "clock-group-busy") {
        faults.groupNeverReady = true;
    } else if (text == "40b00010-not-ready") {
        faults.never40B00010 = true;
    } else {
        return PathFault(text, "pll-no-lock", faults.pllNeverLocksOnPath) ||
               PathFault(text, "pll-no-relock", faults.pllLocksOnceOnPath);
    }
    return true;
}

}  // namespace boardsim
