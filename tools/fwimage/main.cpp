// fwimage: look into, convert and scramble firmware image files.
#include <cstdio>
#include <cstring>

#include "tools/fwimage/Commands.h"

namespace {

// Ties a command name to the function that runs it; the function's result becomes the exit status.
struct Command {
    const char* name;
    int (*run)(const Arguments&);
};

// Names are matched exactly, case included. A new command needs a row here and a line in
// PrintUsage.
const Command kCommands[] = {
    {"info", RunInfo},
    {"convert", RunConvert},
    {"xor", RunXor},
};

// Goes to standard output when asked for with --help, and to standard error after a mistake.
void PrintUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: fwimage info FILE [--base ADDR] [--launch ADDR]\n"
                 "       fwimage convert IN OUT [--base ADDR] [--launch ADDR]\n"
                 "       fwimage xor encode|decode KEYHEX IN OUT\n"
                 "formats by extension: .hex/.ihex (Intel HEX), .hcd (HCD), .bin (raw binary;\n"
                 "read at --base, written from the lowest address with gaps filled with FF)\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        PrintUsage(stdout);
        return kExitOk;
    }
    if (argc >= 2) {
        for (const Command& command : kCommands) {
            if (std::strcmp(argv[1], command.name) == 0) {
                // Drops the program and command names; with nothing after the command, the list is
                // empty.
                return command.run(Arguments(argv + 2, argv + argc));
            }
        }
        std::fprintf(stderr, "fwimage: unknown command %s\n", argv[1]);
    }
    PrintUsage(stderr);
    return kExitUsage;
}
