#include "platform/Console.h"

#include <conio.h>
#include <windows.h>

#include <atomic>
#include <cstdio>

namespace platform {

namespace {

// Redirected input: bytes waiting in a pipe count as a press, and so does its end, since no
// key can come any more. Any other failure to look into the pipe tells nothing.
bool PipeHasInputOrEnded(HANDLE input) {
    DWORD available = 0;
    if (PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr) != 0) {
        return available != 0;
    }
    return GetLastError() == ERROR_BROKEN_PIPE;
}

constexpr DWORD kNoStopRequest = 0xFFFFFFFF;

// A CStopSignals exists, and the console event that asked to stop. The handler runs on a thread
// of its own.
std::atomic<bool> g_stopWanted{false};
std::atomic<DWORD> g_stopEvent{kNoStopRequest};

// Ctrl+C and Ctrl+Break: the first is a stop request, a later one ends the process at once (the
// default handling). Closing the console window, logging off and shutting down end the process
// whatever a handler answers, so they are left to the default.
BOOL WINAPI OnConsoleControl(DWORD type) {
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) {
        return FALSE;
    }
    DWORD none = kNoStopRequest;
    return g_stopWanted.load() && g_stopEvent.compare_exchange_strong(none, type) ? TRUE : FALSE;
}

}  // namespace

// The runtime's _IOLBF buffers fully and holds a pipe's output back until exit; without a
// buffer each printf reaches the pipe at once.
bool StreamStandardOutput() {
    return std::setvbuf(stdout, nullptr, _IONBF, 0) == 0;
}

// A console needs no mode change: the runtime's key test sees single keys without Enter.
CKeyPressWatcher::CKeyPressWatcher() = default;

CKeyPressWatcher::~CKeyPressWatcher() = default;

// A console is asked for a key without taking it out. Input redirected from elsewhere follows
// the same rule as on other systems: waiting input or its end counts as a press.
bool CKeyPressWatcher::KeyPressWaiting() const {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE) {
        return true;  // no standard input at all
    }
    DWORD mode = 0;
    if (GetConsoleMode(input, &mode) != 0) {
        return _kbhit() != 0;
    }
    switch (GetFileType(input)) {
        case FILE_TYPE_PIPE:
            return PipeHasInputOrEnded(input);
        case FILE_TYPE_DISK:
            return true;  // a file always has input or its end
        case FILE_TYPE_CHAR:
            return true;  // a device that is not a console, such as NUL, gives only its end
        default:
            return false;
    }
}

// A console's Ctrl+C that the starter switched off (a process started in a new group) stays off:
// the system then calls no handler for it.
CStopSignals::CStopSignals() {
    g_stopEvent.store(kNoStopRequest);
    g_stopWanted.store(true);
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

// After a stop request the process ends as Ctrl+C would have ended it, with the same exit code.
CStopSignals::~CStopSignals() {
    g_stopWanted.store(false);
    SetConsoleCtrlHandler(OnConsoleControl, FALSE);
    if (StopRequested()) {
        std::fflush(stdout);
        ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
    }
}

bool CStopSignals::StopRequested() const {
    return g_stopEvent.load() != kNoStopRequest;
}

}  // namespace platform
