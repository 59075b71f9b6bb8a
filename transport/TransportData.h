// The buffers a connector shares with its worker threads: a receive ring filled by the reader
// threads and emptied by Receive, and a transmit queue filled by Transmit and emptied by the
// writer thread.
//
// Each ring has one producer thread and one consumer thread and no lock. Positions count bytes
// from the start of the connection (32 bits); byte p lives at index p modulo the ring size. Each
// counter has a single writing thread, which copies the bytes first and then publishes the new
// position; the other side reads that position once per operation.
#pragma once

#include "transport/SerialConnector.h"

#include <atomic>
#include <cstdint>
#include <memory>

class CCommunicationParameters;

enum TransportStatus : uint32_t {
    TransportStatusOk = 1,
    TransportStatusReceiveOverflow = 2,
    TransportStatusTransmitOverflow = 3,
};

// Ring sizes of the two connector kinds.
inline constexpr uint32_t kUARTRxBufferSize = 65536;
inline constexpr uint32_t kUARTMaxTxQueueSize = 65536;
inline constexpr uint32_t kUSBRxBufferSize = 131072;
inline constexpr uint32_t kUSBMaxTxQueueSize = 65536;

class CTransportData {
  public:
    static constexpr uint32_t kLastErrorTextSize = 256;

    // Both sizes must be non-zero. All memory is taken here; nothing is allocated later.
    CTransportData(uint32_t rxBufferSize, uint32_t maxTxQueueSize);
    CTransportData(const CTransportData&) = delete;
    CTransportData& operator=(const CTransportData&) = delete;
    virtual ~CTransportData();

    // Receive ring. Store: reader threads only (one at a time, taking turns under a lock when
    // there are several). Read: the connector's Receive only.
    // The ring holds at most rxBufferSize - 1 unread bytes; a store that does not fit stores
    // nothing and switches the status to TransportStatusReceiveOverflow.
    TransportStatus StoreReceivedBytes(const uint8_t* bytes, uint32_t count);
    // Received bytes that could not be stored at all: switches the status to
    // TransportStatusReceiveOverflow, as a store that does not fit does, so that the loss is
    // reported instead of going unnoticed.
    TransportStatus ReportLostReceivedBytes() {
        return SwitchToOverflow(TransportStatusReceiveOverflow);
    }
    // peek leaves the bytes unread. Once the status is not Ok, *count is 0.
    TransportStatus ReadReceivedBytes(uint8_t* buffer, uint32_t capacity, uint32_t* count,
                                      bool peek);

    // Transmit queue. Store: the connector's Transmit only. Take: the writer thread only.
    // The queue holds up to maxTxQueueSize bytes; a store that does not fit stores nothing,
    // fills the last error text and switches the status to TransportStatusTransmitOverflow.
    TransportStatus StoreBytesForTransmission(const uint8_t* bytes, uint32_t count);
    TransportStatus TakeBytesForTransmission(uint8_t* buffer, uint32_t capacity, uint32_t* count);

    // Ok until the first overflow, then that overflow for good; it stops both rings.
    TransportStatus GetStatus() const { return m_nStatus.load(std::memory_order_acquire); }
    // Set by a transmit overflow; read it on the thread that calls StoreBytesForTransmission.
    const char* GetLastErrorText() const { return m_szLastErrorText; }

    // Snapshots for waiting loops; either side may ask. Seen from a ring's producer the unread
    // or queued amount can only shrink until its next store, so free space it sees stays free.
    uint32_t GetNumUnreadBytes() const;
    uint32_t GetNumQueuedBytes() const;
    bool HasUnreadBytes() const { return GetNumUnreadBytes() != 0; }
    bool HasBytesQueuedForTransmission() const { return GetNumQueuedBytes() != 0; }

    uint32_t GetRxBufferSize() const { return m_nRxBufferSize; }
    uint32_t GetMaxTxQueueSize() const { return m_nMaxTxQueueSize; }

    // Set these before the worker threads start; the threads only read them.
    void SetReceiveCallback(ReceiveCallback callback) { m_pReceiveCallback = callback; }
    ReceiveCallback GetReceiveCallback() const { return m_pReceiveCallback; }
    void SetCallbackContext(void* context) { m_pCallbackContext = context; }
    void* GetCallbackContext() const { return m_pCallbackContext; }
    // Not owned: the connector's current parameters.
    void SetParameters(const CCommunicationParameters* parameters) { m_pParameters = parameters; }
    const CCommunicationParameters* GetParameters() const { return m_pParameters; }

  private:
    // Moves the first status change from Ok to an overflow; the first one wins.
    TransportStatus SwitchToOverflow(TransportStatus overflow);

    ReceiveCallback m_pReceiveCallback = nullptr;
    void* m_pCallbackContext = nullptr;
    std::atomic<TransportStatus> m_nStatus{TransportStatusOk};
    char m_szLastErrorText[kLastErrorTextSize] = {};
    std::atomic<uint32_t> m_nNumBytesReceived{0};
    std::atomic<uint32_t> m_nNumBytesRead{0};
    std::atomic<uint32_t> m_nNumBytesWritten{0};
    std::atomic<uint32_t> m_nNumBytesSentToUART{0};
    std::unique_ptr<uint8_t[]> m_pRxBuffer;
    std::unique_ptr<uint8_t[]> m_pTxQueue;
    const uint32_t m_nRxBufferSize;
    const uint32_t m_nMaxTxQueueSize;
    const CCommunicationParameters* m_pParameters = nullptr;
};
