// Runs one of the project's programs through the shell and collects its exit status and
// everything it printed (standard output and standard error together).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct ProgramRun {
    int status = -1;  // exit status, -1 when it did not exit normally
    std::string output;
};

ProgramRun RunShell(const std::string& commandLine);
// A program of build/bin with the rest of the command line as the shell reads it.
ProgramRun RunProgram(const std::string& program, const std::string& arguments);
inline ProgramRun Boardsim(const std::string& arguments) {
    return RunProgram("boardsim", arguments);
}
// An address as boardsim's calls take it and print it: "0x%08X".
inline std::string BoardsimAddress(uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", address);
    return text;
}
std::string ProgramPath(const std::string& program);
