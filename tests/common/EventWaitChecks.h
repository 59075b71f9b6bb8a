// What every platform layer's events must do when waited for together: one body of checks that
// the POSIX and the Windows test suites both run against their own layer.
#pragma once

#include <gtest/gtest.h>

#include <array>

#include "platform/Event.h"

inline void ExpectWaitForAnyAndAll() {
    using platform::CEvent;
    CEvent a(CEvent::AutoReset);
    CEvent b(CEvent::ManualReset);
    CEvent c(CEvent::AutoReset);
    std::array<CEvent*, 3> events{&a, &b, &c};

    EXPECT_EQ(platform::kWaitTimedOut, platform::WaitForAnyEvent(events, 10));
    c.Set();
    b.Set();
    EXPECT_EQ(1, platform::WaitForAnyEvent(events, 0));  // lowest index first
    b.Reset();
    EXPECT_EQ(2, platform::WaitForAnyEvent(events, 0));
    EXPECT_EQ(platform::kWaitTimedOut, platform::WaitForAnyEvent(events, 0));

    a.Set();
    b.Set();
    EXPECT_FALSE(platform::WaitForAllEvents(events, 20));
    c.Set();
    EXPECT_TRUE(platform::WaitForAllEvents(events, 0));
    EXPECT_FALSE(a.Wait(0));  // auto-reset events consumed together
    EXPECT_FALSE(c.Wait(0));
    EXPECT_TRUE(b.Wait(0));

    EXPECT_EQ(platform::kWaitFailed, platform::WaitForAnyEvent({}, 0));
}
