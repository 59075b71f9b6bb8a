// A base for memory models that follow each transaction clock by clock the way the memory itself
// does: it samples its command bits on the lines its current state reads commands on, looks the
// command up, then takes address, mode, dummy clocks and data, each phase on the lines and at the
// data rate the memory uses for that command. Bytes the controller meant in another width are
// simply read as the bits the memory's lines carry, so a command sent in the wrong width becomes
// another command, and a command sent to a memory in continuous read becomes address bits.
// Whatever the memory ignores is kept as a diagnostic with the reason.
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
    // Clocks after a command without further phases are of no concern to the part (a command
    // that does not care how long it is held).
    bool anyLength = false;
};

// One transaction as the memory understood it.
struct MemoryTransaction {
    uint16_t command = 0;
    LineFormat commandFormat;
    unsigned commandBytes = 0;  // 0: the memory expected no command (continuous read)
    uint32_t address = 0;
    unsigned addressBytes = 0;
    uint8_t mode = 0;
    bool hasMode = false;
    unsigned dummyCycles = 0;
    std::vector<uint8_t> dataOut;  // from the controller
    unsigned dataInCount = 0;      // bytes the memory started to send
    unsigned clocks = 0;           // clocks while selected
    bool complete = false;         // every phase before the data arrived
    bool ignored = false;
    std::string reason;  // why it was ignored
};

class PhasedMemory : public SerialMemory {
  public:
    void Select() override;
    IoDrive Clock(const IoClock& in) override;
    void Deselect() override;

    // Every transaction seen since the last ClearLog, ignored ones included (at least the latest
    // 65536).
    const std::vector<MemoryTransaction>& Log() const { return log; }
    void ClearLog() { log.clear(); }

  protected:
    // Lines and data rate of the command phase in the memory's current state, and its length.
    virtual LineFormat CommandFormat() const { return {}; }
    virtual unsigned CommandBytes() const { return 1; }
    // A memory in continuous read takes a transaction without command phase as this command;
    // return false to expect a command.
    virtual bool ImpliedCommand(uint16_t& command);
    // The phases of a command in the memory's current state, or false with the reason why the
    // memory ignores it (unknown, busy, not enabled...).
    virtual bool Layout(uint16_t command, CommandLayout& layout, std::string& whyNot) = 0;
    // A data byte the memory drives; index counts from 0 in the data phase.
    virtual uint8_t DataIn(const MemoryTransaction& transaction, unsigned index) = 0;
    // Chip select went inactive after a well-formed command: act on it. Set ignored and reason to
    // refuse it (missing write enable, protected area...).
    virtual void Execute(MemoryTransaction& transaction) = 0;
    // Every release ends here, after Execute or after the command was ignored.
    virtual void Released(const MemoryTransaction& transaction);

    void Ignore(const std::string& reason);

  private:
    enum class Phase : uint8_t {
        Idle,
        Command,
        Address,
        Mode,
        Dummy,
        DataOut,
        DataIn,
        Done,
        Ignored
    };
    // Lines the controller drove against what the phase reads, noted once per phase.
    struct LineMismatch {
        uint8_t extra = 0;    // driven, not read
        uint8_t missing = 0;  // read, not driven
    };

    bool BitPhase() const;
    LineFormat PhaseFormat() const;
    void Sample(const IoClock& in);
    void Take(uint8_t levels, LineFormat format);
    void TakeByte(uint8_t value);
    void Advance();
    IoDrive DriveData();
    void NoteLines(uint8_t driven, LineFormat format);
    void ReportLines();
    void Finish();

    Phase phase = Phase::Idle;
    CommandLayout shape;
    MemoryTransaction current;
    uint32_t shift = 0;      // bits of the byte being received
    unsigned shiftBits = 0;  // how many
    uint8_t outByte = 0;     // byte being driven
    unsigned outBits = 0;    // bits of it still to drive
    LineMismatch mismatch;
    Phase mismatchPhase = Phase::Idle;
    std::vector<MemoryTransaction> log;
};

}  // namespace boardsim
