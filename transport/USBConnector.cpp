/*
 * Runs a connection to a USB device: Connect opens it, gains exclusive access and starts an event
 * reader and a data reader, which share the transport data. Received bytes pass through its ring
 * to Receive, while Transmit bypasses the transmit queue and sends its bytes in a control request
 * on the caller's thread. Errors are returned as text, empty for success. The readers are joined
 * before the device or the transport data is released.
 */
#include "transport/USBConnector.h"

#include "transport/CommunicationParameters.h"
#include "transport/USBDeviceName.h"
#include "transport/USBReaderThreads.h"

#include <array>
#include <chrono>
#include <new>

namespace {

// Null when the buffers cannot be had; Connect reports that after its device steps.
std::unique_ptr<CUSBTransportData> NewTransportData() {
    try {
        // The catch covers a shortage inside the constructor as well as one for the object itself.
        return std::make_unique<CUSBTransportData>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

uint32_t RemainingMs(std::chrono::steady_clock::time_point start, uint32_t timeoutMs) {
    auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - start)
                     .count();
    // Tested before the unsigned subtraction, which would wrap: 620 ms spent of 500 gives 0.
    return spent >= timeoutMs ? 0 : timeoutMs - static_cast<uint32_t>(spent);
}

}  // namespace

CUSBConnector::~CUSBConnector() {
    ReleaseResources();
}

std::string CUSBConnector::Connect(const CCommunicationParameters& parameters,
                                   ReceiveCallback callback, void* context) {
    if (IsConnected()) {
        return "Already connected!";
    }
    // Readers left from an earlier attempt must not see their transport data go.
    WaitForThreadsToTerminate(kThreadStopLimitMs);
    m_pTransportData = NewTransportData();
    if (!OpenDevice(parameters)) {
        return "Failed to open the specified port!";
    }
    // The readers reach the device through this borrowed pointer, so it is set before they start.
    if (m_pTransportData != nullptr) {
        m_pTransportData->SetDevice(m_pDevice.get());
    }
    if (!AcquireExclusiveAccess()) {
        return "Failed to gain exclusive access to USB port";
    }
    if (m_pTransportData == nullptr) {
        return "Out of memory allocating buffers!";
    }
    m_pTransportData->SetReceiveCallback(callback);
    m_pTransportData->SetCallbackContext(context);
    if (!StartWorkerThreads()) {
        return "Failed to start worker threads";
    }
    m_pCurrentParameters = new CCommunicationParameters(parameters);
    m_pTransportData->SetParameters(m_pCurrentParameters);
    return "";
}

bool CUSBConnector::OpenDevice(const CCommunicationParameters& parameters) {
    std::string deviceFile;
    if (!UsbDeviceFileName(parameters.GetPort(), &deviceFile)) {
        return false;
    }
    // Cleared first, so that the transport data never points to a destroyed device.
    if (m_pTransportData != nullptr) {
        m_pTransportData->SetDevice(nullptr);
    }
    // The old handle is closed before the new one is opened; a plain assignment would have both
    // open for a moment, and the old one may hold exclusive access to the same device.
    m_pDevice.reset();
    m_pDevice = platform::OpenUsbDevice(deviceFile);
    return m_pDevice != nullptr;
}

bool CUSBConnector::AcquireExclusiveAccess() {
    if (m_pDevice == nullptr) {
        return false;
    }
    // Anything but Done counts as a refusal, and Connect then gives up before a reader starts.
    return m_pDevice->Control(platform::IOCTL_EXCLUSIVE_ACCESS, {}, {}, nullptr, kRequestLimitMs)
               .result == platform::UsbIoResult::Done;
}

// The event reader keeps normal priority; the data reader runs time-critical where the system
// permits it. A reader that started is stopped again when the other cannot start.
bool CUSBConnector::StartWorkerThreads() {
    CUSBTransportData* data = m_pTransportData.get();
    // Setting the lock event leaves the lock free for the first reader that asks. The receive ring
    // allows one producer at a time, so the two readers have to take turns.
    if (!data->HasValidEvents() || !data->StoreLockEvent().Set()) {
        return false;
    }
    if (!m_eventReaderThread.Start([data] { return UsbEventReaderThreadProc(data); })) {
        return false;
    }
    if (!m_dataReaderThread.Start([data] { return UsbDataReaderThreadProc(data); })) {
        // The event reader is already running on the transport data and must be joined before the
        // failure is returned.
        WaitForThreadsToTerminate(kThreadStopLimitMs);
        return false;
    }
    m_dataReaderThread.SetPriority(platform::ThreadPriority::TimeCritical);
    return true;
}

std::string CUSBConnector::Disconnect() {
    if (!IsConnected()) {
        return "Not connected!";
    }
    // Only the device goes; the transport data stays, so Receive can still hand out bytes that
    // arrived before.
    ReleaseDevice();
    m_pTransportData->SetParameters(nullptr);
    delete m_pCurrentParameters;
    m_pCurrentParameters = nullptr;
    return "";
}

// Stops the readers first, so that no request is running when the handle closes.
void CUSBConnector::ReleaseDevice() {
    WaitForThreadsToTerminate(kThreadStopLimitMs);
    if (m_pTransportData != nullptr) {
        m_pTransportData->SetDevice(nullptr);
    }
    m_pDevice.reset();
}

// True when both readers ended within the limit. They are joined in any case: a reader that
// outlived the limit (only a blocking receive callback can do that) is still waited for, since
// it works on the transport data and the device that are about to be released.
bool CUSBConnector::WaitForThreadsToTerminate(uint32_t limitMs) {
    // Connect calls this before any transport data exists; returning here keeps the null pointer
    // from being used. A started reader implies that the data exists, because it is replaced or
    // freed only after the joins.
    if (!m_eventReaderThread.IsStarted() && !m_dataReaderThread.IsStarted()) {
        return true;
    }
    m_pTransportData->StopThreadsEvent().Set();
    std::array<platform::CThread*, 2> threads{&m_eventReaderThread, &m_dataReaderThread};
    const bool ended = platform::WaitForThreadsToExit(threads, limitMs);
    m_eventReaderThread.Join();
    m_dataReaderThread.Join();
    // Reset after both joins, or a reader that had not yet seen the event would run on.
    m_pTransportData->StopThreadsEvent().Reset();
    return ended;
}

void CUSBConnector::ReleaseResources() {
    if (IsConnected()) {
        Disconnect();
    }
    // Repeats harmlessly what Disconnect did, but is needed when a failed Connect left a device
    // open without a connection.
    ReleaseDevice();
    delete m_pCurrentParameters;
    m_pCurrentParameters = nullptr;
    // Last, because stopping the readers and clearing the device pointer above still use it.
    m_pTransportData.reset();
}

std::string CUSBConnector::Transmit(const uint8_t* bytes, uint32_t count) {
    if (m_pDevice == nullptr || bytes == nullptr || count == 0) {
        return "";
    }
    // Waits for the outcome of the request, so the caller's bytes need to stay valid only during
    // this call, and success means that the request was completed, not merely queued.
    const platform::UsbControlOutcome outcome =
        m_pDevice->Control(m_nSendControlCode, {bytes, count}, {}, nullptr, kRequestLimitMs);
    if (outcome.result != platform::UsbIoResult::Done) {
        return "Transmit failed due to device IO error";
    }
    return "";
}

std::string CUSBConnector::Receive(uint8_t* buffer, uint32_t capacity, uint32_t* count,
                                   uint8_t peek) {
    if (m_pTransportData == nullptr) {
        *count = 0;
        return "Not connected!";
    }
    // After an overflow *count is 0 and each further call fails, even with unread bytes in the
    // ring, until Connect builds new transport data.
    switch (m_pTransportData->ReadReceivedBytes(buffer, capacity, count, peek != 0)) {
        case TransportStatusOk:
            return "";
        case TransportStatusReceiveOverflow:
            return "RxOverflow";
        default:
            return "RxUnknownError";
    }
}

std::string CUSBConnector::Reconnect(const char* /*parameterText*/) {
    if (!IsConnected()) {
        return "NOT CONNECTED";
    }
    // The text argument is ignored; the current parameters are used again. They and the callback
    // are copied out first because ReleaseResources destroys their holders. If Connect then fails,
    // the old session is not restored.
    CCommunicationParameters copy(*m_pCurrentParameters);
    ReceiveCallback callback = m_pTransportData->GetReceiveCallback();
    void* context = m_pTransportData->GetCallbackContext();
    ReleaseResources();
    return Connect(copy, callback, context);
}

bool CUSBConnector::WaitForReceivedBytes(uint32_t timeoutMs) {
    if (m_pTransportData == nullptr) {
        return false;
    }
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        // An overflow also ends the wait with true, so that the caller goes on to Receive and gets
        // the error.
        if (m_pTransportData->HasUnreadBytes() ||
            m_pTransportData->GetStatus() != TransportStatusOk) {
            return true;
        }
        const uint32_t left = RemainingMs(start, timeoutMs);
        // Comes after the check, so a time-out of 0 still looks once and returns true if bytes are
        // waiting.
        if (left == 0) {
            return false;
        }
        // Waking is only a reason to check again; the limit shrinks each round, so repeated
        // signals cannot stretch the total wait.
        m_pTransportData->ReceivedEvent().Wait(left);
    }
}
