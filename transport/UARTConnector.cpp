/*
 * Runs a serial connection: Connect opens and configures the port, then starts a reader and a
 * writer thread that reach the port, the rings and the events through one shared transport data
 * object. Transmit puts bytes into the transmit queue and sets the writer event; the reader stores
 * what arrives in the receive ring, from which Receive takes it. Errors travel as text, and an
 * empty string means success. The threads hold plain pointers to the transport data, so each path
 * that releases it or the port joins them first.
 */
#include "transport/UARTConnector.h"

#include "platform/DebugOutput.h"
#include "support/MemoryBlock.h"
#include "transport/CommunicationParameters.h"
#include "transport/UARTLineParameters.h"
#include "transport/UARTWorkerThreads.h"

#include <array>
#include <chrono>
#include <new>

namespace {

constexpr uint32_t kPurgeAll = platform::kPurgeTxAbort | platform::kPurgeRxAbort |
                               platform::kPurgeTxClear | platform::kPurgeRxClear;

// What is left of a time-out that started at start.
uint32_t RemainingMs(std::chrono::steady_clock::time_point start, uint32_t timeoutMs) {
    // The cast drops fractions, so 30.7 ms spent of 100 count as 30 and leave 70.
    auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - start)
                     .count();
    // The comparison comes first because the subtraction is unsigned: 120 ms spent of 100 must
    // give 0, not wrap to 4294967276.
    return spent >= timeoutMs ? 0 : timeoutMs - static_cast<uint32_t>(spent);
}

// The parameters that stay in force: the given ones, with BAUDRATE added when they had none.
CCommunicationParameters* BuildCurrentParameters(const CCommunicationParameters& parameters,
                                                 uint32_t baudRate) {
    auto* current = new CCommunicationParameters(parameters);
    // A list without BAUDRATE reads as 0 here and gets the rate ConfigurePort applied, 115200 by
    // default; a list with 9600 is copied as it stands. The caller owns the result.
    if (parameters.GetInt("BAUDRATE", 0) == 0) {
        CNameValueList values = parameters.GetValues();
        values.Add("BAUDRATE", std::to_string(baudRate).c_str());
        current->Parse(values.ToString().c_str());
    }
    return current;
}

}  // namespace

CUARTConnector::~CUARTConnector() {
    // The threads are declared before the transport data, so member destruction alone would free
    // the data first. Joining them here keeps them from working on freed memory.
    ReleaseResources();
}

std::string CUARTConnector::Connect(const CCommunicationParameters& parameters,
                                    ReceiveCallback callback, void* context) {
    if (IsConnected()) {
        return "Already connected!";
    }
    // A null result is reported only after the port was opened and its time-outs read, so a port
    // error takes precedence over a memory shortage.
    m_pTransportData.reset(new (std::nothrow) CUARTTransportData());
    if (!OpenPort(parameters)) {
        return "Failed to open the specified port!";
    }
    if (m_pTransportData != nullptr) {
        m_pTransportData->SetPort(m_pPort.get());
    }
    // Must come before ConfigurePort, which overwrites the time-outs; ReleaseCommPort puts these
    // back.
    if (!m_pPort->GetTimeouts(&m_savedTimeouts)) {
        return "Failed to determine original port timeout settings!";
    }
    if (m_pTransportData == nullptr) {
        return "Out of memory allocating buffers!";
    }
    uint32_t baudRate = 0;
    if (std::string error = ConfigurePort(parameters, &baudRate); !error.empty()) {
        return error;
    }
    std::string prefixError;
    CMemoryBlock* prefix = BuildTxPrefix(parameters, &prefixError);
    // The error text decides, not the pointer: null is also the valid result for "NONE".
    if (!prefixError.empty()) {
        return prefixError;
    }
    // Disconnect keeps the prefix, so one from an earlier session may still be here. It is
    // replaced only once the new text has been read successfully.
    delete m_pTxPrefix;
    m_pTxPrefix = prefix;
    m_pTransportData->SetReceiveCallback(callback);
    m_pTransportData->SetCallbackContext(context);
    m_pCurrentParameters = BuildCurrentParameters(parameters, baudRate);
    // Has to precede the thread start: the reader works out its read size once, when it begins,
    // and without parameters it would read single bytes.
    m_pTransportData->SetParameters(m_pCurrentParameters);
    if (!StartWorkerThreads()) {
        return "Failed to start worker threads";
    }
    return "";
}

bool CUARTConnector::OpenPort(const CCommunicationParameters& parameters) {
    std::string name = parameters.GetPort();
    if (name.empty()) {
        return false;
    }
    // Closes the old port before opening the new one. A plain assignment would open first, while
    // the old handle might still occupy the same port.
    m_pPort.reset();
    m_pPort = platform::OpenSerialPort(name);
    return m_pPort != nullptr;
}

