// A base for memory models that splits each transaction into its phases the way the memory
// itself does: command, address, mode, dummy clocks and data, each with the line format the
// memory expects for that command in its current state. A byte in the wrong format, a wrong
// address length or dummy count makes the memory ignore the whole command; the reason is kept
// as a diagnostic.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/board/SerialMemory.h"

namespace boardsim {

struct CommandLayout {
    enum class Data : uint8_t { None, In, Out };  // In: memory to controller
    unsigned addressBytes = 0;
    LineFormat addressFormat;
    bool hasMode = false;
    LineFormat modeFormat;
    unsigned dummyCycles = 0;
    Data data = Data::None;
    LineFormat dataFormat;
};

// One transaction as the memory understood it.
struct MemoryTransaction {
    uint16_t command = 0;
    LineFormat commandFormat;
    unsigned commandBytes = 0;
    uint32_t address = 0;
    unsigned addressBytes = 0;
    uint8_t mode = 0;
    bool hasMode = false;
    unsigned dummyCycles = 0;
    std::vector<uint8_t> dataOut;  // from the controller
    unsigned dataInCount = 0;      // bytes the memory sent
    bool ignored = false;
    std::string reason;  // why it was ignored
};

class PhasedMemory : public SerialMemory {
  public:
    void Select() override;
    void Receive(uint8_t value, LineFormat format) override;
    void Dummy(unsigned cycles, LineFormat format) override;
    uint8_t Send(LineFormat format) override;
    void Deselect() override;

    // Every transaction seen since the last ClearLog, ignored ones included.
    const std::vector<MemoryTransaction>& Log() const { return log; }
    void ClearLog() { log.clear(); }

  protected:
    // Number of command bytes (1 or 2) a command sent in this format has.
    virtual unsigned CommandBytes(LineFormat format) const;
    // A memory in a continuous-read state takes a transaction without command phase as this
    // command; return false to expect a command.
    virtual bool ImpliedCommand(uint16_t& command, LineFormat& format);
    // The phases of a command in the memory's current state, or false with the reason why the
    // memory ignores it (unknown, wrong width for its mode, busy, ...).
    virtual bool Layout(uint16_t command, LineFormat format, CommandLayout& layout,
                        std::string& whyNot) = 0;
    // A data byte the memory drives; index counts from 0 in the data phase.
    virtual uint8_t DataIn(const MemoryTransaction& transaction, unsigned index) = 0;
    // Chip select went inactive after a well-formed command: act on it. Set ignored and reason
    // to refuse it (missing write enable, protected area...).
    virtual void Execute(MemoryTransaction& transaction) = 0;

    void Ignore(const std::string& reason);

  private:
    enum class Phase : uint8_t { Idle, Command, Address, Mode, Dummy, Data, Ignored };

    void Advance();
    bool Check(LineFormat expected, LineFormat actual, const char* phase);

    Phase phase = Phase::Idle;
    bool selected = false;
    CommandLayout shape;
    MemoryTransaction current;
    std::vector<MemoryTransaction> log;
};

}  // namespace boardsim
