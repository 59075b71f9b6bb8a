// How long a serving loop may sleep in ppoll: until the next scheduled event, and never more than
// a second with nothing scheduled (waking now and then costs nothing).
#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <optional>

inline timespec TimeUntil(std::optional<std::chrono::steady_clock::time_point> due,
                          std::chrono::steady_clock::time_point now) {
    auto wait = std::chrono::nanoseconds(std::chrono::seconds(1));
    if (due) {
        wait = std::max(std::chrono::nanoseconds(0), std::min(wait, *due - now));
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
    return timespec{static_cast<time_t>(seconds.count()),
                    static_cast<long>((wait - seconds).count())};
}
