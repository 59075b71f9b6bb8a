// What a USB connector shares with its two reader threads: the receive ring (the transmit queue
// is never used: sends go straight to the driver), the device and the events that stop the
// threads, make their stores take turns, and tell a waiting caller that bytes came.
#pragma once

#include "platform/Event.h"
#include "platform/UsbDevice.h"
#include "transport/TransportData.h"

class CUSBTransportData : public CTransportData {
  public:
    CUSBTransportData();

    // False when the system could not create one of the events; the threads cannot run then.
    bool HasValidEvents() const;

    // Not owned. Set by the connector right after the device is opened; the readers use it.
    void SetDevice(platform::CUsbDevice* device) { m_pDevice = device; }
    platform::CUsbDevice* GetDevice() const { return m_pDevice; }

    // Manual reset: set to make both readers end, cleared once they have ended.
    platform::CEvent& StopThreadsEvent() { return m_hStopThreadsEvent; }
    // Auto reset, used as a lock: a reader takes it around each store into the receive ring.
    // The connector sets it once before the readers start, so it starts out free.
    platform::CEvent& StoreLockEvent() { return m_hStoreLockEvent; }
    // Auto reset: set by a reader after every store (and every lost chunk).
    platform::CEvent& ReceivedEvent() { return m_hReceivedEvent; }

  private:
    platform::CUsbDevice* m_pDevice = nullptr;
    platform::CEvent m_hStopThreadsEvent{platform::CEvent::ManualReset};
    platform::CEvent m_hStoreLockEvent{platform::CEvent::AutoReset};
    platform::CEvent m_hReceivedEvent{platform::CEvent::AutoReset};
};
