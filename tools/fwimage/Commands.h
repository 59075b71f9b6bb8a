// The fwimage commands. Each takes the arguments after its name, prints its result on standard
// output and any error as one line on standard error, and returns the exit status.
#pragma once

#include <string>
#include <vector>

using Arguments = std::vector<std::string>;

int RunInfo(const Arguments& args);
int RunConvert(const Arguments& args);
int RunXor(const Arguments& args);

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int Fail(const std::string& message);
