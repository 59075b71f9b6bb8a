/*
 * Checks CTransportData from a single thread: its receive ring through Store and Read, its
 * transmit queue through Queue and Take. The helpers turn the pointer-and-count calls into
 * vectors, and Read and Take also check the returned status. One status covers both directions:
 * after an overflow on either side, later stores and reads on both sides return it. A test that
 * needs a working object after an overflow builds a new one.
 */
#include "transport/TransportData.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace {

// The values wrap after 255, as the elements are bytes: Sequence(3, 254) gives 254, 255, 0.
std::vector<uint8_t> Sequence(uint32_t count, uint8_t start = 0) {
    std::vector<uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), start);
    return bytes;
}

std::vector<uint8_t> Read(CTransportData& data, uint32_t capacity, bool peek = false,
                          TransportStatus expected = TransportStatusOk) {
    std::vector<uint8_t> buffer(capacity);
    // If the call left count alone, the resize below would yield 12345 bytes and the comparison
    // would fail. An empty result for a failed call thus shows that count was set to 0.
    uint32_t count = 12345;
    EXPECT_EQ(data.ReadReceivedBytes(buffer.data(), capacity, &count, peek), expected);
    buffer.resize(count);
    return buffer;
}

std::vector<uint8_t> Take(CTransportData& data, uint32_t capacity,
                          TransportStatus expected = TransportStatusOk) {
    std::vector<uint8_t> buffer(capacity);
    uint32_t count = 12345;
    EXPECT_EQ(data.TakeBytesForTransmission(buffer.data(), capacity, &count), expected);
    buffer.resize(count);
    return buffer;
}

