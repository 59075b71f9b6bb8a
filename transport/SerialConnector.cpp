/*
 * Holds the behaviour connectors share unless they override it, and frees the parameters and
 * prefix that derived classes leave in the protected members.
 */
#include "transport/SerialConnector.h"

#include "platform/Sleep.h"
#include "support/MemoryBlock.h"
#include "transport/CommunicationParameters.h"

#include <chrono>

CSerialConnector::~CSerialConnector() {
    delete m_pCurrentParameters;
    delete m_pTxPrefix;
}

std::string CSerialConnector::Reconnect(const char* /*parameterText*/) {
    return "NOT IMPLEMENTED (may not be allowed for some transport/OS combination)";
}

bool CSerialConnector::WaitForTransmitComplete(uint32_t /*timeoutMs*/) {
    return true;
}

bool CSerialConnector::WaitForReceivedBytes(uint32_t timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        uint8_t byte = 0;
        uint32_t count = 0;
        // Peeks at a single byte, so the data stays for the caller's own Receive. The check comes
        // before the deadline test, so a time-out of 0 still looks once.
        if (!Receive(&byte, 1, &count, 1).empty() || count != 0) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        platform::SleepMs(1);
    }
}
