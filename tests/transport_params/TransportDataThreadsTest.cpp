// One producer thread and one consumer thread on each ring, as a connector and its worker
// threads use them. Run under ThreadSanitizer these also check the memory ordering.
#include "transport/TransportData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

// Byte i of the stream; not periodic in any ring size used here, so a byte read from the
// wrong slot shows.
uint8_t StreamByte(uint64_t i) {
    return static_cast<uint8_t>(i ^ (i >> 8) ^ (i >> 16));
}

// Small deterministic generator for chunk sizes, one per thread.
struct Lcg {
    uint32_t state;
    uint32_t Next(uint32_t limit) {
        state = state * 1664525u + 1013904223u;
        return 1 + (state >> 8) % limit;
    }
};

// Adapts the two rings to one shape: Put on the producer side, Get on the consumer side, and
// the amount the producer must wait for.
struct ReceiveRing {
    static constexpr TransportStatus kOverflow = TransportStatusReceiveOverflow;
    static constexpr bool kCanPeek = true;
    CTransportData& data;
    uint32_t Capacity() const { return data.GetRxBufferSize() - 1; }
    uint32_t Pending() const { return data.GetNumUnreadBytes(); }
    TransportStatus Put(const uint8_t* bytes, uint32_t n) {
        return data.StoreReceivedBytes(bytes, n);
    }
    TransportStatus Get(uint8_t* buffer, uint32_t capacity, uint32_t* n, bool peek) {
        return data.ReadReceivedBytes(buffer, capacity, n, peek);
    }
};

struct TransmitQueue {
    static constexpr TransportStatus kOverflow = TransportStatusTransmitOverflow;
    static constexpr bool kCanPeek = false;
    CTransportData& data;
    uint32_t Capacity() const { return data.GetMaxTxQueueSize(); }
    uint32_t Pending() const { return data.GetNumQueuedBytes(); }
    TransportStatus Put(const uint8_t* bytes, uint32_t n) {
        return data.StoreBytesForTransmission(bytes, n);
    }
    TransportStatus Get(uint8_t* buffer, uint32_t capacity, uint32_t* n, bool) {
        return data.TakeBytesForTransmission(buffer, capacity, n);
    }
};

struct Outcome {
    uint64_t produced = 0;
    uint64_t consumed = 0;
    uint64_t misplaced = 0;  // consumed bytes that differ from the stream
    TransportStatus producerStatus = TransportStatusOk;
    TransportStatus consumerStatus = TransportStatusOk;
};

enum class Producer {
    WaitsForRoom,  // never overruns the ring: every store must succeed
    Blind,         // stores without looking until a store fails
};

// The producer sends stream bytes in chunks of up to maxChunk; the consumer takes them in
// random portions, peeking first where the ring allows, and checks each byte. With a waiting
// producer both stop after `total` bytes. With a blind one the consumer stops taking after
// `total` bytes, so the ring is sure to overflow, and then waits to see the failure.
template <typename Ring>
Outcome RunProducerAndConsumer(Ring ring, uint64_t total, uint32_t maxChunk, Producer mode) {
    Outcome outcome;
    const bool blind = mode == Producer::Blind;

    std::thread producer([&] {
        Lcg lcg{1};
        std::vector<uint8_t> chunk(maxChunk);
        uint64_t position = 0;
        while (blind || position < total) {
            uint32_t n = lcg.Next(maxChunk);
            if (!blind && n > total - position) {
                n = static_cast<uint32_t>(total - position);
            }
            for (uint32_t i = 0; i < n; ++i) {
                chunk[i] = StreamByte(position + i);
            }
            while (!blind && ring.Capacity() - ring.Pending() < n) {
                std::this_thread::yield();
            }
            TransportStatus status = ring.Put(chunk.data(), n);
            if (status != TransportStatusOk) {
                outcome.producerStatus = status;
                break;
            }
            position += n;
        }
        outcome.produced = position;
    });

    std::thread consumer([&] {
        Lcg lcg{2};
        std::vector<uint8_t> buffer(2 * maxChunk);
        std::vector<uint8_t> peeked(2 * maxChunk);
        uint64_t position = 0;
        for (;;) {
            if (position >= total) {
                if (!blind) {
                    break;
                }
                // Stop taking; the blind producer fills the ring and fails.
                TransportStatus status = ring.data.GetStatus();
                if (status != TransportStatusOk) {
                    outcome.consumerStatus = status;
                    break;
                }
                std::this_thread::yield();
                continue;
            }
            uint32_t capacity = lcg.Next(2 * maxChunk);
            uint32_t peekedCount = 0;
            TransportStatus status = TransportStatusOk;
            if (Ring::kCanPeek) {
                status = ring.Get(peeked.data(), capacity, &peekedCount, true);
            }
            uint32_t n = 0;
            if (status == TransportStatusOk) {
                status = ring.Get(buffer.data(), capacity, &n, false);
            }
            if (status != TransportStatusOk) {
                outcome.consumerStatus = status;
                break;
            }
            // The real read sees at least what the peek saw, and the same bytes first.
            if (n < peekedCount) {
                ++outcome.misplaced;
            }
            for (uint32_t i = 0; i < n; ++i) {
                if (buffer[i] != StreamByte(position + i) ||
                    (i < peekedCount && peeked[i] != buffer[i])) {
                    ++outcome.misplaced;
                }
            }
            position += n;
            if (n == 0) {
                std::this_thread::yield();
            }
        }
        outcome.consumed = position;
    });

    producer.join();
    consumer.join();
    return outcome;
}

