/*
 * Runs a callable on a Win32 thread and keeps its exit code after the handle is closed. The open
 * handle marks a thread as started, from Start until Join, even when the body has already
 * returned. A started thread must be joined before Start can succeed again.
 */
#include "platform/Thread.h"

#include <windows.h>

#include <vector>

namespace platform {

struct CThread::Impl {
    HANDLE handle = nullptr;
    DWORD id = 0;
    Body body;
    // Kept once the thread has been joined and its handle closed.
    uint32_t exitCode = 0;
};

namespace {

DWORD WINAPI RunBody(void* state) {
    return static_cast<CThread::Impl*>(state)->body();
}

}  // namespace

CThread::CThread() : impl(std::make_unique<Impl>()) {}

CThread::~CThread() {
    // The running body lives in impl, so the thread must end before impl is freed.
    Join();
}

bool CThread::Start(Body body) {
    if (IsStarted()) {
        return false;
    }
    // Stored before the thread is created, since RunBody may call it at once.
    impl->body = std::move(body);
    impl->exitCode = 0;
    impl->handle = CreateThread(nullptr, 0, RunBody, impl.get(), 0, &impl->id);
    if (impl->handle == nullptr) {
        impl->body = nullptr;
        return false;
    }
    return true;
}

bool CThread::IsStarted() const {
    return impl->handle != nullptr;
}

bool CThread::SetPriority(ThreadPriority priority) {
    int level = priority == ThreadPriority::TimeCritical ? THREAD_PRIORITY_TIME_CRITICAL
                                                         : THREAD_PRIORITY_NORMAL;
    return IsStarted() && SetThreadPriority(impl->handle, level) != 0;
}

bool CThread::WaitForExit(uint32_t timeoutMs) {
    // A thread that was not started counts as exited; a finished one keeps its handle until Join.
    return !IsStarted() || WaitForSingleObject(impl->handle, timeoutMs) == WAIT_OBJECT_0;
}

void CThread::Join() {
    if (impl->handle == nullptr) {
        return;
    }
    WaitForSingleObject(impl->handle, INFINITE);
    DWORD code = 0;
    // The code must be read before the handle is closed; GetExitCode returns the kept copy
    // afterwards.
    if (GetExitCodeThread(impl->handle, &code) != 0) {
        impl->exitCode = code;
    }
    CloseHandle(impl->handle);
    impl->handle = nullptr;
    impl->body = nullptr;
}

uint32_t CThread::GetExitCode() const {
    DWORD code = 0;
    if (impl->handle != nullptr && GetExitCodeThread(impl->handle, &code) != 0) {
        return code;
    }
    return impl->exitCode;
}

bool WaitForThreadsToExit(std::span<CThread* const> threads, uint32_t timeoutMs) {
    std::vector<HANDLE> handles;
    for (CThread* thread : threads) {
        if (thread != nullptr && thread->IsStarted()) {
            handles.push_back(thread->GetImpl().handle);
        }
    }
    // WaitForMultipleObjects rejects a count of zero, so having nothing to wait for is answered
    // here.
    if (handles.empty()) {
        return true;
    }
    const auto count = static_cast<DWORD>(handles.size());
    return WaitForMultipleObjects(count, handles.data(), TRUE, timeoutMs) < WAIT_OBJECT_0 + count;
}

// Without the privilege for the real-time class the system grants the high class and still
// reports success.
bool RaiseProcessPriority() {
    return SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS) != 0;
}

}  // namespace platform
