// What a UART connector shares with its reader and writer threads: the rings, the port and the
// events that wake and stop the threads.
#pragma once

#include "platform/Event.h"
#include "platform/SerialPort.h"
#include "transport/TransportData.h"

#include <atomic>
#include <cstdint>

class CUARTTransportData : public CTransportData {
  public:
    static constexpr uint32_t kReadBufferSize = 1024;

    CUARTTransportData();

    // False when the system could not create one of the events; the threads cannot run then.
    bool HasValidEvents() const;

    // Not owned. Set by the connector before the threads start and cleared after they ended.
    void SetPort(platform::CSerialPort* port) { m_pPort = port; }
    platform::CSerialPort* GetPort() const { return m_pPort; }

    // Manual reset: set to make both threads end, cleared once they have ended.
    platform::CEvent& StopThreadsEvent() { return m_hStopThreadsEvent; }
    // Auto reset: set by Transmit to wake the writer.
    platform::CEvent& WriterEvent() { return m_hWriterEvent; }
    // Auto reset: set by the reader after every store into the receive ring.
    platform::CEvent& ReceivedEvent() { return m_hReceivedEvent; }
    // Auto reset: set by the writer after every chunk and when it finds the queue empty.
    platform::CEvent& WriteProgressEvent() { return m_hWriteProgressEvent; }

    // True from the moment the writer looks into the transmit queue until it has written all
    // it took out of it.
    bool IsWriteInProgress() const { return m_bWriteInProgress.load(); }
    void SetWriteInProgress(bool busy) { m_bWriteInProgress.store(busy); }

    // Reader thread only.
    uint8_t* ReadBuffer() { return m_arReadBuffer; }
    platform::SerialLineStatus& ComStat() { return m_comStat; }

  private:
    platform::CSerialPort* m_pPort = nullptr;
    platform::CEvent m_hStopThreadsEvent{platform::CEvent::ManualReset};
    platform::CEvent m_hWriterEvent{platform::CEvent::AutoReset};
    platform::CEvent m_hReceivedEvent{platform::CEvent::AutoReset};
    platform::CEvent m_hWriteProgressEvent{platform::CEvent::AutoReset};
    std::atomic<bool> m_bWriteInProgress{false};
    uint8_t m_arReadBuffer[kReadBufferSize] = {};
    platform::SerialLineStatus m_comStat;
};
