#include "transport/TransportData.h"

#include <cassert>
#include <cstdio>
#include <cstring>

namespace {

// Copies count bytes into a ring at position, in two pieces when they run past its end.
void CopyIntoRing(uint8_t* ring, uint32_t size, uint32_t position, const uint8_t* bytes,
                  uint32_t count) {
    if (count == 0) {
        return;
    }
    uint32_t index = position % size;
    uint32_t first = count < size - index ? count : size - index;
    std::memcpy(ring + index, bytes, first);
    std::memcpy(ring, bytes + first, count - first);
}

void CopyOutOfRing(const uint8_t* ring, uint32_t size, uint32_t position, uint8_t* buffer,
                   uint32_t count) {
    if (count == 0) {
        return;
    }
    uint32_t index = position % size;
    uint32_t first = count < size - index ? count : size - index;
    std::memcpy(buffer, ring + index, first);
    std::memcpy(buffer + first, ring, count - first);
}

}  // namespace

CTransportData::CTransportData(uint32_t rxBufferSize, uint32_t maxTxQueueSize)
    : m_pRxBuffer(new uint8_t[rxBufferSize]),
      m_pTxQueue(new uint8_t[maxTxQueueSize]),
      m_nRxBufferSize(rxBufferSize),
      m_nMaxTxQueueSize(maxTxQueueSize) {
    assert(rxBufferSize != 0 && maxTxQueueSize != 0);
}

CTransportData::~CTransportData() = default;

TransportStatus CTransportData::SwitchToOverflow(TransportStatus overflow) {
    TransportStatus expected = TransportStatusOk;
    if (m_nStatus.compare_exchange_strong(expected, overflow, std::memory_order_acq_rel)) {
        return overflow;
    }
    return expected;  // an earlier overflow stays in force
}

TransportStatus CTransportData::StoreReceivedBytes(const uint8_t* bytes, uint32_t count) {
    TransportStatus current = GetStatus();
    if (current != TransportStatusOk) {
        return current;
    }
    // Acquire: when two readers take turns, the other one may have stored last, and the
    // consumer must see its bytes along with ours.
    uint32_t received = m_nNumBytesReceived.load(std::memory_order_acquire);
    uint32_t read = m_nNumBytesRead.load(std::memory_order_acquire);
    // unread + count >= size, written so that a huge count cannot wrap around the check.
    uint32_t unread = received - read;
    if (unread >= m_nRxBufferSize || count >= m_nRxBufferSize - unread) {
        return SwitchToOverflow(TransportStatusReceiveOverflow);
    }
    CopyIntoRing(m_pRxBuffer.get(), m_nRxBufferSize, received, bytes, count);
    m_nNumBytesReceived.store(received + count, std::memory_order_release);
    return TransportStatusOk;
}

TransportStatus CTransportData::ReadReceivedBytes(uint8_t* buffer, uint32_t capacity,
                                                  uint32_t* count, bool peek) {
    *count = 0;
    TransportStatus current = GetStatus();
    if (current != TransportStatusOk) {
        return current;
    }
    uint32_t received = m_nNumBytesReceived.load(std::memory_order_acquire);
    uint32_t read = m_nNumBytesRead.load(std::memory_order_relaxed);
    uint32_t unread = received - read;
    if (unread == 0) {
        return TransportStatusOk;
    }
    if (unread > m_nRxBufferSize) {
        return SwitchToOverflow(TransportStatusReceiveOverflow);
    }
    uint32_t n = unread < capacity ? unread : capacity;
    CopyOutOfRing(m_pRxBuffer.get(), m_nRxBufferSize, read, buffer, n);
    if (!peek) {
        m_nNumBytesRead.store(read + n, std::memory_order_release);
    }
    *count = n;
    return TransportStatusOk;
}

TransportStatus CTransportData::StoreBytesForTransmission(const uint8_t* bytes, uint32_t count) {
    TransportStatus current = GetStatus();
    if (current != TransportStatusOk) {
        return current;
    }
    uint32_t written = m_nNumBytesWritten.load(std::memory_order_relaxed);
    uint32_t sent = m_nNumBytesSentToUART.load(std::memory_order_acquire);
    // queued + count > size, written so that a huge count cannot wrap around the check.
    uint32_t queued = written - sent;
    if (count > m_nMaxTxQueueSize - queued) {
        current = SwitchToOverflow(TransportStatusTransmitOverflow);
        if (current == TransportStatusTransmitOverflow) {
            // The message shows the counters as signed numbers, as it always has.
            std::snprintf(m_szLastErrorText, sizeof m_szLastErrorText,
                          "CTransportData::StoreBytesForTransmission "
                          "TransportStatusTransmitOverflow: m_nNumBytesWritten + nNumBytes - "
                          "m_nNumBytesSentToUART=%d+%d-%d=%d > m_nMaxTxQueueSize",
                          static_cast<int32_t>(written), static_cast<int32_t>(count),
                          static_cast<int32_t>(sent), static_cast<int32_t>(written + count - sent));
        }
        return current;
    }
    CopyIntoRing(m_pTxQueue.get(), m_nMaxTxQueueSize, written, bytes, count);
    m_nNumBytesWritten.store(written + count, std::memory_order_release);
    return TransportStatusOk;
}

TransportStatus CTransportData::TakeBytesForTransmission(uint8_t* buffer, uint32_t capacity,
                                                         uint32_t* count) {
    *count = 0;
    TransportStatus current = GetStatus();
    if (current != TransportStatusOk) {
        return current;
    }
    uint32_t written = m_nNumBytesWritten.load(std::memory_order_acquire);
    uint32_t sent = m_nNumBytesSentToUART.load(std::memory_order_relaxed);
    uint32_t queued = written - sent;
    if (queued != 0) {
        uint32_t n = queued < capacity ? queued : capacity;
        CopyOutOfRing(m_pTxQueue.get(), m_nMaxTxQueueSize, sent, buffer, n);
        m_nNumBytesSentToUART.store(sent + n, std::memory_order_release);
        *count = n;
    }
    // Ok even if an overflow arrived meanwhile: the bytes taken are in the buffer and must not
    // be dropped by a caller that only writes on Ok.
    return TransportStatusOk;
}

// The consumer's counter is loaded first: it never passes the producer's, so the difference
// cannot come out negative whichever thread asks.
uint32_t CTransportData::GetNumUnreadBytes() const {
    uint32_t read = m_nNumBytesRead.load(std::memory_order_acquire);
    return m_nNumBytesReceived.load(std::memory_order_acquire) - read;
}

uint32_t CTransportData::GetNumQueuedBytes() const {
    uint32_t sent = m_nNumBytesSentToUART.load(std::memory_order_acquire);
    return m_nNumBytesWritten.load(std::memory_order_acquire) - sent;
}
