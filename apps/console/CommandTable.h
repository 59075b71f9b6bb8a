// The commands dovrel knows: one row each, with everything the command line needs to know of it.
#pragma once

#include <optional>
#include <vector>

#include "apps/console/CommandArguments.h"
#include "apps/console/PortParameters.h"

// A command's exit status, or nothing when its arguments are refused (its usage is printed).
using CommandResult = std::optional<int>;

constexpr int kAnyMore = -1;

struct CommandRow {
    const char* word;  // compared without regard to case
    // How many arguments may follow the port.
    int fewestArguments;
    int mostArguments;  // or kAnyMore
    // The kind and accepted values of each argument, in order.
    std::vector<ArgumentRule> rules;
    // Whether the converted arguments are accepted; null means every one must be.
    bool (*accepts)(const CCommandArguments& arguments);
    const char* usage;    // the usage line, also shown in the help listing
    const char* details;  // printed after the usage line when its arguments are refused
    CommandResult (*run)(const CCommandArguments& arguments, PortParameters parameters);
};

// The row for a command word, or null.
const CommandRow* FindCommand(const char* word);

// The usage line and, with details, its explanation lines.
void PrintUsage(const CommandRow& command, bool details);

// The banner and every usage line without details.
void PrintHelpListing();
