/*
 * Gives the UART transport data its ring sizes and tells whether all its events exist.
 */
#include "transport/UARTTransportData.h"

CUARTTransportData::CUARTTransportData() : CTransportData(kUARTRxBufferSize, kUARTMaxTxQueueSize) {}

bool CUARTTransportData::HasValidEvents() const {
    return m_hStopThreadsEvent.IsValid() && m_hWriterEvent.IsValid() &&
           m_hReceivedEvent.IsValid() && m_hWriteProgressEvent.IsValid();
}
