// The serial NOR flash every quad NOR family is built on: the array, page program that only
// clears bits and wraps inside its page, erase to FF, the write-enable latch, a busy state that
// lasts an emulated time, erase and program error bits, protection, continuous read entered by a
// read's mode byte, and commands looked up in the family's opcode table. A family is that table
// plus a few hooks (its registers, dummy cycles, protection, mode bits).
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "sim/board/FlashArray.h"
#include "sim/board/PhasedMemory.h"

namespace boardsim {

enum class NorAction : uint8_t {
    ReadArray,      // data from the array at the address
    ReadRegister,   // the register's bytes (the last one repeats)
    WriteRegister,  // data into the family's registers
    Program,        // page program
    EraseSector,
    EraseChip,
    WriteEnable,
    WriteDisable,
    ClearStatus,    // clears the error bits
    SoftwareReset,  // ends any operation and clears the volatile state
    NoOperation,    // accepted and without effect (mode bit reset outside continuous read...)
};

// Flags of a command.
constexpr uint8_t NorWhileBusy = 1 << 0;      // taken while the part is busy
constexpr uint8_t NorNeedsQuad = 1 << 1;      // only with the family's quad mode enabled
constexpr uint8_t NorAnyLength = 1 << 2;      // further clocks are of no concern
constexpr uint8_t NorNoWriteEnable = 1 << 3;  // a register write without the latch...
constexpr uint8_t NorInstant = 1 << 4;        // ...or without a busy time (volatile register)

constexpr uint8_t NorNoDummy = 0xFF;

struct NorCommand {
    uint8_t opcode;
    NorAction action;
    uint8_t addressBytes;  // 0, 3 or 4
    uint8_t addressWidth;  // width code of the address and the mode byte
    bool mode;             // a mode byte follows the address
    uint8_t dummy;         // the family's dummy-cycle group, or NorNoDummy
    uint8_t dataWidth;     // width code of the data phase
    uint8_t reg;           // the register a register command reads or writes
    uint8_t flags;
};

// Emulated microseconds an operation keeps the part busy. Real parts take up to a thousand
// times longer; the defaults are short so that simulated runs stay quick.
struct NorTimes {
    uint32_t registerWrite = 50;
    uint32_t program = 200;
    uint32_t sectorErase = 1000;
    uint32_t chipErase = 5000;
};

// Status register bits the base keeps; an error bit of 0 means the family has none and refuses
// a failed operation silently (recorded as a diagnostic).
struct NorStatusBits {
    uint8_t busy = 0x01;
    uint8_t writeEnabled = 0x02;
    uint8_t eraseError = 0;
    uint8_t programError = 0;
    bool errorHoldsBusy = false;  // after an error the part stays busy until cleared
};

struct SerialNorOptions {
    uint32_t size = 0x100000;  // power of two
    uint32_t sectorSize = 0x10000;
    uint32_t pageSize = 256;
    NorTimes times;
    // Faults.
    bool stuckBusy = false;               // the next operation that makes it busy never ends
    bool eraseError = false;              // every erase fails
    bool programError = false;            // every program fails
    std::set<uint32_t> protectedSectors;  // erase and program there fail
};

class SerialNor : public PhasedMemory {
  public:
    // Host side (back door, no bus traffic).
    FlashArray& Contents() { return contents; }
    const FlashArray& Contents() const { return contents; }
    bool Busy() const;
    bool WriteEnabled() const { return writeEnabled; }
    uint8_t ErrorBits() const { return errors; }
    virtual SerialNorOptions& Options() = 0;
    virtual const SerialNorOptions& Options() const = 0;
    // Continuous read: whether the next transaction has no command phase, and how often the
    // memory entered and left it.
    bool ContinuousRead() const { return continuousCommand >= 0; }
    unsigned ContinuousEntries() const { return entries; }
    unsigned ContinuousExits() const { return exits; }

  protected:
    SerialNor(const NorCommand* table, size_t count, NorStatusBits bits, uint32_t size);

    // Family hooks.
    virtual unsigned DummyCycles(const NorCommand& command) const = 0;
    virtual uint8_t RegisterByte(uint8_t reg, unsigned index) const = 0;
    // Writes the bytes of a register write; false with the reason when the part refuses them.
    virtual bool WriteRegisters(uint8_t reg, const std::vector<uint8_t>& data,
                                std::string& whyNot) = 0;
    virtual bool QuadEnabled() const { return true; }
    // Why the address is protected (empty: it is not). The base adds the protected sectors.
    virtual std::string Protection(uint32_t address) const;
    // Whether a read's mode byte keeps the part in continuous read.
    virtual bool KeepsContinuous(uint8_t mode) const;
    // After a software reset, for the family's own volatile state.
    virtual void OnReset() {}

    // The bits the base keeps (busy, write enable, errors) for the family's status register.
    uint8_t DynamicStatus() const;
    const NorCommand* Find(uint16_t opcode) const;
    uint32_t SectorSize() const;
    uint32_t PageSize() const;

    bool ImpliedCommand(uint16_t& command) override;
    bool Layout(uint16_t command, CommandLayout& layout, std::string& whyNot) override;
    uint8_t DataIn(const MemoryTransaction& transaction, unsigned index) override;
    void Execute(MemoryTransaction& transaction) override;
    void Released(const MemoryTransaction& transaction) override;

  private:
    bool Writable(MemoryTransaction& transaction, uint32_t address, uint8_t errorBit, bool chip);
    void Fail(MemoryTransaction& transaction, uint8_t errorBit, const std::string& why);
    void StartBusy(uint32_t microseconds);
    void WriteRegister(const NorCommand& command, MemoryTransaction& transaction);
    void Program(MemoryTransaction& transaction);
    void Erase(const NorCommand& command, MemoryTransaction& transaction);

    const NorCommand* table;
    size_t tableSize;
    NorStatusBits bits;
    FlashArray contents;
    bool writeEnabled = false;
    uint8_t errors = 0;
    bool errorHeld = false;
    bool stuck = false;
    uint64_t busyUntil = 0;  // ns
    int continuousCommand = -1;
    unsigned entries = 0;
    unsigned exits = 0;
};

}  // namespace boardsim
