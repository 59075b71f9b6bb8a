// hcisim: a simulated Bluetooth controller on a pseudo-terminal.
#include <poll.h>
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "sim/hci/CommandLog.h"
#include "sim/hci/ControllerModel.h"
#include "sim/hci/PtyEndpoint.h"
#include "sim/hci/SimulatorOptions.h"

namespace {

using namespace hcisim;
using Clock = CControllerModel::Clock;

volatile sig_atomic_t g_stopRequested = 0;

void RequestStop(int) {
    g_stopRequested = 1;
}

// SIGTERM and SIGINT stay blocked except inside ppoll, so a stop request can never slip in
// between the flag test and the wait.
sigset_t InstallStopHandlers() {
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGINT);
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &blocked, &previous);
    sigdelset(&previous, SIGTERM);
    sigdelset(&previous, SIGINT);
    return previous;
}

timespec TimeUntil(std::optional<Clock::time_point> due, Clock::time_point now) {
    // With nothing scheduled, wake now and then anyway; it costs nothing.
    auto wait = std::chrono::nanoseconds(std::chrono::seconds(1));
    if (due) {
        wait = std::max(std::chrono::nanoseconds(0), std::min(wait, *due - now));
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
    return timespec{static_cast<time_t>(seconds.count()),
                    static_cast<long>((wait - seconds).count())};
}

void Serve(CPtyEndpoint& endpoint, CControllerModel& model, CCommandLog& log, bool paced,
           const sigset_t& waitMask) {
    constexpr timespec kHostAbsentPause{0, 10 * 1000 * 1000};
    bool hostAttached = false;
    uint8_t buffer[4096];
    while (g_stopRequested == 0) {
        const timespec wait = TimeUntil(model.NextTimedEvent(), Clock::now());
        pollfd waiter{endpoint.Descriptor(), POLLIN, 0};
        const int ready = ppoll(&waiter, 1, &wait, &waitMask);
        if (ready < 0 && errno != EINTR) {
            std::perror("hcisim: poll");
            return;
        }
        if (ready > 0 && (waiter.revents & POLLIN) != 0) {
            hostAttached = true;
            log.SetLineRate(endpoint.LineRate());
            const size_t count = endpoint.ReadAvailable(buffer, sizeof buffer);
            endpoint.Write(model.ReceiveFromHost(buffer, count, Clock::now()), paced);
        } else if (ready > 0 && (waiter.revents & POLLHUP) != 0) {
            // No host has the device open; the pty reports that until one opens it again.
            if (hostAttached) {
                model.HostLinkClosed();
                hostAttached = false;
            }
            ppoll(nullptr, 0, &kHostAbsentPause, &waitMask);
        }
        endpoint.Write(model.RunTimedEvents(Clock::now()), paced);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(kUsageText, stdout);
        return 0;
    }
    SimulatorOptions options;
    const std::string optionError = ParseSimulatorOptions(argc, argv, &options);
    if (!optionError.empty()) {
        std::fprintf(stderr, "hcisim: %s\n%s", optionError.c_str(), kUsageText);
        return 2;
    }
    const sigset_t waitMask = InstallStopHandlers();

    CCommandLog log;
    if (!options.logPath.empty()) {
        const std::string error = log.Open(options.logPath);
        if (!error.empty()) {
            std::fprintf(stderr, "hcisim: %s\n", error.c_str());
            return 1;
        }
    }
    CPtyEndpoint endpoint;
    const std::string error = endpoint.Open(options.linkPath);
    if (!error.empty()) {
        std::fprintf(stderr, "hcisim: %s\n", error.c_str());
        return 1;
    }
    CControllerModel model(options.controller, &log);
    std::printf("%s\n", endpoint.DevicePath().c_str());
    std::fflush(stdout);

    Serve(endpoint, model, log, options.paced, waitMask);
    // Whatever unfinished bytes the host left still belong in the log.
    model.HostLinkClosed();
    return 0;
}
