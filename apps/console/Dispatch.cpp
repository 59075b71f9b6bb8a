/*
 * Turns one command line into one command run: the word selects a table row, the row's counts,
 * rules and check must approve the arguments in that order, and only then does its function run.
 */
#include "apps/console/Dispatch.h"

#include "apps/console/CommandTable.h"

namespace {

constexpr int kFirstArgument = 3;  // after the program name, the command word and the port

bool CountFits(const CommandRow& command, int count) {
    return count >= command.fewestArguments &&
           (command.mostArguments == kAnyMore || count <= command.mostArguments);
}

// The command's exit status, or nothing when its arguments are refused.
CommandResult Run(const CommandRow& command, int argc, char** argv) {
    const int count = argc - kFirstArgument;
    // With a command word but no port, argc is 2 and count is -1, refused here before argv + 3 is
    // formed.
    if (count < 0 || !CountFits(command, count)) {
        return std::nullopt;
    }
    const CCommandArguments arguments(command.rules, argv + kFirstArgument, count);
    // A row's own check replaces AllAccepted, so it must deal with refused arguments itself.
    const bool accepted =
        command.accepts != nullptr ? command.accepts(arguments) : arguments.AllAccepted();
    if (!accepted) {
        return std::nullopt;
    }
    PortParameters parameters;
    parameters.port = argv[2];
    return command.run(arguments, parameters);
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
    const CommandRow* command = argc >= 2 ? FindCommand(argv[1]) : nullptr;
    if (command == nullptr) {
        PrintHelpListing();
        return 0;
    }
    const CommandResult result = Run(*command, argc, argv);
    if (!result) {
        PrintUsage(*command, true);
        return 0;
    }
    return *result;
}
