// The connector for a serial port that leads to the controller's UART.
//
// Connect opens and configures the port from the parameter list and starts a reader thread,
// which fills the receive ring, and a writer thread, which empties the transmit queue.
// Disconnect and destruction stop both threads before they return and close the port.
#pragma once

#include "platform/SerialPort.h"
#include "platform/Thread.h"
#include "transport/SerialConnector.h"
#include "transport/UARTTransportData.h"

#include <memory>
#include <string>

class CUARTConnector : public CSerialConnector {
  public:
    // How long Disconnect waits for the worker threads before it insists.
    static constexpr uint32_t kThreadStopLimitMs = 20000;

    CUARTConnector() = default;
    ~CUARTConnector() override;

    std::string Connect(const CCommunicationParameters& parameters, ReceiveCallback callback,
                        void* context) override;
    std::string Disconnect() override;
    // Queues the bytes and wakes the writer; does not wait for them to be written.
    std::string Transmit(const uint8_t* bytes, uint32_t count) override;
    std::string Receive(uint8_t* buffer, uint32_t capacity, uint32_t* count, uint8_t peek) override;
    // Releases everything, then connects with the new text (or the current parameters when the
    // text is null), keeping the callback and its context.
    std::string Reconnect(const char* parameterText) override;
    // True once every queued byte has been handed to the port, false when the limit passed
    // first. True at once when no writer is running.
    bool WaitForTransmitComplete(uint32_t timeoutMs) override;
    // Woken by the reader thread after each chunk it stores.
    bool WaitForReceivedBytes(uint32_t timeoutMs) override;

  private:
    bool OpenPort(const CCommunicationParameters& parameters);
    std::string ConfigurePort(const CCommunicationParameters& parameters, uint32_t* baudRate);
    bool StartWorkerThreads();
    bool WaitForThreadsToTerminate(uint32_t limitMs);
    bool ReleaseCommPort();
    void ReleaseResources();

    platform::CThread m_readerThread;
    platform::CThread m_writerThread;
    std::unique_ptr<platform::CSerialPort> m_pPort;
    uint32_t m_nReceiveQueueSize = 0;
    uint32_t m_nTransmitQueueSize = 0;
    std::unique_ptr<CUARTTransportData> m_pTransportData;
    platform::SerialTimeouts m_savedTimeouts;
    platform::SerialTimeouts m_newTimeouts;
};
