#include "platform/Console.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

// The terminal mode to restore, kept where a signal handler can reach it.
termios g_savedMode;
volatile sig_atomic_t g_modeChanged = 0;

constexpr int kRestoringSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void RestoreTerminal() {
    if (g_modeChanged != 0) {
        tcsetattr(STDIN_FILENO, TCSANOW, &g_savedMode);
        g_modeChanged = 0;
    }
}

// Puts the terminal back, then lets the signal end the process as it would have.
void RestoreAndReraise(int signalNumber) {
    RestoreTerminal();
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

void InstallRestoreHandlers() {
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    std::atexit(RestoreTerminal);
    for (int signalNumber : kRestoringSignals) {
        struct sigaction action {};
        sigaction(signalNumber, nullptr, &action);
        if (action.sa_handler == SIG_IGN) {
            continue;  // a signal ignored by the caller stays ignored
        }
        action.sa_handler = RestoreAndReraise;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        sigaction(signalNumber, &action, nullptr);
    }
}

}  // namespace

bool StreamStandardOutput() {
    return std::setvbuf(stdout, nullptr, _IOLBF, 0) == 0;
}

CKeyPressWatcher::CKeyPressWatcher() {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &g_savedMode) != 0) {
        return;
    }
    InstallRestoreHandlers();
    termios mode = g_savedMode;
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    g_modeChanged = 1;
    tcsetattr(STDIN_FILENO, TCSANOW, &mode);
}

CKeyPressWatcher::~CKeyPressWatcher() {
    RestoreTerminal();
}

bool CKeyPressWatcher::KeyPressWaiting() const {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 0) < 0) {
        return false;
    }
    return (input.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace platform
