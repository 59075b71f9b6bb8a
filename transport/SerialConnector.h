// The connector: the one object through which the console talks to a controller.
#pragma once

#include <cstdint>
#include <string>

class CCommunicationParameters;
class CMemoryBlock;

// Called on a reader thread right after a chunk of received bytes was stored; the bytes are
// valid only during the call.
extern "C" typedef void (*ReceiveCallback)(void* context, const uint8_t* bytes, uint32_t count);

class CSerialConnector {
  public:
    CSerialConnector() = default;
    CSerialConnector(const CSerialConnector&) = delete;
    CSerialConnector& operator=(const CSerialConnector&) = delete;
    virtual ~CSerialConnector();

    virtual std::string Connect(const CCommunicationParameters& parameters,
                                ReceiveCallback callback, void* context) = 0;
    virtual std::string Disconnect() = 0;
    virtual std::string Transmit(const uint8_t* bytes, uint32_t count) = 0;
    // peek != 0 leaves the bytes in the receive buffer.
    virtual std::string Receive(uint8_t* buffer, uint32_t capacity, uint32_t* count,
                                uint8_t peek) = 0;
    // Null text: reuse the current parameters.
    virtual std::string Reconnect(const char* parameterText);
    virtual bool WaitForTransmitComplete(uint32_t timeoutMs);
    // Returns true as soon as Receive has something to hand over (unread bytes, or an error
    // such as "RxOverflow"), false when the time-out passes first. Lets a caller sleep until
    // bytes arrive instead of polling Receive. This base version polls every millisecond;
    // connectors with a reader thread are woken by it.
    virtual bool WaitForReceivedBytes(uint32_t timeoutMs);

    bool IsConnected() const { return m_pCurrentParameters != nullptr; }
    const CMemoryBlock* GetTxPrefix() const { return m_pTxPrefix; }
    // The parameters in force while connected, otherwise null; same lifetime rule as the prefix.
    const CCommunicationParameters* GetCurrentParameters() const { return m_pCurrentParameters; }

  protected:
    CCommunicationParameters* m_pCurrentParameters = nullptr;  // owned; non-null while connected
    CMemoryBlock* m_pTxPrefix = nullptr;                       // owned, may be null
};

// Turns a connection parameter text into a connected connector, or null with *error set.
CSerialConnector* CreateConnector(const char* parameterText, std::string* error,
                                  ReceiveCallback callback, void* context);
