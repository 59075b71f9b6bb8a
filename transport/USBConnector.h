// The connector for a controller behind the Bluetooth USB driver.
//
// Connect opens the driver's device file named after PORT, takes exclusive access to it and
// starts two reader threads that poll the driver for events and for data and fill the receive
// ring. Transmit hands each packet to the driver in one synchronous send request; there is no
// transmit queue and no writer thread. Disconnect and destruction stop both readers, without
// waiting out a read in progress, before they return.
#pragma once

#include "platform/Thread.h"
#include "platform/UsbDevice.h"
#include "transport/SerialConnector.h"
#include "transport/USBTransportData.h"

#include <memory>
#include <string>

class CUSBConnector : public CSerialConnector {
  public:
    // How long Disconnect waits for the readers before it insists.
    static constexpr uint32_t kThreadStopLimitMs = 20000;
    // Longest wait for the driver to answer a send or the exclusive-access request.
    static constexpr uint32_t kRequestLimitMs = 5000;

    CUSBConnector() = default;
    ~CUSBConnector() override;

    std::string Connect(const CCommunicationParameters& parameters, ReceiveCallback callback,
                        void* context) override;
    std::string Disconnect() override;
    // Sends the bytes as one packet and returns once the driver has taken them.
    std::string Transmit(const uint8_t* bytes, uint32_t count) override;
    std::string Receive(uint8_t* buffer, uint32_t capacity, uint32_t* count, uint8_t peek) override;
    // Releases everything and connects again with the current parameters, keeping the callback
    // and its context; the new text is ignored.
    std::string Reconnect(const char* parameterText) override;
    // Woken by the readers after each chunk they store.
    bool WaitForReceivedBytes(uint32_t timeoutMs) override;

  private:
    bool OpenDevice(const CCommunicationParameters& parameters);
    bool AcquireExclusiveAccess();
    bool StartWorkerThreads();
    bool WaitForThreadsToTerminate(uint32_t limitMs);
    void ReleaseDevice();
    void ReleaseResources();

    // Declared first so that it goes last: the readers and the device must be gone before.
    std::unique_ptr<CUSBTransportData> m_pTransportData;
    std::unique_ptr<platform::CUsbDevice> m_pDevice;
    const uint32_t m_nSendControlCode = platform::IOCTL_SEND_PACKET;
    platform::CThread m_eventReaderThread;
    platform::CThread m_dataReaderThread;
};
