/*
 * Builds the simulated board that the VelaRAM tests run on and holds the expected values they
 * compare against. The image name drives it all: it picks the clock variant, the table entry and
 * the board profile whose wiring is applied. The constructors funnel into one that loads the image
 * and then attaches the memory model, which must happen before Start calls Init.
 */
#include "tests/velaram/VelaRamRig.h"

#include <gtest/gtest.h>

#include "sim/board/BoardProfiles.h"
#include "sim/board/ClockVariant.h"
#include "sim/board/SmifRegisters.h"

namespace velaramtest {

boardsim::BoardOptions BoardOptionsFor(const std::string& image, boardsim::ClockFaults faults) {
    boardsim::BoardOptions options;
    options.clocks.variant = boardsim::ClockVariantForImage(image);
    options.clocks.faults = std::move(faults);
    return options;
}

// Built once on first use, so references into the table stay valid. The latency code is bits 7 to
// 4 of CR0, and the low digit of both dummy words is the dummy clock count less one: CR0 0x8F1F
// has code 1, 5 dummy clocks and a field of 4. Change these together.
const std::vector<ImageFacts>& Images() {
    // Slot values: latency code 0 (initialisers, plain image): 4 dummy clocks; code 1: 5; code
    // 2: 6; code 15: 3. SMIF_CONTROL with the enable bit the set-up sets.
    static const std::vector<ImageFacts> images = {
        {"velaram-smif1-init", 1, 0x80000000, 0x80000000, 0xFF0C, true, 0xC3E88001, 0x40070080,
         0x80000003, 0x40070000, 0x80020003, 0x80006131, 10, 0, false},
        {"velaram-smif0-init", 0, 0x60000000, 0x60000000, 0xFF0C, true, 0xC3E88001, 0x40070080,
         0x80000003, 0x40070000, 0x80020003, 0x80006131, 6, 0, false},
        {"velaram-smif1-166mhz-init", 1, 0, 0x84000000, 0x8F1F, false, 0x8000B001, 0x400700A0,
         0x80000004, 0x40070020, 0x80020004, 0x80700301, 9, 166000000, true},
        {"velaram-smif0-64mhz-init", 0, 0, 0x64000000, 0x8FFF, false, 0x80000001, 0x400700A0,
         0x80000002, 0x40070020, 0x80020002, 0x80706131, 6, 64000000, true},
        {"velaram-smif0-66mhz-init", 0, 0, 0x1C000000, 0x8FFF, false, 0x80000001, 0x400700A0,
         0x80000002, 0x40070020, 0x80020002, 0x80706131, 5, 66000000, true},
        {"velaram-smif0-64mhz-plain-init", 0, 0, 0x64000000, 0xFF0C, true, 0xC3E88001, 0x40070080,
         0x80000003, 0x40070000, 0x80020003, 0x80006131, 6, 64000000, true},
        {"velaram-powerseq-init", 1, 0, 0xC0000000, 0x8F2F, false, 0x8000A001, 0x400700A0,
         0x80000005, 0x40070020, 0x80020005, 0x81F00301, 9, 400000000, true},
    };
    return images;
}

const ImageFacts& Facts(const std::string& name) {
    for (const ImageFacts& facts : Images()) {
        if (facts.name == name) {
            return facts;
        }
    }
    // A non-fatal failure, since a fatal assertion cannot be used in a function that returns a
    // value. The first entry is returned only to have something valid to refer to.
    ADD_FAILURE() << "no facts for " << name;
    return Images().front();
}

VelaRamRig::VelaRamRig(const std::string& image, boardsim::VelaRamOptions ram, uint32_t loadOffset,
                       boardsim::ClockFaults clockFaults)
    : VelaRamRig(image, ram, loadOffset, BoardOptionsFor(image, std::move(clockFaults))) {}

// Takes the options as they are, so the caller must have set the clock variant, for example
// through BoardOptionsFor.
VelaRamRig::VelaRamRig(const std::string& image, boardsim::VelaRamOptions ram,
                       boardsim::BoardOptions options)
    : VelaRamRig(image, ram, 0, std::move(options)) {}

VelaRamRig::VelaRamRig(const std::string& image, boardsim::VelaRamOptions ram, uint32_t loadOffset,
                       boardsim::BoardOptions options)
    : ImageBoard(image, loadOffset, 100000000, std::move(options)),
      facts_(Facts(image)),
      ram_(std::make_shared<boardsim::VelaRam>(ram)) {
    // Without a profile or wiring for this block, the test is marked failed and the constructor
    // leaves no memory attached.
    const boardsim::BoardProfile* profile = boardsim::ProfileForImage(image, nullptr);
    if (profile == nullptr || profile->wiring[facts_.block] == nullptr) {
        ADD_FAILURE() << "no board for " << image;
        return;
    }
    board().SetSmifWiring(facts_.block, *profile->wiring[facts_.block]);
    // Slot 1 here must match the Slot1 base that SlotRegister adds. The board and the rig share
    // the model, so Ram() shows what the image did to it.
    board().AttachMemory(facts_.block, 1, ram_, 0);
}

uint32_t VelaRamRig::SlotRegister(uint32_t offset) {
    return Smif().Peek(boardsim::smif::Slot1 + offset);
}

// A breakpoint is a normal result here, so callers check the outcome themselves and may go on with
// Resume.
boardsim::CallResult VelaRamRig::Start() {
    return Try("Init", {facts_.initAddress, 0, 0});
}

}  // namespace velaramtest
