// One serial memory interface block: command queue, transmit and receive queues, two device
// slots with their memory-mode sequences, two caches and the memory window. In command mode the
// queue entries are clocked out to the memories on the slots as soon as the queues allow; in
// memory mode window reads and writes become transactions built from the sequence registers of
// each slot that maps the address. Nothing moves while the block's clock root is off; what its
// pins do not connect reaches no memory.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/board/Peripheral.h"
#include "sim/board/RegisterFile.h"
#include "sim/board/SerialMemory.h"
#include "sim/board/SmifLanes.h"
#include "sim/board/SmifLines.h"
#include "sim/board/SmifRegisters.h"

namespace boardsim {

// One stretch of a transaction on the wire: consecutive bytes in one direction and format, or
// dummy clocks. In memory mode the block knows the phase; in command mode it does not.
struct BusSegment {
    enum class Kind : uint8_t { Out, In, Dummy };
    enum class Phase : uint8_t { Unknown, Command, Address, Mode, Dummy, Data };
    Kind kind = Kind::Out;
    Phase phase = Phase::Unknown;
    LineFormat format;
    std::vector<uint8_t> bytes;  // as seen on all eight lines (before any dual-quad split)
    unsigned cycles = 0;         // dummy clocks
};

// Chip select active to chip select inactive, as the block drove it.
struct SmifTransaction {
    uint8_t select = 0;  // slot mask, bit 0 slot 0, bit 1 slot 1
    bool memoryMode = false;
    uint32_t windowAddress = 0;  // memory mode: the access that caused it
    bool closed = false;         // false while chip select is still active
    std::vector<BusSegment> segments;

    std::vector<uint8_t> OutBytes() const;  // every driven byte, in order
    std::vector<uint8_t> InBytes() const;
    unsigned DummyCycles() const;
};

// A push or pop register access (what the driver wrote to or read from the data queues).
struct QueueAccess {
    uint32_t offset = 0;  // smif::TxPush1 ... smif::RxPop4, smif::CmdQueuePush
    uint32_t value = 0;
};

struct SmifOptions {
    // 0: the transmit queue drains as fast as the data phase takes it. N: at most N bytes leave
    // the transmit queue per read of TX_QUEUE_LEVEL (lets tests control the free room).
    unsigned txDrainPerLevelRead = 0;
    // 0: the receive queue fills to capacity at once. N: at most N bytes arrive per read of
    // RX_QUEUE_LEVEL.
    unsigned rxFillPerLevelRead = 0;
    // Faults: the command queue takes no entries (they stay queued), the data phase never takes
    // transmit bytes, never delivers receive bytes.
    bool stallCommandQueue = false;
    bool stallTransmit = false;
    bool stallReceive = false;
    // SMIF_STATE reports busy for this many more reads (~0u: forever) whatever the queues do.
    unsigned busyStateReads = 0;
    // A command queue that seems full: once commandQueueFullAfter more entries have been
    // written, CMD_QUEUE_LEVEL reads as full (no free entry) for the next commandQueueFullReads
    // reads, whatever the queue holds.
    unsigned commandQueueFullAfter = 0;
    unsigned commandQueueFullReads = 0;
    // N > 0: the block hangs busy after N more changes of the mode bit; from then on SMIF_STATE
    // reports busy for ever, so the next mode switch is refused.
    unsigned busyAfterModeChanges = 0;
    // SMIF_STATE bit 0 (ready) never sets after the block is enabled.
    bool neverReady = false;
    // An interface clocked far faster than the core feeds it: once its command queue runs dry
    // inside a transaction, it ends the transaction unless the next entry follows within
    // SmifBlock::GapInstructions core instructions (entries written back to back). The boards of
    // images that hand each transaction over in one burst run their blocks this way.
    bool gapEndsTransaction = false;
};

// Where the block learns whether its clock runs and which of its signals reach the pins.
class SmifEnvironment {
  public:
    virtual ~SmifEnvironment() = default;
    virtual bool ClockRootEnabled(unsigned block) const = 0;
    virtual SmifSignals Signals(unsigned block) const = 0;
    // Frequency of the block's clock root; empty when it has none (an enabled delay-locked loop
    // then never locks).
    virtual std::optional<uint64_t> ClockHz(unsigned) const { return std::nullopt; }
    // Instructions the core has executed: the time in which the gap check counts.
    virtual uint64_t CoreInstructions() const { return 0; }
};

class SmifBlock : public Peripheral {
  public:
    static constexpr unsigned CommandQueueDepth = 8;
    static constexpr unsigned DataQueueDepth = 8;
    static constexpr unsigned CacheLineSize = 16;
    // A back-to-back hand-over: one loop pass of loads and stores per entry.
    static constexpr uint64_t GapInstructions = 16;

