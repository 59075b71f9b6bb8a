/*
 * Passes each call to the inner connector and records the traffic that succeeded. Transmit and
 * Receive feed the trace after the inner call returns, while Disconnect, Reconnect and the
 * destructor end the trace's stream so that packets from two links are not joined. MirrorInner
 * keeps this object's base-class members in step with the inner connector.
 */
#include "transport/TracingConnector.h"

#include "support/MemoryBlock.h"
#include "transport/CommunicationParameters.h"

CTracingConnector::CTracingConnector(std::unique_ptr<CSerialConnector> inner, CHciTrace& trace)
    : m_pInner(std::move(inner)), m_trace(trace) {
    // The inner connector may already be connected, and IsConnected has to say so from the start.
    MirrorInner();
}

CTracingConnector::~CTracingConnector() {
    // The inner connector goes with its link; a packet still half read ends with it.
    m_pInner.reset();
    m_trace.EndOfStream();
}

void CTracingConnector::MirrorInner() {
    // Pointers handed out earlier by GetCurrentParameters or GetTxPrefix end here, so callers must
    // fetch them again after a call that mirrors. Without the reset to null, a disconnected inner
    // connector would leave this one looking connected.
    delete m_pCurrentParameters;
    m_pCurrentParameters = nullptr;
    delete m_pTxPrefix;
    m_pTxPrefix = nullptr;
    if (const CCommunicationParameters* parameters = m_pInner->GetCurrentParameters()) {
        m_pCurrentParameters = new CCommunicationParameters(*parameters);
    }
    if (const CMemoryBlock* prefix = m_pInner->GetTxPrefix()) {
        m_pTxPrefix = new CMemoryBlock(*prefix);
    }
}

std::string CTracingConnector::Connect(const CCommunicationParameters& parameters,
                                       ReceiveCallback callback, void* context) {
    std::string result = m_pInner->Connect(parameters, callback, context);
    // Done whatever the result, as the inner connector's state decides and not the text it
    // returned.
    MirrorInner();
    return result;
}

std::string CTracingConnector::Disconnect() {
    std::string result = m_pInner->Disconnect();
    MirrorInner();
    m_trace.EndOfStream();
    return result;
}

std::string CTracingConnector::Transmit(const uint8_t* bytes, uint32_t count) {
    std::string result = m_pInner->Transmit(bytes, count);
    if (result.empty() && bytes != nullptr) {
        m_trace.Record(HciDirection::HostToController, bytes, count);
    }
    return result;
}

std::string CTracingConnector::Receive(uint8_t* buffer, uint32_t capacity, uint32_t* count,
                                       uint8_t peek) {
    std::string result = m_pInner->Receive(buffer, capacity, count, peek);
    // The count is read only after a success. Peeked bytes will be handed over again later, and
    // recording them here would put them in the trace twice.
    if (result.empty() && peek == 0) {
        m_trace.Record(HciDirection::ControllerToHost, buffer, *count);
    }
    return result;
}

std::string CTracingConnector::Reconnect(const char* parameterText) {
    // Comes before the inner call, so that a packet cut off on the old link is closed before bytes
    // of the new one can arrive.
    m_trace.EndOfStream();
    std::string result = m_pInner->Reconnect(parameterText);
    MirrorInner();
    return result;
}

bool CTracingConnector::WaitForTransmitComplete(uint32_t timeoutMs) {
    return m_pInner->WaitForTransmitComplete(timeoutMs);
}

bool CTracingConnector::WaitForReceivedBytes(uint32_t timeoutMs) {
    return m_pInner->WaitForReceivedBytes(timeoutMs);
}

CSerialConnector* TraceConnector(CSerialConnector* connector, CHciTrace* trace) {
    if (connector == nullptr || trace == nullptr) {
        return connector;
    }
    return new CTracingConnector(std::unique_ptr<CSerialConnector>(connector), *trace);
}
