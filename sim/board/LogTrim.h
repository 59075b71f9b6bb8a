// The logs of the models keep at least their latest 65536 entries: past twice that many the
// older half goes, so a long run does not eat the memory.
#pragma once

#include <cstddef>
#include <vector>

namespace boardsim {

constexpr size_t LogLimit = 1u << 16;

template <typename T>
void TrimLog(std::vector<T>& log) {
    if (log.size() >= 2 * LogLimit) {
        log.erase(log.begin(), log.begin() + static_cast<long>(LogLimit));
    }
}

}  // namespace boardsim
