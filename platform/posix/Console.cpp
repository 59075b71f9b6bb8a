#include "platform/Console.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

// The terminal mode to restore, and the stop request, kept where a signal handler can reach them.
termios g_savedMode;
volatile sig_atomic_t g_modeChanged = 0;
volatile sig_atomic_t g_stopWanted = 0;  // a CStopSignals exists
volatile sig_atomic_t g_stopSignal = 0;  // the signal that asked to stop, 0 for none

constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void RestoreTerminal() {
    if (g_modeChanged != 0) {
        tcsetattr(STDIN_FILENO, TCSANOW, &g_savedMode);
        g_modeChanged = 0;
    }
}

// Puts the terminal back, then lets the signal end the process as it would have.
void EndBySignal(int signalNumber) {
    RestoreTerminal();
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

void OnTerminationSignal(int signalNumber) {
    if (g_stopWanted != 0 && g_stopSignal == 0 && signalNumber != SIGQUIT) {
        g_stopSignal = signalNumber;
        return;
    }
    EndBySignal(signalNumber);
}

void InstallTerminationHandlers() {
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    std::atexit(RestoreTerminal);
    for (int signalNumber : kTerminationSignals) {
        struct sigaction action {};
        sigaction(signalNumber, nullptr, &action);
        if (action.sa_handler == SIG_IGN) {
            continue;  // a signal ignored by the caller stays ignored
        }
        action.sa_handler = OnTerminationSignal;
        sigemptyset(&action.sa_mask);
        // Output in progress carries on after a stop request.
        action.sa_flags = SA_RESTART;
        sigaction(signalNumber, &action, nullptr);
    }
}

bool InputIsTerminal() {
    return isatty(STDIN_FILENO) != 0;
}

// Another process group owns the terminal: we run in the background of an interactive shell.
// A terminal that is not our controlling terminal has no owner to ask and counts as ours.
bool InBackground() {
    const pid_t owner = tcgetpgrp(STDIN_FILENO);
    return owner > 0 && owner != getpgrp();
}

// Single-key mode, once, and only in the foreground: changing the mode from the background would
// change it under the foreground job (and stop us until brought forward).
void EnterSingleKeyMode() {
    if (g_modeChanged != 0 || !InputIsTerminal() || InBackground() ||
        tcgetattr(STDIN_FILENO, &g_savedMode) != 0) {
        return;
    }
    InstallTerminationHandlers();
    termios mode = g_savedMode;
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    g_modeChanged = 1;
    tcsetattr(STDIN_FILENO, TCSANOW, &mode);
}

struct sigaction g_savedTtouAction {};

}  // namespace

CKeyPressWatcher::CKeyPressWatcher() {
    EnterSingleKeyMode();
}

CKeyPressWatcher::~CKeyPressWatcher() {
    RestoreTerminal();
}

bool CKeyPressWatcher::KeyPressWaiting() const {
    if (InputIsTerminal()) {
        // In the background the keys typed belong to the foreground job; a job brought to the
        // foreground later takes single keys from then on.
        if (InBackground()) {
            return false;
        }
        EnterSingleKeyMode();
    }
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 0) < 0) {
        return false;
    }
    return (input.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

CStopSignals::CStopSignals() {
    g_stopSignal = 0;
    g_stopWanted = 1;
    InstallTerminationHandlers();
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGTTOU, &ignore, &g_savedTtouAction);
}

CStopSignals::~CStopSignals() {
    g_stopWanted = 0;
    // The terminal goes back while background writes to it are still allowed.
    RestoreTerminal();
    sigaction(SIGTTOU, &g_savedTtouAction, nullptr);
    if (g_stopSignal != 0) {
        std::fflush(stdout);
        EndBySignal(g_stopSignal);
    }
}

bool CStopSignals::StopRequested() const {
    return g_stopSignal != 0;
}

}  // namespace platform
