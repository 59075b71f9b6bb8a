// hcisim: a simulated Bluetooth controller on a pseudo-terminal.
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <string>

#include "sim/hci/CommandLog.h"
#include "sim/hci/ControllerModel.h"
#include "sim/hci/LinePacer.h"
#include "sim/hci/PtyEndpoint.h"
#include "sim/hci/SimulatorOptions.h"
#include "sim/hci/UsbServe.h"
#include "sim/hci/WakeTime.h"
#include "transport/HciTrace.h"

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

// A byte on its way to the host, due when its stop bit is through.
struct ByteInFlight {
    Clock::time_point due;
    uint8_t byte;
};

// Moves bytes between the pty and the model. With pacing, each reply byte reaches the host only
// once the host's bytes would have crossed a UART at the host's rate and the reply up to that
// byte would have crossed it back; without, at once.
class CLink {
  public:
    CLink(CPtyEndpoint& endpointIn, CControllerModel& modelIn, CCommandLog& logIn, bool pacedIn)
        : endpoint(endpointIn), model(modelIn), log(logIn), paced(pacedIn) {}

    std::optional<Clock::time_point> NextDue() const {
        std::optional<Clock::time_point> due = model.NextTimedEvent();
        if (!toHost.empty()) {
            due = due ? std::min(*due, toHost.front().due) : toHost.front().due;
        }
        return due;
    }

    // The model answers at once, but the reply is due only once the command's last byte would
    // have crossed the line and the reply itself would have crossed it back.
    // False once the link dropped.
    bool ReadFromHost(Clock::time_point now) {
        uint8_t buffer[4096];
        log.SetLineRate(endpoint.LineRate());
        const size_t count = endpoint.ReadAvailable(buffer, sizeof buffer);
        if (count == 0) {
            return true;
        }
        const Clock::time_point arrived = pacer.HostBytesArrive(count, now, Rate());
        const Bytes reply = model.ReceiveFromHost(buffer, count, arrived);
        if (model.LinkDropRequested()) {
            return false;
        }
        SendToHost(reply, arrived);
        return true;
    }

    // Hands the host what is due.
    void Advance(Clock::time_point now) {
        SendToHost(model.RunTimedEvents(now), now);
        Bytes due;
        while (!toHost.empty() && toHost.front().due <= now) {
            due.push_back(toHost.front().byte);
            toHost.pop_front();
        }
        if (!due.empty()) {
            endpoint.Write(due);
        }
    }

    // The host closed the device: what it would have read is lost.
    void HostGone() {
        toHost.clear();
        model.HostLinkClosed();
        endpoint.HostClosed();
    }

  private:
    uint32_t Rate() const { return paced ? endpoint.LineRate() : 0; }

    // Byte after byte, as a UART shifts them out: the host may take the first ones while the
    // last are still on the line.
    void SendToHost(const Bytes& bytes, Clock::time_point ready) {
        const uint32_t rate = Rate();
        for (const uint8_t byte : bytes) {
            toHost.push_back({pacer.ControllerBytesArrive(1, ready, rate), byte});
        }
    }

    CPtyEndpoint& endpoint;
    CControllerModel& model;
    CCommandLog& log;
    const bool paced;
    CLinePacer pacer;
    std::deque<ByteInFlight> toHost;
};

// Waking from a timed wait can be late by a good part of a millisecond, more than a UART byte
// takes; so the wait ends this much early and the rest is spent watching the clock.
constexpr auto kSpinMargin = std::chrono::microseconds(300);

void Serve(CPtyEndpoint& endpoint, CLink& link, const sigset_t& waitMask) {
    constexpr timespec kHostAbsentPause{0, 10 * 1000 * 1000};
    bool hostAttached = false;
    while (g_stopRequested == 0) {
        const std::optional<Clock::time_point> due = link.NextDue();
        std::optional<Clock::time_point> wake = due;
        if (wake) {
            *wake -= kSpinMargin;
        }
        const timespec wait = TimeUntil(wake, Clock::now());
        pollfd waiter{endpoint.Descriptor(), POLLIN, 0};
        const int ready = ppoll(&waiter, 1, &wait, &waitMask);
        if (ready < 0 && errno != EINTR) {
            std::perror("hcisim: poll");
            return;
        }
        if (ready > 0 && (waiter.revents & POLLIN) != 0) {
            hostAttached = true;
            if (!link.ReadFromHost(Clock::now())) {
                return;
            }
        } else if (ready > 0 && (waiter.revents & POLLHUP) != 0) {
            // No host has the device open; the pty reports that until one opens it again.
            if (hostAttached) {
                link.HostGone();
                hostAttached = false;
            }
            ppoll(nullptr, 0, &kHostAbsentPause, &waitMask);
        } else if (ready == 0 && due) {
            while (Clock::now() < *due) {
            }
        }
        link.Advance(Clock::now());
    }
}

// A UART is hardware: other work on the machine does not delay its bytes. Where the system
// permits, run at a real-time priority (below the console's worker threads, which take the
// highest); otherwise carry on as we are.
void KeepTimeLikeHardware() {
    sched_param param{};
    param.sched_priority =
        (sched_get_priority_min(SCHED_FIFO) + sched_get_priority_max(SCHED_FIFO)) / 2;
    sched_setscheduler(0, SCHED_FIFO, &param);
}

// Reports how serving ended; whatever unfinished bytes the host left still belong in the log,
// and the RAM the download filled goes to its file.
int Finish(const std::string& serveError, CControllerModel& model,
           const SimulatorOptions& options) {
    if (!serveError.empty()) {
        std::fprintf(stderr, "hcisim: %s\n", serveError.c_str());
        return 1;
    }
    model.HostLinkClosed();
    if (!options.ramImagePath.empty()) {
        const std::string ramError = model.Loader().Ram().WriteToFile(options.ramImagePath);
        if (!ramError.empty()) {
            std::fprintf(stderr, "hcisim: %s\n", ramError.c_str());
            return 1;
        }
    }
    return 0;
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
    // Paced replies are due to the microsecond; the default timer slack would add tens of them.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    if (options.paced) {
        KeepTimeLikeHardware();
    }

    CCommandLog log;
    if (!options.logPath.empty()) {
        const std::string error = log.Open(options.logPath);
        if (!error.empty()) {
            std::fprintf(stderr, "hcisim: %s\n", error.c_str());
            return 1;
        }
    }
    const std::unique_ptr<CHciTrace> trace = OpenHciTrace(options.btsnoopPath.c_str(), "hcisim");
    CControllerModel model(options.controller, &log);
    if (!options.usbPort.empty()) {
        return Finish(ServeUsbDevice(options.usbPort, options.usbAccessRefused, model, trace.get(),
                                     waitMask, g_stopRequested),
                      model, options);
    }
    CPtyEndpoint endpoint;
    const std::string error = endpoint.Open(options.linkPath);
    if (!error.empty()) {
        std::fprintf(stderr, "hcisim: %s\n", error.c_str());
        return 1;
    }
    endpoint.SetTrace(trace.get());
    endpoint.Write(options.staleBytes);  // in place before anyone can open the device
    std::printf("%s\n", endpoint.DevicePath().c_str());
    std::fflush(stdout);

    CLink link(endpoint, model, log, options.paced);
    Serve(endpoint, link, waitMask);
    return Finish("", model, options);
}
