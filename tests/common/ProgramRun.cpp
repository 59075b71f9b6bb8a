/*
 * Runs a command line through popen with standard error joined to the pipe, and builds program
 * paths on DOVREL_BIN_DIR.
 */
#include "tests/common/ProgramRun.h"

#include <sys/wait.h>

#include <cstdio>

ProgramRun RunShell(const std::string& commandLine) {
    ProgramRun run;
    std::FILE* pipe = popen((commandLine + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    size_t got = 0;
    // Reading to the end before pclose keeps a program with much output from blocking on a full
    // pipe.
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.output.append(buffer, got);
    }
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

std::string ProgramPath(const std::string& program) {
    return std::string(DOVREL_BIN_DIR) + "/" + program;
}

ProgramRun RunProgram(const std::string& program, const std::string& arguments) {
    return RunShell(ProgramPath(program) + " " + arguments);
}
