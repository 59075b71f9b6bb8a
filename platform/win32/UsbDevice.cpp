// The driver's device file on Windows: opened for writing, shared with other writers, for
// overlapped requests. Each request has its own record and completion event, so several threads
// can have requests in flight on one handle.
#include "platform/UsbDevice.h"

#include "platform/win32/EventImpl.h"

#include <windows.h>

namespace platform {

namespace {

static_assert(kUsbErrorInvalidFunction == ERROR_INVALID_FUNCTION &&
              kUsbErrorAccessDenied == ERROR_ACCESS_DENIED &&
              kUsbErrorInvalidHandle == ERROR_INVALID_HANDLE &&
              kUsbErrorInvalidData == ERROR_INVALID_DATA &&
              kUsbErrorInvalidParameter == ERROR_INVALID_PARAMETER &&
              kUsbErrorDeviceNotConnected == ERROR_DEVICE_NOT_CONNECTED &&
              kUsbErrorTimeout == ERROR_TIMEOUT);

// A request in flight, ended by its completion event; closes the event when it goes.
class CPendingRequest {
  public:
    CPendingRequest() : done(CreateEventW(nullptr, TRUE, FALSE, nullptr)) { record.hEvent = done; }
    CPendingRequest(const CPendingRequest&) = delete;
    CPendingRequest& operator=(const CPendingRequest&) = delete;
    ~CPendingRequest() {
        if (done != nullptr) {
            CloseHandle(done);
        }
    }
    bool IsValid() const { return done != nullptr; }
    OVERLAPPED* Record() { return &record; }
    HANDLE Done() const { return done; }

  private:
    OVERLAPPED record{};
    HANDLE done;
};

UsbControlOutcome Finished(BOOL ok, DWORD count) {
    UsbControlOutcome outcome;
    if (ok != 0) {
        outcome.result = UsbIoResult::Done;
        outcome.outputLength = count;
    } else {
        outcome.error = GetLastError();
    }
    return outcome;
}

class CWin32UsbDevice final : public CUsbDevice {
  public:
    CWin32UsbDevice(HANDLE handle, std::string file) : device(handle), deviceFile(std::move(file)) {}
    ~CWin32UsbDevice() override { CloseHandle(device); }

    const std::string& GetDeviceFile() const override { return deviceFile; }

    UsbControlOutcome Control(uint32_t code, std::span<const uint8_t> input,
                              std::span<uint8_t> output, CEvent* stopEvent,
                              uint32_t limitMs) override;

  private:
    HANDLE device;
    std::string deviceFile;
};

// A request that the stop event or the limit ends is cancelled, and waited for until the system
// has let go of the caller's buffers.
UsbControlOutcome CWin32UsbDevice::Control(uint32_t code, std::span<const uint8_t> input,
                                           std::span<uint8_t> output, CEvent* stopEvent,
                                           uint32_t limitMs) {
    CPendingRequest request;
    if (!request.IsValid() || (stopEvent != nullptr && !stopEvent->IsValid())) {
        return Finished(FALSE, 0);
    }
    DWORD count = 0;
    BOOL ok = DeviceIoControl(device, code, const_cast<uint8_t*>(input.data()),
                              static_cast<DWORD>(input.size()), output.data(),
                              static_cast<DWORD>(output.size()), &count, request.Record());
    if (ok != 0 || GetLastError() != ERROR_IO_PENDING) {
        return Finished(ok, count);
    }
    HANDLE waits[2] = {request.Done(), stopEvent != nullptr ? stopEvent->GetImpl().handle : nullptr};
    const DWORD woken = WaitForMultipleObjects(stopEvent != nullptr ? 2 : 1, waits, FALSE, limitMs);
    if (woken == WAIT_OBJECT_0) {
        return Finished(GetOverlappedResult(device, request.Record(), &count, FALSE), count);
    }
    CancelIoEx(device, request.Record());
    GetOverlappedResult(device, request.Record(), &count, TRUE);
    UsbControlOutcome outcome;
    if (woken == WAIT_OBJECT_0 + 1) {
        outcome.result = UsbIoResult::Stopped;
    } else {
        outcome.error = woken == WAIT_TIMEOUT ? kUsbErrorTimeout : GetLastError();
    }
    return outcome;
}

}  // namespace

// Write access only, shared with other writers: the driver decides who may talk to it, through
// its exclusive-access request.
std::unique_ptr<CUsbDevice> OpenUsbDevice(const std::string& deviceFile) {
    HANDLE device = CreateFileA(deviceFile.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (device == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    return std::make_unique<CWin32UsbDevice>(device, deviceFile);
}

}  // namespace platform