    SmifBlock(unsigned index, uint32_t registerBase, uint32_t windowBase);

    std::string Name() const override;
    bool Read(BusAccess& access) override;
    bool Write(BusAccess& access) override;

    unsigned Index() const { return index; }
    uint32_t RegisterBase() const { return base; }
    uint32_t WindowBase() const { return window; }
    // A second region of the memory window (a board that maps the window twice).
    void AddWindow(uint32_t base, uint32_t size);
    // The address lies in one of the block's window regions.
    bool IsWindow(uint32_t address) const;

    // Without an environment every signal is connected.
    void SetEnvironment(const SmifEnvironment* environment) { env = environment; }
    // The memory of a slot sits on data lines firstLine .. firstLine + IoLines() - 1.
    void Attach(unsigned slot, std::shared_ptr<SerialMemory> memory, unsigned firstLine);
    SerialMemory* Memory(unsigned slot) const { return lines.Memory(slot); }

    SmifOptions& Options() { return options; }
    // Carries out whatever the queues allow now (call after changing the options).
    void Pump();

    // State for tests. Register values as stored, no side effects; offsets from the block base
    // (slot registers at smif::Slot0 / smif::Slot1 + offset).
    uint32_t Peek(uint32_t offset) const;
    void Poke(uint32_t offset, uint32_t value);
    bool Enabled() const;
    bool MemoryMode() const;
    bool Busy() const;
    const std::deque<uint32_t>& CommandQueue() const { return commandQueue; }
    const std::deque<uint8_t>& TxQueue() const { return txQueue; }
    const std::deque<uint8_t>& RxQueue() const { return rxQueue; }
    unsigned CacheInvalidations(unsigned cache) const { return invalidations[cache & 1]; }
    // Sets interrupt causes (INTR bits) as an event inside the block would; the model raises
    // none by itself.
    void RaiseInterrupt(uint32_t causes) { interruptCauses |= causes; }

    // Logs since the last ClearLogs: transactions, data-queue register accesses, every register
    // write (offset, value), and what the block could not make sense of. Each keeps at least
    // its latest 65536 entries. A transaction still open stays in the log.
    const std::vector<SmifTransaction>& Transactions() const { return transactions; }
    const std::vector<QueueAccess>& QueueAccesses() const { return queueAccesses; }
    const std::vector<QueueAccess>& RegisterWrites() const { return registerWrites; }
    const std::vector<std::string>& Diagnostics() const { return diagnostics; }
    void ClearLogs();

    // Host access through the memory window (as a debugger would read it); follows the same
    // rules as the core's accesses. Returns an error text, empty on success.
    std::string ReadWindow(uint32_t address, uint32_t size, std::vector<uint8_t>& out);
    std::string WriteWindow(uint32_t address, const std::vector<uint8_t>& bytes);

  private:
    // One slot's part of a memory-mode transaction, clock by clock, and where the bytes read
    // come from.
    struct SlotRun {
        struct DataBeat {
            size_t clock;
            unsigned half;
            uint32_t byte;
            Lane lane;
            unsigned k;
        };
        unsigned slot = 0;
        bool primary = false;
        std::vector<std::array<Beat, 2>> clocks;
        std::vector<DataBeat> data;
    };

