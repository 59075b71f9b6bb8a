#include "tests/common/DovrelRunner.h"

#include <cstdio>
#include <sstream>

#include "tests/common/ChildProcess.h"

namespace {

constexpr std::chrono::seconds kProcessLimit{30};

}  // namespace

std::string DovrelPath() {
    return std::string(DOVREL_BIN_DIR) + "/dovrel";
}

DovrelRun RunDovrel(const std::vector<std::string>& args, const std::string& input) {
    return RunDovrelIn("", args, input);
}

DovrelRun RunDovrelIn(const std::string& folder, const std::vector<std::string>& args,
                      const std::string& input) {
    std::vector<std::string> argv{DovrelPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    CChildProcess dovrel(argv, -1, folder);
    dovrel.WriteInput(input);
    dovrel.CloseInput();
    const int status = dovrel.Finish(kProcessLimit);
    return {dovrel.Output(), ExitCode(status)};
}

std::string Dump(const std::string& hexBytes) {
    std::istringstream in(hexBytes);
    std::string text;
    std::string pair;
    unsigned index = 0;
    char line[16];
    while (in >> pair) {
        if (index % 16 == 0) {
            std::snprintf(line, sizeof line, "%04X <", index);
            text += line;
        }
        text += " " + pair;
        if (++index % 16 == 0) {
            text += " >\n";
        }
    }
    return text + " >\n";
}
