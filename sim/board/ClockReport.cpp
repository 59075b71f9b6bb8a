// The clock tree as a user reads it: the core and every root with its path, divider and
// frequency.
#include "sim/board/Clocks.h"

namespace boardsim {

using namespace clk;

namespace {

std::string Hz(std::optional<uint64_t> hz) {
    return hz ? std::to_string(*hz) + " Hz" : "no clock";
}

const char* LoopName(PathLoop::Kind kind) {
    switch (kind) {
        case PathLoop::Kind::Fll:
            return "FLL";
        case PathLoop::Kind::LargePll:
            return "large PLL ";
        default:
            return "small PLL ";
    }
}

}  // namespace

// Why a path gives no clock: its source is off, or its loop is not locked (and why not).
std::string Clocks::PathTrouble(unsigned path) const {
    if (!PathSourceHz(path)) {
        return " (source off)";
    }
    if (path >= options.variant.pathLoops.size()) {
        return {};
    }
    PathLoop loop = options.variant.pathLoops[path];
    std::string name = LoopName(loop.kind);
    if (loop.kind != PathLoop::Kind::Fll) {
        name += std::to_string(loop.index);
    }
    std::string problem = LoopProblem(loop);
    return " (" + name + (problem.empty() ? " not locked)" : " cannot lock: " + problem + ")");
}

std::vector<std::string> Clocks::Report() const {
    std::vector<std::string> lines;
    lines.push_back(options.variant.name + "-PLL board, core " + Hz(CoreHz()));
    for (unsigned root = 0; root < options.variant.roots; ++root) {
        uint32_t select = registers.Peek(RootSelect + 4 * root);
        std::string line = "root " + std::to_string(root) + ": ";
        if (!(select & (1u << 31))) {
            line += "off";
        } else if (root == 0 && !(select & (1u << 8))) {
            line += "internal oscillator, " + Hz(RootHz(root));
        } else {
            unsigned path = select & 0xF;
            std::optional<uint64_t> hz = RootHz(root);
            line += "path " + std::to_string(path) + " /" +
                    std::to_string(1u << ((select >> 4) & 3)) + ", " + Hz(hz);
            if (!hz) {
                line += PathTrouble(path);
            }
        }
        lines.push_back(line);
    }
    return lines;
}

}  // namespace boardsim
