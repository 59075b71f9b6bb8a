// Drives one memory model on its own, clock by clock, the way an interface on its lines would:
// bytes out in a width, dummy clocks, bytes in. For tests of the memory models themselves.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/board/SerialMemory.h"

namespace boardtest {

class MemoryWire {
  public:
    explicit MemoryWire(boardsim::SerialMemory& memory) : memory_(memory) {}

    void Select() { memory_.Select(); }
    void Release() { memory_.Deselect(); }
    // Bytes out, most significant bits first: one line (IO0), two, four or eight.
    void Out(const std::vector<uint8_t>& bytes, boardsim::LineFormat format);
    void Dummy(unsigned clocks);
    // Bytes in: at single width from IO1, else from IO0 up. Lines nobody drives read 1.
    std::vector<uint8_t> In(unsigned count, boardsim::LineFormat format);

    // A whole transaction: command and address bytes at single width, then `data` in its own
    // width, then `dummy` clocks, then `readCount` bytes in.
    std::vector<uint8_t> Transact(const std::vector<uint8_t>& header,
                                  const std::vector<uint8_t>& data = {},
                                  boardsim::LineFormat dataFormat = {}, unsigned dummy = 0,
                                  unsigned readCount = 0, boardsim::LineFormat readFormat = {});

    // Clocks in which the memory drove a line the interface drove too.
    unsigned Conflicts() const { return conflicts_; }

  private:
    uint8_t Clock(const boardsim::IoClock& in, unsigned beat);

    boardsim::SerialMemory& memory_;
    unsigned conflicts_ = 0;
};

}  // namespace boardtest
