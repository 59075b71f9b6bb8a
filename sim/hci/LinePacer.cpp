/*
 * Works out when bytes would have crossed the line by remembering, for each direction, when its
 * last byte is through; it never waits itself, so the caller has to hold the bytes until the
 * returned time.
 */
#include "sim/hci/LinePacer.h"

#include <algorithm>

namespace hcisim {

CLinePacer::Clock::duration CLinePacer::WireTime(size_t count, uint32_t baud) {
    if (baud == 0) {
        return Clock::duration::zero();
    }
    constexpr int64_t kBitsPerByte = 10;
    // Multiplying before dividing keeps the precision: one byte at 115200 baud gives 86805 ns.
    const auto nanoseconds = static_cast<int64_t>(count) * kBitsPerByte * 1000000000 / baud;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(nanoseconds));
}

// With the line busy until 10 ms and 1 ms of bytes, a start at 8 ms ends at 11 ms, and a start at
// 12 ms ends at 13 ms.
CLinePacer::Clock::time_point CLinePacer::Occupy(Clock::time_point& lineFree, size_t count,
                                                 Clock::time_point start, uint32_t baud) {
    // Bytes queue behind those still on the line.
    lineFree = std::max(lineFree, start) + WireTime(count, baud);
    return lineFree;
}

CLinePacer::Clock::time_point CLinePacer::HostBytesArrive(size_t count, Clock::time_point sent,
                                                          uint32_t baud) {
    return Occupy(hostLineFree, count, sent, baud);
}

CLinePacer::Clock::time_point CLinePacer::ControllerBytesArrive(size_t count,
                                                                Clock::time_point ready,
                                                                uint32_t baud) {
    return Occupy(controllerLineFree, count, ready, baud);
}

}  // namespace hcisim
