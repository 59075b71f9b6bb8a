// The console the operator types at: testing for a key press without taking it out of the input.
#pragma once

namespace platform {

// Makes standard output reach a pipe or a file as it is printed, as it reaches a terminal: by
// lines where the C library buffers by lines, unbuffered where its "line buffering" is full
// buffering (Windows). False when the C library refused.
bool StreamStandardOutput();

// While a watcher exists, a terminal on standard input is in non-canonical mode without echo, so
// one key counts as a press without Enter. Its earlier mode comes back when the watcher is
// destroyed, when the process exits, and when a termination signal (Ctrl+C included) ends it.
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

}  // namespace platform
