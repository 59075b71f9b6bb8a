/*
 * Sizes the base class for USB and checks that all three shared events exist.
 */
#include "transport/USBTransportData.h"

CUSBTransportData::CUSBTransportData() : CTransportData(kUSBRxBufferSize, kUSBMaxTxQueueSize) {}

bool CUSBTransportData::HasValidEvents() const {
    return m_hStopThreadsEvent.IsValid() && m_hStoreLockEvent.IsValid() &&
           m_hReceivedEvent.IsValid();
}
