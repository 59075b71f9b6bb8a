// Threads with an exit code, a timed wait for their end and priorities.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace platform {

enum class ThreadPriority { Normal, TimeCritical };

class CThread {
  public:
    using Body = std::function<uint32_t()>;

    CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;
    // Joins the thread if it is still running: a thread never outlives its object.
    ~CThread();

    // Starts body on a new thread with the default stack size. False when the system refused.
    bool Start(Body body);
    bool IsStarted() const;
    // Tries to change the priority; false when the system does not permit it.
    bool SetPriority(ThreadPriority priority);
    // True once the body has returned, within the time-out.
    bool WaitForExit(uint32_t timeoutMs);
    // Blocks until the thread has ended and releases it; afterwards IsStarted() is false.
    void Join();
    // The body's result; meaningful after the thread has ended.
    uint32_t GetExitCode() const;

    struct Impl;
    Impl& GetImpl() const { return *impl; }

  private:
    std::unique_ptr<Impl> impl;
};

// True when every started thread among them has ended within the time-out.
bool WaitForThreadsToExit(std::span<CThread* const> threads, uint32_t timeoutMs);

// Raises the whole process to the highest scheduling class the system allows. False when it is
// not permitted; callers carry on at normal priority.
bool RaiseProcessPriority();

}  // namespace platform
