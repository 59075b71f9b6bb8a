// The controller's side of the VelaBus for tests of a VelaBus memory on its own: whole
// transactions clocked into the memory as a SMIF would, command/address phase, dummy clocks and
// data words, with exact control over each.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/board/VelaBusDevice.h"

namespace boardtest {

// Reads `words` words after `dummyClocks` clocks following the command/address phase; a word
// the memory did not drive reads 0xFFFF.
std::vector<uint16_t> VelaBusRead(boardsim::VelaBusDevice& memory,
                                  const boardsim::VelaBusAccess& access, unsigned dummyClocks,
                                  unsigned words);
// Writes the words after `dummyClocks` undriven clocks.
void VelaBusWrite(boardsim::VelaBusDevice& memory, const boardsim::VelaBusAccess& access,
                  unsigned dummyClocks, const std::vector<uint16_t>& words);

// One word to or from the memory array, linear burst, as a VelaFlash is set up: writes without
// latency, reads after latency - 1 dummy clocks.
void VelaBusWriteWord(boardsim::VelaBusDevice& memory, uint32_t wordAddress, uint16_t value);
std::vector<uint16_t> VelaBusReadArray(boardsim::VelaBusDevice& memory, uint32_t wordAddress,
                                       unsigned latency, unsigned words);

}  // namespace boardtest
