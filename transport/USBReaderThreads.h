// The two reader threads of a connected USB connector. Both run the same loop: ask the driver
// for bytes with a read request that carries a time-out, store what comes into the receive ring
// and hand it to the callback. They differ only in the request (events or data) and its buffer.
#pragma once

#include "platform/UsbDevice.h"

#include <cstdint>

class CUSBTransportData;

struct UsbReadRequest {
    uint32_t controlCode;
    uint32_t capacity;  // output bytes asked for
};

inline constexpr UsbReadRequest kUsbEventRead{platform::IOCTL_READ_EVENT, 800};
inline constexpr UsbReadRequest kUsbDataRead{platform::IOCTL_READ_DATA, 1600};

// The time-out every read request carries: the driver answers within it, with no bytes when
// nothing came.
inline constexpr uint32_t kUsbReadTimeoutMs = 1000;
// A driver that has not answered a read this long after its time-out is taken to have failed.
inline constexpr uint32_t kUsbAnswerGraceMs = 5000;
// After a failed request a reader pauses before the next one, doubling the pause up to the
// longest while the failures go on, and watching the stop event all the while.
inline constexpr uint32_t kUsbFirstBackOffMs = 10;
inline constexpr uint32_t kUsbLongestBackOffMs = 500;
// How long a reader that is being stopped still waits for the store lock.
inline constexpr uint32_t kUsbStopLockGraceMs = 1000;

// Both end with 1 once the stop event is set; they report nothing else.
uint32_t UsbEventReaderThreadProc(CUSBTransportData* data);
uint32_t UsbDataReaderThreadProc(CUSBTransportData* data);
uint32_t UsbReaderThreadProc(CUSBTransportData* data, const UsbReadRequest& request);

// Stores a chunk under the store lock and wakes a waiting caller. The lock is only ever held
// around a copy into the ring, so it always comes: the chunk waits for it without a limit until
// the stop event is set, and then kUsbStopLockGraceMs more. A chunk that still cannot be stored
// is reported as lost through the ring's status, so Receive says "RxOverflow" rather than miss
// bytes silently. True when the chunk was stored.
bool StoreReceivedChunk(CUSBTransportData* data, const uint8_t* bytes, uint32_t count);

// The pause after one more failed request, given the pause after the last one (0 at first).
uint32_t NextBackOffMs(uint32_t previousMs);
