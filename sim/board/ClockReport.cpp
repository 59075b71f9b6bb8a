// The clock tree as a user reads it: the core and every root with its path, divider and
// frequency.
#include "sim/board/Clocks.h"

namespace boardsim {

using namespace clk;

namespace {

std::string Hz(std::optional<uint64_t> hz) {
    return hz ? std::to_string(*hz) + " Hz" : "no clock";
}

}  // namespace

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
            line += "path " + std::to_string(select & 0xF) + " /" +
                    std::to_string(1u << ((select >> 4) & 3)) + ", " + Hz(RootHz(root));
        }
        lines.push_back(line);
    }
    return lines;
}

}  // namespace boardsim
