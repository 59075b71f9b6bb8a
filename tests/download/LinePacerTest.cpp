// The UART timing hcisim paces its line with.
#include <gtest/gtest.h>

#include "sim/hci/LinePacer.h"

namespace {

using hcisim::CLinePacer;
using std::chrono::microseconds;
using std::chrono::nanoseconds;

TEST(LinePacer, TenBitTimesPerByteQueuedBehindTheBytesStillOnTheLine) {
    EXPECT_EQ(CLinePacer::WireTime(1, 1000000), microseconds(10));
    EXPECT_EQ(CLinePacer::WireTime(254, 921600), nanoseconds(2756076));
    EXPECT_EQ(CLinePacer::WireTime(1000, 0), nanoseconds(0));  // unpaced

    CLinePacer pacer;
    const CLinePacer::Clock::time_point t0{microseconds(1000)};
    // 100 bytes at 1 Mbaud take 1 ms; 10 more sent before they are through queue behind them.
    EXPECT_EQ(pacer.HostBytesArrive(100, t0, 1000000), t0 + microseconds(1000));
    EXPECT_EQ(pacer.HostBytesArrive(10, t0 + microseconds(500), 1000000), t0 + microseconds(1100));
    // A quiet line starts afresh.
    EXPECT_EQ(pacer.HostBytesArrive(1, t0 + microseconds(5000), 1000000), t0 + microseconds(5010));
    // The other direction has a line of its own.
    EXPECT_EQ(pacer.ControllerBytesArrive(7, t0, 1000000), t0 + microseconds(70));
}

}  // namespace
