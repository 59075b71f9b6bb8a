// The parts of a blocking data phase that the direct driver and the buffered one share: the
// checks before the count entry and the loops that move the bytes after it.
#pragma once

#include "flashloaders/common/SmifDriver.h"

// Null buffer or zero size, a full command queue, an odd size in octal DDR or a count that does
// not fit the entry are refused; on success stores the count entry's payload (count - 1).
uint32_t ZuSmifCheckDataPhase(uint32_t base, const void* buffer, uint32_t size, uint8_t width,
                              uint8_t ddr, uint32_t& countMinusOne);
// Moves `size` bytes into the transmit queue (pairs: octal DDR, a lone last byte goes to the
// paired push register) with the widest pushes the free room allows; one time-out step per pass.
uint32_t ZuSmifSendQueued(uint32_t base, const uint8_t* buffer, uint32_t size, bool pairs,
                          uint32_t timeoutUs);
// Takes `size` bytes from the receive queue with the widest pops; one time-out step per pass.
uint32_t ZuSmifReceiveQueued(uint32_t base, uint8_t* buffer, uint32_t size, uint32_t timeoutUs);
