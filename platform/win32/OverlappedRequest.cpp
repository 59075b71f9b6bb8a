#include "platform/win32/OverlappedRequest.h"

namespace platform::win32 {

COverlappedRequest::COverlappedRequest() : event(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

COverlappedRequest::~COverlappedRequest() {
    if (event != nullptr) {
        CloseHandle(event);
    }
}

OVERLAPPED* COverlappedRequest::Prepare() {
    overlapped = OVERLAPPED{};
    overlapped.hEvent = event;
    ResetEvent(event);
    return &overlapped;
}

COverlappedRequest::Start COverlappedRequest::Track(BOOL startResult) {
    pending = false;
    startError = 0;
    if (startResult != 0) {
        return Start::Completed;
    }
    startError = GetLastError();
    if (startError == ERROR_IO_PENDING) {
        pending = true;
        return Start::Pending;
    }
    return Start::Failed;
}

bool COverlappedRequest::Finish(HANDLE device, DWORD* count) {
    pending = false;
    *count = 0;
    return GetOverlappedResult(device, &overlapped, count, FALSE) != 0;
}

bool COverlappedRequest::CancelAndSettle(HANDLE device, uint32_t limitMs) {
    if (!pending) {
        return true;
    }
    CancelIoEx(device, &overlapped);
    if (WaitForSingleObject(event, limitMs) != WAIT_OBJECT_0) {
        return false;
    }
    DWORD ignored = 0;
    Finish(device, &ignored);
    return true;
}

}  // namespace platform::win32