// Line settings, time-outs, driver queues and DTR, in this order; the first failure ends it.
// Then both queues are emptied.
std::string CUARTConnector::ConfigurePort(const CCommunicationParameters& parameters,
                                          uint32_t* baudRate) {
    m_newTimeouts = platform::SerialTimeouts{};
    m_newTimeouts.readInterval = 1;
    platform::SerialLineSettings settings;
    if (!m_pPort->GetLineSettings(&settings)) {
        return "Failed to determine original DCB settings!";
    }
    // The rate handed back to Connect is the one requested, not one read back from the port.
    ApplyLineParameters(parameters, &settings);
    *baudRate = settings.baudRate;
    if (!m_pPort->SetLineSettings(settings)) {
        return "Failed to set new comm settings!";
    }
    if (!m_pPort->SetTimeouts(m_newTimeouts)) {
        return "Failed to set new timeouts!";
    }
    // These sizes are meant for the port's own queues and are separate from the 65536-byte rings
    // in the transport data.
    m_nReceiveQueueSize = static_cast<uint32_t>(
        parameters.GetInt("READBUFSIZE", static_cast<int32_t>(kDefaultReadQueueSize)));
    m_nTransmitQueueSize = static_cast<uint32_t>(
        parameters.GetInt("WRITEBUFSIZE", static_cast<int32_t>(kDefaultWriteQueueSize)));
    m_pPort->SetQueueSizes(m_nReceiveQueueSize, m_nTransmitQueueSize);
    // Raised whatever the DTR key put into the line settings; ReleaseCommPort lowers it again.
    if (!m_pPort->SetDtr(true)) {
        return "Failed to raise DTR";
    }
    // Whatever waits in the queues belongs to an earlier session (a late reply, the reports of
    // an interrupted test) or arrived at the old settings: it must never pass for a reply to
    // what this session sends.
    m_pPort->Purge(platform::kPurgeRxClear | platform::kPurgeTxClear);
    return "";
}

// Priorities are raised where the system permits it and left as they are otherwise.
bool CUARTConnector::StartWorkerThreads() {
    // Both threads capture this raw pointer, so the object must stay in place until they are
    // joined.
    CUARTTransportData* data = m_pTransportData.get();
    if (!data->HasValidEvents()) {
        return false;
    }
    platform::RaiseProcessPriority();
    if (!m_readerThread.Start([data] { return ReaderAndStatusThreadProc(data); })) {
        return false;
    }
    m_readerThread.SetPriority(platform::ThreadPriority::TimeCritical);
    if (!m_writerThread.Start([data] { return WriterThreadProc(data); })) {
        WaitForThreadsToTerminate(kThreadStopLimitMs);  // no reader left behind on a failed connect
        return false;
    }
    m_writerThread.SetPriority(platform::ThreadPriority::TimeCritical);
    return true;
}

std::string CUARTConnector::Disconnect() {
    if (!IsConnected()) {
        return "Not connected!";
    }
    // The transport data outlives this call, so Receive can still fetch unread bytes and Reconnect
    // can still find the callback.
    ReleaseCommPort();
    m_pTransportData->SetParameters(nullptr);
    delete m_pCurrentParameters;
    m_pCurrentParameters = nullptr;
    return "";
}

// Stops the threads first, so that nothing touches the port while it is reset and closed.
bool CUARTConnector::ReleaseCommPort() {
    if (!IsConnected()) {
        return false;
    }
    WaitForThreadsToTerminate(kThreadStopLimitMs);
    if (m_pPort != nullptr && m_pPort->IsAlive()) {
        m_pPort->SetDtr(false);
        m_pPort->SetTimeouts(m_savedTimeouts);
        m_pPort->Purge(kPurgeAll);
    }
    // The borrowed pointer is cleared before its owner destroys the port.
    if (m_pTransportData != nullptr) {
        m_pTransportData->SetPort(nullptr);
    }
    m_pPort.reset();
    return true;
}

// True when both threads ended within the limit. They are joined in any case: a thread that
// outlived the limit (only a blocking receive callback can do that) is still waited for, since
// it works on buffers that are about to be released.
bool CUARTConnector::WaitForThreadsToTerminate(uint32_t limitMs) {
    if (m_pTransportData == nullptr) {
        return true;
    }
    // The event is manual reset, so one Set reaches both threads and also ends a read or write in
    // progress.
    m_pTransportData->StopThreadsEvent().Set();
    std::array<platform::CThread*, 2> threads{&m_readerThread, &m_writerThread};
    bool ended = platform::WaitForThreadsToExit(threads, limitMs);
    m_readerThread.Join();
    m_writerThread.Join();
    // Only after both joins: reset earlier, a thread that had not yet seen the event would miss
    // the stop and its Join might never return.
    m_pTransportData->StopThreadsEvent().Reset();
    return ended;
}

