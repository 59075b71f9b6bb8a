// What boardsim attaches for an image when no option says otherwise, from the image's file name:
// the memories of the board the image was built for and the address `init` passes by default.
#pragma once

#include <cstdint>
#include <string>

namespace boardsim {

struct ImageBoard {
    bool velaRam = false;      // a VelaRAM behind slot 1 of velaRamBlock
    unsigned velaRamBlock = 0;
    bool initAddressKnown = false;  // else `init` passes the descriptor's DevAdr (or 0)
    uint32_t initAddress = 0;
};

ImageBoard ImageBoardFor(const std::string& imagePath);

}  // namespace boardsim
