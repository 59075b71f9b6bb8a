// Turns a millisecond time-out into the remaining time of each poll() in a retry loop.
#pragma once

#include "platform/Event.h"

#include <chrono>
#include <climits>
#include <cstdint>

namespace platform::posix {

class CDeadline {
  public:
    explicit CDeadline(uint32_t timeoutMs)
        : infinite(timeoutMs == kInfiniteWait),
          end(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs)) {}

    // The time-out argument for poll(): -1 for no limit, otherwise the remaining milliseconds,
    // rounded up so that a wait never ends before the deadline.
    int RemainingPollMs() const {
        if (infinite) {
            return -1;
        }
        auto left = end - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) {
            return 0;
        }
        auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
    }

    bool Expired() const { return !infinite && std::chrono::steady_clock::now() >= end; }

  private:
    bool infinite;
    std::chrono::steady_clock::time_point end;
};

}  // namespace platform::posix
