/*
 * Starts a program with fork and execv and talks to it over two pipes. ReadSome is the one place
 * that reads the output: it waits in poll up to a deadline and appends to the shared output
 * string, on which ReadUntil and Finish both loop. Finish reaps the process and sets pid to -1,
 * which tells the destructor that there is nothing left to kill.
 */
#include "tests/common/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

CChildProcess::CChildProcess(const std::vector<std::string>& argv, int inputFd,
                             const std::string& folder, int errorFd) {
    int inputPipe[2] = {-1, -1};
    int outputPipe[2];
    // With O_CLOEXEC the pipe ends don't leak into the started program; the copies dup2 makes on
    // descriptors 0 and 1 lack that flag and stay open.
    if ((inputFd < 0 && pipe2(inputPipe, O_CLOEXEC) != 0) || pipe2(outputPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    pid = fork();
    if (pid == 0) {
        dup2(inputFd >= 0 ? inputFd : inputPipe[0], STDIN_FILENO);
        dup2(outputPipe[1], STDOUT_FILENO);
        if (errorFd >= 0) {
            dup2(errorFd, STDERR_FILENO);
        }
        if (!folder.empty() && chdir(folder.c_str()) != 0) {
            _exit(126);
        }
        execv(args[0], args.data());
        _exit(127);
    }
    if (inputFd < 0) {
        close(inputPipe[0]);
        inputWrite = inputPipe[1];
    }
    // Our copy of the write end must go, otherwise read would not report the end of output after
    // the child exits.
    close(outputPipe[1]);
    outputRead = outputPipe[0];
}

CChildProcess::~CChildProcess() {
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    CloseInput();
    if (outputRead >= 0) {
        close(outputRead);
    }
}

void CChildProcess::WriteInput(const std::string& text) {
    if (inputWrite >= 0) {
        (void)!write(inputWrite, text.data(), text.size());
    }
}

void CChildProcess::CloseInput() {
    if (inputWrite >= 0) {
        close(inputWrite);
        inputWrite = -1;
    }
}

bool CChildProcess::ReadSome(std::chrono::steady_clock::time_point deadline) {
    // The cast drops fractions, so with 0.9 ms left the count is 0 and the call gives up.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (outputEnded || left.count() <= 0) {
        return false;
    }
    pollfd waiter{outputRead, POLLIN, 0};
    if (poll(&waiter, 1, static_cast<int>(left.count())) <= 0) {
        return false;
    }
    char buffer[4096];
    const ssize_t got = read(outputRead, buffer, sizeof buffer);
    if (got <= 0) {
        outputEnded = true;
        return false;
    }
    output.append(buffer, static_cast<size_t>(got));
    return true;
}

bool CChildProcess::ReadUntil(const std::function<bool(const std::string&)>& done,
                              std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done(output)) {
        if (!ReadSome(deadline)) {
            return done(output);
        }
    }
    return true;
}

int CChildProcess::Finish(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (ReadSome(deadline)) {
    }
    int status = 0;
    // Output can end before the process does, so the exit is polled every 5 ms until the same
    // deadline.
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return status;
        }
        usleep(5000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
    return -1;
}

int ExitCode(int waitStatus) {
    // The -1 that Finish gives for a killed process fails the first test, and death by a signal
    // fails WIFEXITED.
    return waitStatus >= 0 && WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
}