// An empty vector becomes a count of 0 with a pointer that may be null; the offset 0 rounds of the
// small ring test expect Ok for that.
TransportStatus Store(CTransportData& data, const std::vector<uint8_t>& bytes) {
    return data.StoreReceivedBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

TransportStatus Queue(CTransportData& data, const std::vector<uint8_t>& bytes) {
    return data.StoreBytesForTransmission(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

const std::string kOverflowPrefix =
    "CTransportData::StoreBytesForTransmission TransportStatusTransmitOverflow: "
    "m_nNumBytesWritten + nNumBytes - m_nNumBytesSentToUART=";

TEST(TransportData, StartsEmptyAndOk) {
    CTransportData data(kUSBRxBufferSize, kUSBMaxTxQueueSize);
    EXPECT_EQ(data.GetStatus(), TransportStatusOk);
    EXPECT_EQ(data.GetRxBufferSize(), 131072u);
    EXPECT_EQ(data.GetMaxTxQueueSize(), 65536u);
    EXPECT_STREQ(data.GetLastErrorText(), "");
    EXPECT_TRUE(Read(data, 16).empty());
    EXPECT_TRUE(Take(data, 16).empty());
}

// The receive ring keeps one slot free: 65535 unread bytes is full.
TEST(TransportDataReceive, HoldsOneByteLessThanItsSize) {
    struct Case {
        uint32_t unread;
        TransportStatus expected;
    };
    // The expected status is that of one extra byte: 65534 + 1 = 65535 still fits, 65535 + 1 does
    // not.
    for (Case c : {Case{65534, TransportStatusOk}, Case{65535, TransportStatusReceiveOverflow}}) {
        CTransportData data(kUARTRxBufferSize, kUARTMaxTxQueueSize);
        // Consume some first so the ring is filled across its end.
        ASSERT_EQ(Store(data, Sequence(1000)), TransportStatusOk);
        ASSERT_EQ(Read(data, 1000).size(), 1000u);
        std::vector<uint8_t> bytes = Sequence(c.unread, 7);
        ASSERT_EQ(Store(data, bytes), TransportStatusOk);
        EXPECT_EQ(data.GetNumUnreadBytes(), c.unread);
        EXPECT_EQ(Store(data, {0xAB}), c.expected) << c.unread;
        if (c.expected == TransportStatusOk) {
            bytes.push_back(0xAB);
            EXPECT_EQ(Read(data, 70000), bytes);
        }
    }
}

TEST(TransportDataReceive, OverflowIsStickyAndHidesEarlierBytes) {
    CTransportData data(16, 16);
    ASSERT_EQ(Store(data, Sequence(10)), TransportStatusOk);
    // A ring of 16 holds 15 bytes, so 10 + 6 is one too many.
    EXPECT_EQ(Store(data, Sequence(6)), TransportStatusReceiveOverflow);
    EXPECT_EQ(data.GetStatus(), TransportStatusReceiveOverflow);
    EXPECT_TRUE(Read(data, 16, false, TransportStatusReceiveOverflow).empty());
    EXPECT_EQ(Store(data, {1}), TransportStatusReceiveOverflow);
    // The transmit side stops as well, and the first overflow stays the reported one.
    EXPECT_EQ(Queue(data, {1}), TransportStatusReceiveOverflow);
    EXPECT_STREQ(data.GetLastErrorText(), "");
    EXPECT_TRUE(Take(data, 16, TransportStatusReceiveOverflow).empty());
}

// A count so large that the unsigned sum in the size check would wrap must still be refused.
TEST(TransportData, HugeCountsOverflowInsteadOfWrappingTheCheck) {
    CTransportData data(16, 16);
    ASSERT_EQ(Store(data, {1}), TransportStatusOk);
    uint8_t byte = 0;
    // In 32 bits 1 + 0xFFFFFFFF is 0, which would look like plenty of room. Just one byte lies
    // behind the pointer, so the refusal has to come before any copying.
    EXPECT_EQ(data.StoreReceivedBytes(&byte, 0xFFFFFFFFu), TransportStatusReceiveOverflow);

    CTransportData tx(16, 16);
    ASSERT_EQ(Queue(tx, {1}), TransportStatusOk);
    EXPECT_EQ(tx.StoreBytesForTransmission(&byte, 0xFFFFFFFFu), TransportStatusTransmitOverflow);
    // The text shows the count as a signed number, -1, and a sum of 0, although the store is
    // refused.
    EXPECT_EQ(tx.GetLastErrorText(), kOverflowPrefix + "1+-1-0=0 > m_nMaxTxQueueSize");
}

TEST(TransportDataReceive, PeekLeavesBytesUntilARealRead) {
    CTransportData data(16, 16);
    ASSERT_EQ(Store(data, {1, 2, 3, 4}), TransportStatusOk);
    EXPECT_EQ(Read(data, 3, true), (std::vector<uint8_t>{1, 2, 3}));
    // Starts again at 1, because the peek before it did not move the read position.
    EXPECT_EQ(Read(data, 8, true), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(Read(data, 8), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_TRUE(Read(data, 8).empty());
    EXPECT_FALSE(data.HasUnreadBytes());
}

// Stores and reads of every length and capacity across the end of a small ring.
TEST(TransportData, BothRingsKeepOrderAcrossTheirEnd) {
    const uint32_t size = 7;
    for (uint32_t offset = 0; offset < size; ++offset) {
        for (uint32_t length = 1; length < size; ++length) {
            CTransportData data(size, size);
            // Storing and reading back these bytes moves both rings on, so the real data starts at
            // a different slot for each offset. With offset 5 and length 6 it ends 11 slots on and
            // must wrap at 7. Values from 200 up cannot be mistaken for the data, which stays
            // between 10 and 65.
            std::vector<uint8_t> skip = Sequence(offset, 200);
            ASSERT_EQ(Store(data, skip), TransportStatusOk);
            ASSERT_EQ(Read(data, size), skip);
            ASSERT_EQ(Queue(data, skip), TransportStatusOk);
            ASSERT_EQ(Take(data, size), skip);

            std::vector<uint8_t> bytes = Sequence(length, static_cast<uint8_t>(10 * length));
            ASSERT_EQ(Store(data, bytes), TransportStatusOk);
            ASSERT_EQ(Queue(data, bytes), TransportStatusOk);
            // Splits each read in two, so the second starts at a moved position: length 5 gives 3
            // and then 2. For lengths 1 and 2 the second finds nothing.
            uint32_t part = length / 2 + 1;
            std::vector<uint8_t> received = Read(data, part);
            std::vector<uint8_t> rest = Read(data, size);
            received.insert(received.end(), rest.begin(), rest.end());
            std::vector<uint8_t> taken = Take(data, part);
            rest = Take(data, size);
            taken.insert(taken.end(), rest.begin(), rest.end());
            EXPECT_EQ(received, bytes) << "offset " << offset << " length " << length;
            EXPECT_EQ(taken, bytes) << "offset " << offset << " length " << length;
        }
    }
}

TEST(TransportDataTransmit, HoldsExactlyItsSize) {
    CTransportData data(kUARTRxBufferSize, kUARTMaxTxQueueSize);
    // Unlike the receive ring, the queue keeps no slot free.
    ASSERT_EQ(Queue(data, Sequence(65536)), TransportStatusOk);
    EXPECT_EQ(data.GetNumQueuedBytes(), 65536u);
    EXPECT_EQ(Queue(data, {1}), TransportStatusTransmitOverflow);
    EXPECT_EQ(data.GetLastErrorText(), kOverflowPrefix + "65536+1-0=65537 > m_nMaxTxQueueSize");
}

TEST(TransportDataTransmit, OverflowTextShowsTheCounters) {
    CTransportData data(kUARTRxBufferSize, kUARTMaxTxQueueSize);
    ASSERT_EQ(Queue(data, Sequence(40000)), TransportStatusOk);
    ASSERT_EQ(Take(data, 30000).size(), 30000u);
    ASSERT_EQ(Queue(data, Sequence(55536)), TransportStatusOk);  // exactly full again
    EXPECT_EQ(Queue(data, Sequence(2)), TransportStatusTransmitOverflow);
    // The counters are running totals, not positions: 40000 + 55536 = 95536 written and 30000 sent
    // leave 65536 queued. The refused 2 bytes are not part of the written total.
    EXPECT_EQ(data.GetLastErrorText(), kOverflowPrefix + "95536+2-30000=65538 > m_nMaxTxQueueSize");
}

TEST(TransportDataTransmit, OverflowStopsTheReceiveSide) {
    CTransportData data(16, 8);
    ASSERT_EQ(Store(data, {1, 2, 3}), TransportStatusOk);
    ASSERT_EQ(Queue(data, Sequence(5)), TransportStatusOk);
    EXPECT_EQ(Queue(data, Sequence(4)), TransportStatusTransmitOverflow);
    EXPECT_TRUE(Read(data, 16, false, TransportStatusTransmitOverflow).empty());
    EXPECT_TRUE(Read(data, 16, true, TransportStatusTransmitOverflow).empty());
    // The receive ring has room for this byte, and the queue for one more (5 + 1 = 6), so these
    // refusals come from the status alone.
    EXPECT_EQ(Store(data, {4}), TransportStatusTransmitOverflow);
    EXPECT_TRUE(Take(data, 16, TransportStatusTransmitOverflow).empty());
    EXPECT_EQ(Queue(data, {1}), TransportStatusTransmitOverflow);
}

}  // namespace
