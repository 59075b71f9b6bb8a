// The timing of a UART line between host and controller: each byte takes ten bit times (start,
// eight data bits, stop) at the line's baud rate, and each direction carries one byte at a time.
// A rate of 0 means an unpaced line where bytes take no time.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace hcisim {

class CLinePacer {
  public:
    using Clock = std::chrono::steady_clock;

    static Clock::duration WireTime(size_t count, uint32_t baud);

    // Host bytes that reach the line at `sent` have all arrived at the returned time.
    Clock::time_point HostBytesArrive(size_t count, Clock::time_point sent, uint32_t baud);
    // Controller bytes ready to go at `ready` are all on the host's side at the returned time.
    Clock::time_point ControllerBytesArrive(size_t count, Clock::time_point ready, uint32_t baud);

  private:
    static Clock::time_point Occupy(Clock::time_point& lineFree, size_t count,
                                    Clock::time_point start, uint32_t baud);

    Clock::time_point hostLineFree{};
    Clock::time_point controllerLineFree{};
};

}  // namespace hcisim
