// The console the operator types at: testing for a key press without taking it out of the input,
// and the signals that ask a long-running command to stop.
#pragma once

namespace platform {

// While a watcher exists and the program runs in the foreground of a terminal on standard input,
// the terminal is in non-canonical mode without echo, so one key counts as a press without
// Enter. Its earlier mode comes back when the watcher is destroyed, when the process exits, and
// when a termination signal (Ctrl+C included) ends it. In the background of an interactive shell
// the terminal belongs to the foreground job: it is left alone and no key is seen there.
class CKeyPressWatcher {
  public:
    CKeyPressWatcher();
    CKeyPressWatcher(const CKeyPressWatcher&) = delete;
    CKeyPressWatcher& operator=(const CKeyPressWatcher&) = delete;
    ~CKeyPressWatcher();

    // True when input is waiting on standard input; nothing is read. Standard input at its end
    // (a closed pipe, /dev/null) or closed counts as a press too: no key can come any more.
    bool KeyPressWaiting() const;
};

// While it exists, the first interrupt, termination or hang-up signal (Ctrl+C, SIGTERM, SIGHUP)
// does not end the process at once: it is taken as a request to stop, so the work in hand can be
// wound up in order. A second such signal ends the process at once. Signals ignored by whoever
// started the program stay ignored. Terminal output never stops the process meanwhile, also in
// the background of a shell whose terminal stops background writers.
//
// When it is destroyed after a signal asked to stop, the process ends by that signal, as it
// would have without the request, so that the shell or supervisor sees how it ended.
class CStopSignals {
  public:
    CStopSignals();
    CStopSignals(const CStopSignals&) = delete;
    CStopSignals& operator=(const CStopSignals&) = delete;
    ~CStopSignals();

    bool StopRequested() const;
};

}  // namespace platform
