/*
 * Picks the default board for an image by comparing its bare file name with a fixed table. The
 * match is exact, and a name without a row gets a default ImageBoard: no VelaRAM and no known init
 * address.
 */
#include "sim/board/ImageBoards.h"

namespace boardsim {

namespace {

struct Row {
    const char* image;
    ImageBoard board;
};

// The initialisers map the window at Init's address: the start of their block's region.
const Row Rows[] = {
    {"velaram-smif1-init", {true, 1, true, 0x80000000}},
    {"velaram-smif0-init", {true, 0, true, 0x60000000}},
    {"velaram-smif1-166mhz-init", {true, 1, false, 0}},
    {"velaram-smif0-64mhz-init", {true, 0, false, 0}},
    {"velaram-smif0-66mhz-init", {true, 0, false, 0}},
    {"velaram-smif0-64mhz-plain-init", {true, 0, false, 0}},
};

std::string ImageName(const std::string& path) {
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // path.
    std::string name = path.substr(path.find_last_of('/') + 1);
    const std::string suffix = ".elf";
    // "out/a.elf" becomes "a", while a file called just ".elf" keeps its name.
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(),
                                                    suffix) == 0) {
        name.resize(name.size() - suffix.size());
    }
    return name;
}

}  // namespace

ImageBoard ImageBoardFor(const std::string& imagePath) {
    const std::string name = ImageName(imagePath);
    for (const Row& row : Rows) {
        if (name == row.image) {
            return row.board;
        }
    }
    return {};
}

}  // namespace boardsim
