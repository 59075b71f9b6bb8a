/*
 * Holds the fixed wiring of each supported board and hands it out by reference. A table gives a
 * name, a routing code, a clock root number and then the pins: one alone, a pair, and eight for
 * data. The accessors return the same constant objects on every call, so a reference stays valid
 * while the program runs and callers must not expect a copy of their own. SmifClockRootRegister
 * turns a table's root number into a register address, and PinText makes a pin readable.
 */
#include "sim/board/SmifPins.h"

#include "sim/board/Clocks.h"

namespace boardsim {

namespace {

constexpr PinRef P(uint8_t port, uint8_t pin) {
    return {port, pin};
}

// Routing codes of the blocks' signals.
constexpr uint8_t Smif0Routing = 0x17;
constexpr uint8_t Smif1Routing = 0x1B;

constexpr uint8_t Smif0Root = 6;
constexpr uint8_t Smif1Root = 9;
// The root belongs to the board as well: SMIF1 runs from root 9 on some boards and from 10 on
// others.
constexpr uint8_t Smif1VelaBusRoot = 10;

// The initialisers are positional, so exchanging two pins in a list exchanges their signals
// without a compile error.
const SmifWiring Smif1Board = {
    "Tarnel dual-quad board on SMIF1",
    Smif1Routing,
    Smif1Root,
    P(27, 1),
    {P(28, 2), P(28, 5)},
    {P(28, 0), P(28, 3), P(26, 1), P(26, 2), P(26, 0), P(26, 3), P(28, 1), P(28, 4)}};

const SmifWiring Smif0Board = {
    "Tarnel dual-quad board on SMIF0",
    Smif0Routing,
    Smif0Root,
    P(24, 1),
    {P(24, 3), P(7, 0)},
    {P(25, 0), P(25, 1), P(25, 2), P(25, 3), P(7, 5), P(8, 0), P(8, 1), P(8, 2)}};

// Shares the lone pin, the first of the pair and the first four data pins with Smif0Board; the
// second of the pair and the last four data pins differ.
const SmifWiring Smif0AlternateBoard = {
    "Tarnel dual-quad board on SMIF0, second pin set",
    Smif0Routing,
    Smif0Root,
    P(24, 1),
    {P(24, 3), P(7, 3)},
    {P(25, 0), P(25, 1), P(25, 2), P(25, 3), P(8, 2), P(11, 0), P(11, 1), P(11, 2)}};

// Differs from Smif1Board only in its name and its root, 10 instead of 9.
const SmifWiring VelaBusSmif1 = {
    "VelaBus board on SMIF1",
    Smif1Routing,
    Smif1VelaBusRoot,
    P(27, 1),
    {P(28, 2), P(28, 5)},
    {P(28, 0), P(28, 3), P(26, 1), P(26, 2), P(26, 0), P(26, 3), P(28, 1), P(28, 4)}};

// SMIF0's VelaBus board uses the pins on ports 23 to 25, as the Tarvis board below.
const SmifWiring VelaBusSmif0 = {
    "VelaBus board on SMIF0",
    Smif1Routing,
    Smif0Root,
    P(24, 1),
    {P(25, 2), P(25, 5)},
    {P(25, 0), P(25, 3), P(23, 1), P(23, 2), P(23, 0), P(23, 3), P(25, 1), P(25, 4)}};

// The boards of the two register-configured families: the Tarvis pair on SMIF0 reaches the block
// through ports 23 to 25 with the routing code SMIF1 uses elsewhere; the Ombr pair sits on the
// pins of the Tarnel SMIF1 board.
const SmifWiring TarvisBoard = {
    "Tarvis dual-quad board on SMIF0",
    Smif1Routing,
    Smif0Root,
    P(24, 1),
    {P(25, 2), P(25, 5)},
    {P(25, 0), P(25, 3), P(23, 1), P(23, 2), P(23, 0), P(23, 3), P(25, 1), P(25, 4)}};

const SmifWiring OmbrBoard = {
    "Ombr dual-quad board on SMIF1",
    Smif1Routing,
    Smif1Root,
    P(27, 1),
    {P(28, 2), P(28, 5)},
    {P(28, 0), P(28, 3), P(26, 1), P(26, 2), P(26, 0), P(26, 3), P(28, 1), P(28, 4)}};

// Used by both SMIF1 VelaRAM tables below, so a change here moves the pins of both.
const PinRef Smif1VelaRamData[8] = {P(28, 0), P(28, 3), P(26, 1), P(26, 2),
                                    P(26, 0), P(26, 3), P(28, 1), P(28, 4)};

const SmifWiring VelaRamSmif1 = {
    "VelaRAM board on SMIF1",
    Smif1Routing,
    10,
    P(27, 1),
    {P(28, 2), P(28, 5)},
    {Smif1VelaRamData[0], Smif1VelaRamData[1], Smif1VelaRamData[2], Smif1VelaRamData[3],
     Smif1VelaRamData[4], Smif1VelaRamData[5], Smif1VelaRamData[6], Smif1VelaRamData[7]}};
// Same pins and routing code as VelaRamSmif1, but root 9 instead of 10, so its clock is selected
// through a different register.
const SmifWiring VelaRamSmif1At166 = {
    "VelaRAM board on SMIF1 at 166 MHz",
    Smif1Routing,
    9,
    P(27, 1),
    {P(28, 2), P(28, 5)},
    {Smif1VelaRamData[0], Smif1VelaRamData[1], Smif1VelaRamData[2], Smif1VelaRamData[3],
     Smif1VelaRamData[4], Smif1VelaRamData[5], Smif1VelaRamData[6], Smif1VelaRamData[7]}};
// Routing code, root and pins equal those of Smif0AlternateBoard.
const SmifWiring VelaRamSmif0 = {
    "VelaRAM board on SMIF0",
    Smif0Routing,
    6,
    P(24, 1),
    {P(24, 3), P(7, 3)},
    {P(25, 0), P(25, 1), P(25, 2), P(25, 3), P(8, 2), P(11, 0), P(11, 1), P(11, 2)}};
const SmifWiring VelaRamSmif0At64 = {
    "VelaRAM board on SMIF0 at 64 MHz",
    Smif0Routing,
    6,
    P(24, 1),
    {P(24, 3), P(24, 4)},
    {P(25, 0), P(25, 1), P(25, 2), P(25, 3), P(25, 4), P(25, 5), P(25, 6), P(25, 7)}};
// This board routes SMIF0's signals with the code the others use for SMIF1.
const SmifWiring VelaRamSmif0At66 = {
    "VelaRAM board on SMIF0 at 66 MHz",
    Smif1Routing,
    5,
    P(9, 2),
    {P(8, 1), P(8, 0)},
    {P(9, 1), P(9, 0), P(8, 7), P(8, 6), P(8, 5), P(8, 4), P(8, 3), P(8, 2)}};
const SmifWiring VelaRamSmif0Plain = {
    "VelaRAM board on SMIF0, plain",
    Smif0Routing,
    6,
    P(7, 1),
    {P(7, 3), P(7, 0)},
    {P(7, 4), P(7, 5), P(8, 0), P(8, 1), P(8, 2), P(11, 0), P(11, 1), P(11, 2)}};

// Its pin table routes 17.4 as well: the data strobe, not modelled.
const SmifWiring VelaRamPowerSeq = {
    "power-sequenced VelaRAM board on SMIF1",
    Smif1Routing,
    Smif1Root,
    P(18, 1),
    {P(19, 2), P(19, 5)},
    {P(19, 0), P(19, 3), P(17, 1), P(17, 2), P(17, 0), P(17, 3), P(19, 1), P(19, 4)},
    P(4, 2)};

}  // namespace

// This table alone sets a pin after the eight data pins; in the others that last member is left to
// its default.
const SmifWiring& VelaRamPowerSeqBoard() {
    return VelaRamPowerSeq;
}

const SmifWiring& VelaRamSmif1Board() {
    return VelaRamSmif1;
}
const SmifWiring& VelaRamSmif1At166Board() {
    return VelaRamSmif1At166;
}
const SmifWiring& VelaRamSmif0Board() {
    return VelaRamSmif0;
}
const SmifWiring& VelaRamSmif0At64Board() {
    return VelaRamSmif0At64;
}
const SmifWiring& VelaRamSmif0At66Board() {
    return VelaRamSmif0At66;
}
const SmifWiring& VelaRamSmif0PlainBoard() {
    return VelaRamSmif0Plain;
}

// Root registers lie 4 bytes apart: root 9 is at RootSelect + 36, root 10 at RootSelect + 40.
uint32_t SmifClockRootRegister(const SmifWiring& wiring) {
    return clk::RootSelect + 4 * uint32_t{wiring.clockRoot};
}

// Knows only the two Tarnel boards: block 0 gives root 6, any other number root 9. For a board on
// another root, such as VelaBusSmif1 on 10, pass its wiring to the other overload, or the address
// will be that of the wrong root.
uint32_t SmifClockRootRegister(unsigned block) {
    return SmifClockRootRegister(block == 0 ? Smif0Board : Smif1Board);
}

const SmifWiring& TarnelSmif1Board() {
    return Smif1Board;
}

const SmifWiring& TarnelSmif0Board() {
    return Smif0Board;
}

const SmifWiring& TarnelSmif0AlternateBoard() {
    return Smif0AlternateBoard;
}

const SmifWiring& VelaBusSmif0Board() {
    return VelaBusSmif0;
}

const SmifWiring& VelaBusSmif1Board() {
    return VelaBusSmif1;
}

const SmifWiring& TarvisSmif0Board() {
    return TarvisBoard;
}

const SmifWiring& OmbrSmif1Board() {
    return OmbrBoard;
}

// Port 28, pin 2 becomes "P28.2", without padding.
std::string PinText(PinRef pin) {
    return "P" + std::to_string(pin.port) + "." + std::to_string(pin.pin);
}

}  // namespace boardsim