void CUARTConnector::ReleaseResources() {
    if (IsConnected()) {
        Disconnect();
    }
    // Catches threads that are still started without a connection; they use the transport data
    // freed below.
    if (m_readerThread.IsStarted() || m_writerThread.IsStarted()) {
        WaitForThreadsToTerminate(kThreadStopLimitMs);
    }
    m_pPort.reset();
    m_pTransportData.reset();
    delete m_pCurrentParameters;
    m_pCurrentParameters = nullptr;
    delete m_pTxPrefix;
    m_pTxPrefix = nullptr;
}

std::string CUARTConnector::Transmit(const uint8_t* bytes, uint32_t count) {
    if (bytes == nullptr || count == 0) {
        return "";
    }
    if (m_pTransportData == nullptr) {
        return "Not connected!";
    }
    // Storing is all or nothing: with 65000 bytes waiting, 600 more exceed 65536 and none is
    // queued. The overflow status then stays until Connect builds new transport data.
    if (m_pTransportData->StoreBytesForTransmission(bytes, count) != TransportStatusOk) {
        return std::string("Transmit error ") + m_pTransportData->GetLastErrorText();
    }
    // Set after the store, so that the woken writer finds the bytes. The other way round it could
    // drain an empty queue and go back to waiting.
    if (!m_pTransportData->WriterEvent().Set()) {
        platform::WriteDebugOutput(
            "CTransportData::StoreBytesForTransmission   SetEvent(m_hWriterEvent) call failed");
    }
    return "";
}

std::string CUARTConnector::Receive(uint8_t* buffer, uint32_t capacity, uint32_t* count,
                                    uint8_t peek) {
    if (m_pTransportData == nullptr) {
        *count = 0;
        return "Not connected!";
    }
    // Both rings share one status, so a transmit overflow also stops reading and ends in the
    // default case. In either overflow *count is 0, even if unread bytes remain.
    switch (m_pTransportData->ReadReceivedBytes(buffer, capacity, count, peek != 0)) {
        case TransportStatusOk:
            return "";
        case TransportStatusReceiveOverflow:
            return "RxOverflow";
        default:
            return "RxUnknownError";
    }
}

std::string CUARTConnector::Reconnect(const char* parameterText) {
    CCommunicationParameters fresh;
    if (parameterText != nullptr) {
        fresh.Parse(parameterText);  // whatever could be parsed is used
    } else if (m_pCurrentParameters != nullptr) {
        // A copy is needed because ReleaseResources deletes the current parameters before Connect
        // uses them.
        fresh = *m_pCurrentParameters;
    } else {
        return "Not connected!";
    }
    ReceiveCallback callback = nullptr;
    void* context = nullptr;
    if (m_pTransportData != nullptr) {
        // Read now, since ReleaseResources destroys the object that holds them.
        callback = m_pTransportData->GetReceiveCallback();
        context = m_pTransportData->GetCallbackContext();
    }
    ReleaseResources();
    return Connect(fresh, callback, context);
}

bool CUARTConnector::WaitForTransmitComplete(uint32_t timeoutMs) {
    if (m_pTransportData == nullptr || !m_writerThread.IsStarted()) {
        return true;
    }
    auto start = std::chrono::steady_clock::now();
    // The queue is checked before the flag. The writer raises the flag before it takes bytes, so
    // whoever sees the queue emptied also sees the flag until the write is over. Checked the other
    // way round, a chunk taken between the two looks would go unnoticed.
    while (m_pTransportData->HasBytesQueuedForTransmission() ||
           m_pTransportData->IsWriteInProgress()) {
        uint32_t left = RemainingMs(start, timeoutMs);
        if (left == 0) {
            return false;
        }
        // A signal may be left from an earlier chunk, so waking proves nothing and the loop checks
        // again with the time that is left.
        m_pTransportData->WriteProgressEvent().Wait(left);
    }
    return true;
}

bool CUARTConnector::WaitForReceivedBytes(uint32_t timeoutMs) {
    if (m_pTransportData == nullptr) {
        return false;
    }
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        // An overflow ends the wait too: the reader stops then and no more bytes would come.
        // Receive reports the error.
        if (m_pTransportData->HasUnreadBytes() ||
            m_pTransportData->GetStatus() != TransportStatusOk) {
            return true;
        }
        uint32_t left = RemainingMs(start, timeoutMs);
        if (left == 0) {
            return false;
        }
        // A chunk stored after the check above leaves the event set, so this wait returns at once
        // and the chunk is not missed.
        m_pTransportData->ReceivedEvent().Wait(left);
    }
}