// Ring sizes that are not powers of two, so the wrap point moves through the stream.
constexpr uint32_t kRingSize = 1021;
constexpr uint64_t kStreamLength = 3'000'000;  // about 3000 trips round each ring

TEST(TransportDataThreads, ReceiveRingDeliversEveryByteInOrder) {
    CTransportData data(kRingSize, 64);
    Outcome outcome =
        RunProducerAndConsumer(ReceiveRing{data}, kStreamLength, 400, Producer::WaitsForRoom);
    EXPECT_EQ(outcome.producerStatus, TransportStatusOk);
    EXPECT_EQ(outcome.consumerStatus, TransportStatusOk);
    EXPECT_EQ(outcome.consumed, kStreamLength);
    EXPECT_EQ(outcome.misplaced, 0u);
    EXPECT_EQ(data.GetNumUnreadBytes(), 0u);
}

TEST(TransportDataThreads, TransmitQueueDeliversEveryByteInOrder) {
    CTransportData data(64, kRingSize);
    Outcome outcome =
        RunProducerAndConsumer(TransmitQueue{data}, kStreamLength, 400, Producer::WaitsForRoom);
    EXPECT_EQ(outcome.producerStatus, TransportStatusOk);
    EXPECT_EQ(outcome.consumerStatus, TransportStatusOk);
    EXPECT_EQ(outcome.consumed, kStreamLength);
    EXPECT_EQ(outcome.misplaced, 0u);
    EXPECT_EQ(data.GetNumQueuedBytes(), 0u);
}

// A producer that never waits overruns the ring. Everything handed out before that is the
// stream in order, and afterwards both sides see the overflow.
template <typename Ring>
void ExpectCleanOverflow(CTransportData& data) {
    Outcome outcome = RunProducerAndConsumer(Ring{data}, kStreamLength / 10, 600, Producer::Blind);
    EXPECT_EQ(outcome.producerStatus, Ring::kOverflow);
    EXPECT_EQ(outcome.consumerStatus, Ring::kOverflow);
    EXPECT_LE(outcome.consumed, outcome.produced);
    EXPECT_EQ(outcome.misplaced, 0u);
    EXPECT_EQ(data.GetStatus(), Ring::kOverflow);
    uint8_t byte = 0;
    uint32_t n = 99;
    EXPECT_EQ(data.ReadReceivedBytes(&byte, 1, &n, false), Ring::kOverflow);
    EXPECT_EQ(n, 0u);
    n = 99;
    EXPECT_EQ(data.TakeBytesForTransmission(&byte, 1, &n), Ring::kOverflow);
    EXPECT_EQ(n, 0u);
}

TEST(TransportDataThreads, ReceiveOverflowUnderLoadKeepsWhatWasHandedOut) {
    CTransportData data(kRingSize, 64);
    ExpectCleanOverflow<ReceiveRing>(data);
}

TEST(TransportDataThreads, TransmitOverflowUnderLoadKeepsWhatWasHandedOut) {
    CTransportData data(64, kRingSize);
    ExpectCleanOverflow<TransmitQueue>(data);
}

}  // namespace
