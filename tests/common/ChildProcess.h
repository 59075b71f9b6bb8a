// Runs a program with pipes on its standard input and output, with every wait bounded.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class CChildProcess {
  public:
    // Starts argv[0] with the given arguments. Standard input is a pipe the test writes to,
    // unless inputFd names another descriptor to use instead. The program runs in folder when
    // one is given, otherwise in ours. Standard error is ours, or errorFd when one is given.
    explicit CChildProcess(const std::vector<std::string>& argv, int inputFd = -1,
                           const std::string& folder = "", int errorFd = -1);
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;
    ~CChildProcess();

    pid_t Pid() const { return pid; }
    void WriteInput(const std::string& text);
    void CloseInput();

    // Collects standard output until done(output so far) holds; false when the time ran out or
    // the output ended first.
    bool ReadUntil(const std::function<bool(const std::string&)>& done,
                   std::chrono::milliseconds limit);
    // Collects the rest of standard output and waits for the end. Returns the wait status, or
    // -1 when the process had to be killed because it did not end in time.
    int Finish(std::chrono::milliseconds limit);

    const std::string& Output() const { return output; }

  private:
    bool ReadSome(std::chrono::steady_clock::time_point deadline);

    pid_t pid = -1;
    int inputWrite = -1;
    int outputRead = -1;
    bool outputEnded = false;
    std::string output;
};

// The exit status of a process that exited normally, or -1.
int ExitCode(int waitStatus);
