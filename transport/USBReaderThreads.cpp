/*
 * Polls the driver in a loop that both readers share: a read request, a store into the ring under
 * the lock event, the callback, then a check for stop. The callback runs on the reader thread
 * after the lock is released, so both readers can be inside it at once. Failed requests are
 * retried with growing pauses; only the stop event ends the loop.
 */
#include "transport/USBReaderThreads.h"

#include "platform/Sleep.h"
#include "transport/USBTransportData.h"

#include <array>
#include <vector>

namespace {

// Takes the store lock; false when the stop event is set and the lock did not come within the
// grace time after it.
bool TakeStoreLock(CUSBTransportData* data) {
    std::array<platform::CEvent*, 2> events{&data->StoreLockEvent(), &data->StopThreadsEvent()};
    for (;;) {
        switch (platform::WaitForAnyEvent(events, platform::kInfiniteWait)) {
            // The wait itself consumed the auto-reset event, so the lock is already held here.
            case 0:
                return true;
            case 1:
                return data->StoreLockEvent().Wait(kUsbStopLockGraceMs);
            default:
                // A failed wait must not turn into a busy loop.
                platform::SleepMs(1);
                break;
        }
    }
}

}  // namespace

bool StoreReceivedChunk(CUSBTransportData* data, const uint8_t* bytes, uint32_t count) {
    const bool locked = TakeStoreLock(data);
    if (locked) {
        // An overflow is reported by Receive; the reader goes on either way.
        data->StoreReceivedBytes(bytes, count);
        data->StoreLockEvent().Set();
    } else {
        data->ReportLostReceivedBytes();
    }
    // Set for a lost chunk too, so that a waiting caller wakes and can learn of the loss.
    data->ReceivedEvent().Set();
    return locked;
}

uint32_t NextBackOffMs(uint32_t previousMs) {
    if (previousMs < kUsbFirstBackOffMs) {
        return kUsbFirstBackOffMs;
    }
    // Gives 10, 20, 40, 80, 160, 320, then 500, since 320 is past half the limit.
    return previousMs >= kUsbLongestBackOffMs / 2 ? kUsbLongestBackOffMs : 2 * previousMs;
}

uint32_t UsbReaderThreadProc(CUSBTransportData* data, const UsbReadRequest& request) {
    std::vector<uint8_t> buffer(request.capacity);
    // Least significant byte first: 1000 goes out as E8 03 00 00.
    const uint8_t timeout[4] = {static_cast<uint8_t>(kUsbReadTimeoutMs),
                                static_cast<uint8_t>(kUsbReadTimeoutMs >> 8),
                                static_cast<uint8_t>(kUsbReadTimeoutMs >> 16),
                                static_cast<uint8_t>(kUsbReadTimeoutMs >> 24)};
    platform::CEvent& stop = data->StopThreadsEvent();
    uint32_t backOffMs = 0;
    for (;;) {
        // Waits 6000 ms in all, longer than the driver's own 1000 ms, so that an idle read is not
        // taken for a failure.
        const platform::UsbControlOutcome outcome = data->GetDevice()->Control(
            request.controlCode, timeout, buffer, &stop, kUsbReadTimeoutMs + kUsbAnswerGraceMs);
        if (outcome.result == platform::UsbIoResult::Stopped) {
            return 1;
        }
        if (outcome.result == platform::UsbIoResult::Failed) {
            backOffMs = NextBackOffMs(backOffMs);
            // Pausing on the stop event lets a stop cut the back-off short.
            if (stop.Wait(backOffMs)) {
                return 1;
            }
            continue;
        }
        backOffMs = 0;
        if (outcome.outputLength != 0 &&
            StoreReceivedChunk(data, buffer.data(), outcome.outputLength)) {
            if (ReceiveCallback callback = data->GetReceiveCallback(); callback != nullptr) {
                callback(data->GetCallbackContext(), buffer.data(), outcome.outputLength);
            }
        }
        if (stop.Wait(0)) {
            return 1;
        }
    }
}

uint32_t UsbEventReaderThreadProc(CUSBTransportData* data) {
    return UsbReaderThreadProc(data, kUsbEventRead);
}

uint32_t UsbDataReaderThreadProc(CUSBTransportData* data) {
    return UsbReaderThreadProc(data, kUsbDataRead);
}
