// The command line: one command word, a port and the command's arguments per invocation.
#pragma once

// Validates the arguments against the command table, runs the command and returns the exit
// status: 1 for success; 0 for failure, a usage text or the help listing.
int RunCommandLine(int argc, char** argv);
