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
};

// The clock root that feeds SMIF block 0 or 1 and the register that enables it (bit 31).
unsigned SmifClockRoot(unsigned block);
uint32_t SmifClockRootRegister(unsigned block);

// Boards with two Tarnel memories in dual-quad: on SMIF1; on SMIF0 (one pin set); on SMIF0 with
// the other pin set for select 1 and data lines 4..7.
const SmifWiring& TarnelSmif1Board();
const SmifWiring& TarnelSmif0Board();
const SmifWiring& TarnelSmif0AlternateBoard();
// Boards with two Tarvis memories in dual-quad on SMIF0, and two Ombr memories on SMIF1.
const SmifWiring& TarvisSmif0Board();
const SmifWiring& OmbrSmif1Board();

std::string PinText(PinRef pin);  // "P7.3"

}  // namespace boardsim
