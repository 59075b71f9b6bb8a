// How a board connects the signals of a SMIF block to the microcontroller's pins, and which clock
// root drives each block. A pin carries its signal once the pin routing (HSIOM) gives it the
// block's routing code. Boards differ: the same block may reach its memories on other pins.
#pragma once

#include <cstdint>
#include <string>

namespace boardsim {

struct PinRef {
    uint8_t port = 0;
    uint8_t pin = 0;
};

struct SmifWiring {
    const char* name;  // the board, for messages
    uint8_t routing;   // routing code that gives a pin to the block
    PinRef clock;
    PinRef select[2];
    PinRef data[8];
    // The clock root that feeds the block on this board (0xFF: the block's usual one).
    uint8_t clockRoot = 0xFF;
};

// The clock root that feeds SMIF block 0 or 1 and the register that enables it (bit 31), on
// most boards and on the board a wiring describes.
unsigned SmifClockRoot(unsigned block);
uint32_t SmifClockRootRegister(unsigned block);
uint32_t SmifClockRootRegister(unsigned block, const SmifWiring& wiring);

// Boards with two Tarnel memories in dual-quad: on SMIF1; on SMIF0 (one pin set); on SMIF0 with
// the other pin set for select 1 and data lines 4..7.
const SmifWiring& TarnelSmif1Board();
const SmifWiring& TarnelSmif0Board();
const SmifWiring& TarnelSmif0AlternateBoard();

// Boards with a VelaRAM (eight data lines) behind select 1, one per VelaRAM image: the pins its
// pin table routes (the table does not say which pin has which role: clock, selects and data
// lines are assigned here as the boards are wired) and the clock root it enables.
const SmifWiring& VelaRamSmif1Board();       // velaram-smif1-init, root 10
const SmifWiring& VelaRamSmif1At166Board();  // velaram-smif1-166mhz-init
const SmifWiring& VelaRamSmif0Board();       // velaram-smif0-init
const SmifWiring& VelaRamSmif0At64Board();   // velaram-smif0-64mhz-init
const SmifWiring& VelaRamSmif0At66Board();   // velaram-smif0-66mhz-init, root 5
const SmifWiring& VelaRamSmif0PlainBoard();  // velaram-smif0-64mhz-plain-init

std::string PinText(PinRef pin);  // "P7.3"

}  // namespace boardsim
