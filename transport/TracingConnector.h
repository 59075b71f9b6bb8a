// A connector around another one that records every packet sent and received through it in an
// HCI trace, whatever kind the inner connector is. It changes nothing else: every call goes on to
// the inner connector and its result comes back as it was.
#pragma once

#include <memory>

#include "transport/HciTrace.h"
#include "transport/SerialConnector.h"

class CTracingConnector : public CSerialConnector {
  public:
    // The trace must outlive the connector.
    CTracingConnector(std::unique_ptr<CSerialConnector> inner, CHciTrace& trace);
    ~CTracingConnector() override;

    std::string Connect(const CCommunicationParameters& parameters, ReceiveCallback callback,
                        void* context) override;
    std::string Disconnect() override;
    // Bytes the inner connector took are recorded as sent.
    std::string Transmit(const uint8_t* bytes, uint32_t count) override;
    // Bytes handed over are recorded as received; a peek records nothing.
    std::string Receive(uint8_t* buffer, uint32_t capacity, uint32_t* count, uint8_t peek) override;
    std::string Reconnect(const char* parameterText) override;
    bool WaitForTransmitComplete(uint32_t timeoutMs) override;
    bool WaitForReceivedBytes(uint32_t timeoutMs) override;

  private:
    // The parameters and prefix are read through the base class, not virtually: keep copies of
    // the inner connector's after every call that may change them.
    void MirrorInner();

    std::unique_ptr<CSerialConnector> m_pInner;
    CHciTrace& m_trace;
};

// The connector itself when there is no trace (or no connector), otherwise the connector wrapped
// so that the trace records its packets. Takes ownership of connector either way.
CSerialConnector* TraceConnector(CSerialConnector* connector, CHciTrace* trace);