    bool BlockRead(BusAccess& access);
    bool BlockWrite(BusAccess& access);
    void DefineRegisters();
    void DefineSlot(unsigned slot);
    void OnControlWrite(uint32_t oldValue, uint32_t newValue);
    uint32_t ReadState();
    uint32_t ReadCommandLevel();
    uint32_t ReadTxLevel();
    uint32_t ReadRxLevel();
    void Push(uint32_t offset, BusAccess& access);
    void Pop(uint32_t offset, BusAccess& access);
    SmifSignals Signals() const;
    bool ClockRunning();
    // Delay-locked loop: off, or enabled in the band of the interface clock (it then locks).
    bool DelayLineLocked() const;
    bool DelayLineRunning();
    // The gap check: the command queue ran dry inside a transaction; a push that comes too late
    // finds the transaction ended.
    void NoteDry();
    void CheckGap();
    // An error of the lines (two drivers) becomes the fault of the access that caused it.
    void Report(BusAccess& access);

    // Command mode.
    bool StepEntry();  // false when the head entry cannot progress
    void Open(uint8_t select);
    void Close();
    Lane LaneOf(unsigned slot, LineFormat format) const;
    void DriveOut(uint8_t value, LineFormat format, BusSegment::Phase phase);
    uint8_t DriveIn(LineFormat format, BusSegment::Phase phase);
    void DriveDummy(unsigned cycles, LineFormat format, BusSegment::Phase phase);
    void QueueBeat(const Beat& beat, bool ddr);
    void FlushHalfClock();
    std::array<uint8_t, 2> ClockPair(const Beat& first, const Beat& second);
    SmifTransaction& Current();
    BusSegment& Segment(BusSegment::Kind kind, LineFormat format, BusSegment::Phase phase);

    // Memory mode.
    std::string WindowAccess(uint32_t address, uint32_t size, bool write,
                             std::vector<uint8_t>& bytes);
    std::vector<unsigned> MatchSlots(uint32_t address) const;
    std::string WindowTransaction(const std::vector<unsigned>& slots, uint32_t address,
                                  uint32_t size, bool write, std::vector<uint8_t>& bytes);
    void BuildRun(SlotRun& run, unsigned slot, bool primary, bool shared, uint32_t address,
                  uint32_t size, bool write, const std::vector<uint8_t>& bytes);
    std::string FetchLine(const std::vector<unsigned>& slots, uint32_t lineAddress,
                          std::vector<uint8_t>& line);

    void Diagnose(std::string text);

    unsigned index;
    uint32_t base;
    uint32_t window;
    uint32_t extraWindow = 0;
    uint32_t extraWindowSize = 0;
    SmifOptions options;
    RegisterFile registers;
    SmifLines lines;
    const SmifEnvironment* env = nullptr;

    std::deque<uint32_t> commandQueue;
    std::deque<uint8_t> txQueue;
    std::deque<uint8_t> rxQueue;
    uint32_t headDone = 0;  // bytes of the head count entry already moved
    uint8_t openSelect = 0;
    bool halfClock = false;  // double data rate: the first beat of a clock is waiting
    Beat waitingBeat;
    bool prefetched = false;  // double data rate: the second byte of a clock already read
    uint8_t prefetchedByte = 0;
    bool clockOffNoted = false;
    bool dllNoted = false;
    bool dry = false;      // the queue ran dry with a transaction open...
    uint64_t dryAt = 0;    // ...at this core instruction
    std::string lineError;
    unsigned txDrainCredit = 0;
    unsigned rxFillCredit = 0;

    // Memory mode: each slot's sequence and the levels seen, kept from one transaction to the
    // next so that their storage is reused.
    std::vector<SlotRun> slotRuns;
    std::vector<std::array<uint8_t, 2>> levelsSeen;

    std::array<std::map<uint32_t, std::vector<uint8_t>>, 2> caches;
    std::array<unsigned, 2> invalidations{};
    uint32_t interruptCauses = 0;

    std::vector<SmifTransaction> transactions;
    std::vector<QueueAccess> queueAccesses;
    std::vector<QueueAccess> registerWrites;
    std::vector<std::string> diagnostics;
};

}  // namespace boardsim
