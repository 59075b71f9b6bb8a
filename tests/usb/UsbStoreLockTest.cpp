// The store lock the two readers take turns with: a chunk waits for it as long as it takes,
// and is never dropped silently.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "transport/USBReaderThreads.h"
#include "transport/USBTransportData.h"

namespace {

using std::chrono::milliseconds;

const uint8_t kChunk[] = {0x04, 0x0E, 0x04, 0x01, 0x03, 0x0C, 0x00};

class UsbStoreLock : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(data.HasValidEvents());
        ASSERT_TRUE(data.StoreLockEvent().Set());    // free, as the connector leaves it
        ASSERT_TRUE(data.StoreLockEvent().Wait(0));  // and now held by the other reader
    }

    std::future<bool> StoreInBackground() {
        return std::async(std::launch::async,
                          [this] { return StoreReceivedChunk(&data, kChunk, sizeof kChunk); });
    }

    CUSBTransportData data;
};

// Longer than the second the lock was once waited for before the bytes were dropped.
TEST_F(UsbStoreLock, ChunkWaitsForALockHeldLongerThanASecond) {
    std::future<bool> store = StoreInBackground();
    EXPECT_EQ(store.wait_for(milliseconds(1300)), std::future_status::timeout);
    EXPECT_FALSE(data.HasUnreadBytes());
    ASSERT_TRUE(data.StoreLockEvent().Set());
    EXPECT_TRUE(store.get());

    uint8_t buffer[16];
    uint32_t count = 0;
    EXPECT_EQ(data.ReadReceivedBytes(buffer, sizeof buffer, &count, false), TransportStatusOk);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + count),
              std::vector<uint8_t>(kChunk, kChunk + sizeof kChunk));
    // The lock is free again for the other reader.
    EXPECT_TRUE(data.StoreLockEvent().Wait(0));
}

TEST_F(UsbStoreLock, ChunkThatCannotBeStoredWhileStoppingIsReportedLost) {
    std::future<bool> store = StoreInBackground();
    ASSERT_TRUE(data.StopThreadsEvent().Set());
    EXPECT_FALSE(store.get());
    uint8_t buffer[16];
    uint32_t count = 0;
    EXPECT_EQ(data.ReadReceivedBytes(buffer, sizeof buffer, &count, false),
              TransportStatusReceiveOverflow);
    EXPECT_EQ(count, 0u);
}

}  // namespace
