/*
 * Carries one overlapped request at a time through a fixed order: Prepare, the system call that
 * starts it, Track, then Finish or CancelAndSettle. While pending is true, Prepare must not run,
 * since it wipes the record the system still uses.
 */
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
    *count = 0;
    if (GetOverlappedResult(device, &overlapped, count, FALSE) != 0) {
        pending = false;
        return true;
    }
    pending = GetLastError() == ERROR_IO_INCOMPLETE;
    return false;
}

bool COverlappedRequest::CancelAndSettle(HANDLE device, uint32_t limitMs) {
    if (!pending) {
        return true;
    }
    CancelIoEx(device, &overlapped);
    // The wait and the polling share one deadline: with limitMs 5000 and a signal after 4900 ms,
    // about 100 ms remain.
    const ULONGLONG end = GetTickCount64() + limitMs;
    if (WaitForSingleObject(event, limitMs) != WAIT_OBJECT_0) {
        return false;
    }
    DWORD ignored = 0;
    // A cancelled request makes Finish fail with pending false, which ends the loop as settled.
    while (!Finish(device, &ignored) && pending) {
        if (GetTickCount64() >= end) {
            return false;
        }
        Sleep(1);
    }
    return true;
}

}  // namespace platform::win32
