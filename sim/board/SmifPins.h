// How a board connects the signals of a SMIF block to the microcontroller's pins, and which clock
// root drives the block on the board's microcontroller. A pin carries its signal once the pin
// routing (HSIOM) gives it the block's routing code for that pin set. Boards differ: the same
// block may reach its memories on other pins, with another routing code, and the VelaBus boards'
// microcontroller feeds SMIF1 from root 10 where the Tarnel boards' uses root 9.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace boardsim {

struct PinRef {
    uint8_t port = 0;
    uint8_t pin = 0;
};

struct SmifWiring {
    const char* name;  // the board, for messages
    uint8_t routing;   // routing code that gives a pin to the block
    uint8_t clockRoot;
    PinRef clock;
    PinRef select[2];
    PinRef data[8];
    // A GPIO pin wired to the memories' reset input (low: held in reset), if the board has one.
    std::optional<PinRef> reset = std::nullopt;
};

// The register of the clock root that feeds the block (bit 31 enables it): on a board, and on
// the Tarnel boards the board starts with.
uint32_t SmifClockRootRegister(const SmifWiring& wiring);
uint32_t SmifClockRootRegister(unsigned block);

// Boards with two Tarnel memories in dual-quad: on SMIF1; on SMIF0 (one pin set); on SMIF0 with
// the other pin set for select 1 and data lines 4..7.
const SmifWiring& TarnelSmif1Board();
const SmifWiring& TarnelSmif0Board();
const SmifWiring& TarnelSmif0AlternateBoard();
// Boards with two Tarvis memories in dual-quad on SMIF0, and two Ombr memories on SMIF1.
const SmifWiring& TarvisSmif0Board();
const SmifWiring& OmbrSmif1Board();
// Boards with one VelaBus memory on slot 0 of SMIF0 or of SMIF1, on all eight data lines (their
// data strobe and second clock pins are routed by the images but not modelled).
const SmifWiring& VelaBusSmif0Board();
const SmifWiring& VelaBusSmif1Board();
// Boards with a VelaRAM behind select 1, one per VelaRAM image: the pins its pin table routes
// (the table does not say which pin has which role: clock, selects and data lines are assigned
// here as the boards are wired) and the clock root it enables.
const SmifWiring& VelaRamSmif1Board();       // velaram-smif1-init, root 10
const SmifWiring& VelaRamSmif1At166Board();  // velaram-smif1-166mhz-init, root 9
const SmifWiring& VelaRamSmif0Board();       // velaram-smif0-init, root 6
const SmifWiring& VelaRamSmif0At64Board();   // velaram-smif0-64mhz-init, root 6
const SmifWiring& VelaRamSmif0At66Board();   // velaram-smif0-66mhz-init, root 5
const SmifWiring& VelaRamSmif0PlainBoard();  // velaram-smif0-64mhz-plain-init, root 6
// The power-sequenced board: its VelaRAM on SMIF1 (root 9), its reset input on P4.2.
const SmifWiring& VelaRamPowerSeqBoard();

std::string PinText(PinRef pin);  // "P7.3"

}  // namespace boardsim
