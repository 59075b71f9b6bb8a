// A board with one VelaRAM image loaded and a VelaRAM behind slot 1 of the image's SMIF block,
// on the clock variant of the image's board, plus the facts of each image the tests check.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sim/board/VelaRam.h"
#include "tests/common/ImageBoard.h"

namespace velaramtest {

struct ImageFacts {
    std::string name;
    unsigned block;        // SMIF block of the VelaRAM
    uint32_t initAddress;  // Init's adr (the window of the initialisers)
    uint32_t window;       // the window the image maps
    uint16_t cr0;          // CR0 the image writes
    bool writesCr1;        // and CR1 = 1
    uint32_t devControl, readCmd, readDummy, writeCmd, writeDummy;
    uint32_t smifControl;  // after Init
    unsigned smifRoot;     // root of the SMIF clock
    uint64_t smifHz;       // its frequency after the bring-up (0: not checked)
    bool boardImage;       // runs the clock-tree bring-up
};

const std::vector<ImageFacts>& Images();
const ImageFacts& Facts(const std::string& name);

// The board an image was built for: its clock variant and the given clock faults.
boardsim::BoardOptions BoardOptionsFor(const std::string& image,
                                       boardsim::ClockFaults clockFaults = {});

class VelaRamRig : public boardtest::ImageBoard {
  public:
    explicit VelaRamRig(const std::string& image, boardsim::VelaRamOptions ram = {},
                        uint32_t loadOffset = 0, boardsim::ClockFaults clockFaults = {});
    VelaRamRig(const std::string& image, boardsim::VelaRamOptions ram,
               boardsim::BoardOptions options);
    VelaRamRig(const std::string& image, boardsim::VelaRamOptions ram, uint32_t loadOffset,
               boardsim::BoardOptions options);

    boardsim::VelaRam& Ram() { return *ram_; }
    boardsim::SmifBlock& Smif() { return board().Smif(facts_.block); }
    const ImageFacts& facts() const { return facts_; }
    uint32_t SlotRegister(uint32_t offset);  // slot 1 register, offset from the slot base

    // Init with the image's address; the first halt or the return.
    boardsim::CallResult Start();

  private:
    ImageFacts facts_;
    std::shared_ptr<boardsim::VelaRam> ram_;
};

}  // namespace velaramtest
