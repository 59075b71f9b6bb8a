#include "platform/Thread.h"

#include "platform/Event.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

struct CThread::Impl {
    std::thread thread;
    // Set when the body has returned, so that the end of a thread can be waited for with a
    // time-out, which std::thread::join cannot do.
    CEvent exited{CEvent::ManualReset};
    std::atomic<uint32_t> exitCode{0};
};

CThread::CThread() : impl(std::make_unique<Impl>()) {}

CThread::~CThread() {
    Join();
}

bool CThread::Start(Body body) {
    if (IsStarted() || !impl->exited.IsValid() || !impl->exited.Reset()) {
        return false;
    }
    Impl* state = impl.get();
    try {
        impl->thread = std::thread([state, run = std::move(body)] {
            state->exitCode.store(run());
            state->exited.Set();
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

bool CThread::IsStarted() const {
    return impl->thread.joinable();
}

bool CThread::SetPriority(ThreadPriority priority) {
    if (!IsStarted()) {
        return false;
    }
    sched_param param{};
    int policy = SCHED_OTHER;
    if (priority == ThreadPriority::TimeCritical) {
        policy = SCHED_FIFO;
        param.sched_priority = sched_get_priority_max(SCHED_FIFO);
    }
    // Without the privilege for real-time scheduling this fails with EPERM.
    return pthread_setschedparam(impl->thread.native_handle(), policy, &param) == 0;
}

bool CThread::WaitForExit(uint32_t timeoutMs) {
    return !IsStarted() || impl->exited.Wait(timeoutMs);
}

void CThread::Join() {
    if (impl->thread.joinable()) {
        impl->thread.join();
    }
}

uint32_t CThread::GetExitCode() const {
    return impl->exitCode.load();
}

bool WaitForThreadsToExit(std::span<CThread* const> threads, uint32_t timeoutMs) {
    std::vector<CEvent*> exitEvents;
    for (CThread* thread : threads) {
        if (thread != nullptr && thread->IsStarted()) {
            exitEvents.push_back(&thread->GetImpl().exited);
        }
    }
    return exitEvents.empty() || WaitForAllEvents(exitEvents, timeoutMs);
}

bool RaiseProcessPriority() {
    // The strongest raise a process can make for itself without switching its own threads to
    // real-time scheduling; needs CAP_SYS_NICE.
    return setpriority(PRIO_PROCESS, 0, -20) == 0;
}

}  // namespace platform
