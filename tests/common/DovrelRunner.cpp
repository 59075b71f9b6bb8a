/*
 * Runs the binary through CChildProcess with its standard error sent to a temporary file, so that
 * only standard output needs a pipe reader. The input is written and closed before Finish collects
 * the output, and the error file is read once the process is gone.
 */
#include "tests/common/DovrelRunner.h"

#include <cstdio>
#include <memory>
#include <sstream>

#include "tests/common/ChildProcess.h"

namespace {

constexpr std::chrono::seconds kProcessLimit{30};

// The child's writes move the file offset it shares with us, hence the rewind before reading.
std::string ReadWhole(std::FILE* file) {
    std::string text;
    std::rewind(file);
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
    }
    return text;
}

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
    // If tmpfile fails, the null pointer skips fclose and the -1 below leaves the child on our own
    // standard error.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> errors(std::tmpfile(), std::fclose);
    CChildProcess dovrel(argv, -1, folder, errors ? fileno(errors.get()) : -1);
    dovrel.WriteInput(input);
    dovrel.CloseInput();
    const int status = dovrel.Finish(kProcessLimit);
    const std::string errorText = errors ? ReadWhole(errors.get()) : "";
    std::fputs(errorText.c_str(), stderr);
    return {dovrel.Output(), ExitCode(status), errorText};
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
        // Four bytes give "0000 < 01 03 0C 00 >"; exactly 16 close their line here and the return
        // adds a line with only " >".
        if (++index % 16 == 0) {
            text += " >\n";
        }
    }
    return text + " >\n";
}
