/*
 * Models the register side of a serial memory interface block: it sorts bus accesses into window,
 * queue and plain register accesses, and keeps the queues, caches, interrupt causes and logs
 * behind them. An accepted push or pop changes a queue first and then calls Pump, which moves
 * whatever has become possible; control writes and reads of the data queue levels call it too.
 * Reads of the state and level registers are computed by handlers, and some of them use up
 * counters in the options, so polling itself advances the model. Errors found on the lines are
 * collected in lineError and handed to the access being served.
 */
#include "sim/board/SmifBlock.h"

#include "sim/board/LogTrim.h"

#include <cstdio>

namespace boardsim {

using namespace smif;

namespace {

// The digit count is a minimum, padded with zeros: Hex(0x1C, 3) gives 0x01C. Eight digits, the
// prefix and the terminator fit the buffer.
std::string Hex(uint32_t value, int digits = 8) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// Serves pops as well as pushes; TxPush1Paired falls under the default and carries one byte.
unsigned PushWidth(uint32_t offset) {
    switch (offset) {
        case TxPush2:
        case RxPop2:
            return 2;
        case TxPush4:
        case RxPop4:
            return 4;
        default:
            return 1;
    }
}

bool IsPush(uint32_t offset) {
    return offset == TxPush1 || offset == TxPush2 || offset == TxPush4 || offset == TxPush1Paired;
}

bool IsPop(uint32_t offset) {
    return offset == RxPop1 || offset == RxPop2 || offset == RxPop4;
}

}  // namespace

// Joins the driven segments of every phase, so command, address and mode bytes come out along with
// the data.
std::vector<uint8_t> SmifTransaction::OutBytes() const {
    std::vector<uint8_t> out;
    for (const BusSegment& segment : segments) {
        if (segment.kind == BusSegment::Kind::Out) {
            out.insert(out.end(), segment.bytes.begin(), segment.bytes.end());
        }
    }
    return out;
}

std::vector<uint8_t> SmifTransaction::InBytes() const {
    std::vector<uint8_t> in;
    for (const BusSegment& segment : segments) {
        if (segment.kind == BusSegment::Kind::In) {
            in.insert(in.end(), segment.bytes.begin(), segment.bytes.end());
        }
    }
    return in;
}

// Sums the cycles without looking at the kind, so a segment that carries bytes has to leave its
// count at 0.
unsigned SmifTransaction::DummyCycles() const {
    unsigned cycles = 0;
    for (const BusSegment& segment : segments) {
        cycles += segment.cycles;
    }
    return cycles;
}

// The line callback and the register handlers capture this, so the block has to stay at the
// address where it was built.
SmifBlock::SmifBlock(unsigned blockIndex, uint32_t registerBase, uint32_t windowBase)
    : index(blockIndex),
      base(registerBase),
      window(windowBase),
      lines([this](const std::string& text) { Diagnose(text); }) {
    DefineRegisters();
}

std::string SmifBlock::Name() const {
    return "SMIF" + std::to_string(index);
}

// The read-only registers are worked out by their handlers at each read while the stored word
// stays 0. Peek sees only the stored word, so tests use Busy or the queue accessors for the live
// state.
void SmifBlock::DefineRegisters() {
    registers.Define(base + Control, "SMIF_CONTROL", 0x300).onWrite =
        [this](uint32_t o, uint32_t n) { OnControlWrite(o, n); };
    registers.Define(base + State, "SMIF_STATE", 0, RegisterFile::ReadOnly).onRead = [this] {
        return ReadState();
    };
    registers.Define(base + DllControl, "DLL_CONTROL");
    registers.Define(base + CmdQueueLevel, "CMD_QUEUE_LEVEL", 0, RegisterFile::ReadOnly).onRead =
        [this] { return ReadCommandLevel(); };
    registers.Define(base + Block30, "block register 0x030");
    registers.Define(base + TxQueueControl, "TX_QUEUE_CONTROL");
    registers.Define(base + TxQueueLevel, "TX_QUEUE_LEVEL", 0, RegisterFile::ReadOnly).onRead =
        [this] { return ReadTxLevel(); };
    registers.Define(base + RxQueueControl, "RX_QUEUE_CONTROL");
    registers.Define(base + RxQueueLevel, "RX_QUEUE_LEVEL", 0, RegisterFile::ReadOnly).onRead =
        [this] { return ReadRxLevel(); };
    const uint32_t cacheControls[] = {CacheAControl, CacheBControl};
    const uint32_t cacheCommands[] = {CacheACommand, CacheBCommand};
    for (unsigned cache = 0; cache < 2; ++cache) {
        std::string letter = cache == 0 ? "A" : "B";
        registers.Define(base + cacheControls[cache], "CACHE_" + letter + "_CONTROL", CacheEnable);
        auto& command =
            registers.Define(base + cacheCommands[cache], "CACHE_" + letter + "_COMMAND");
        command.onWrite = [this, cache](uint32_t, uint32_t value) {
            if (value & CacheInvalidate) {
                caches[cache].clear();
                ++invalidations[cache];
            }
            // The invalidate bit clears itself.
            registers.Poke(base + (cache == 0 ? CacheACommand : CacheBCommand), 0);
        };
    }
    // Interrupt causes: a written one clears its cause; the stored word stays zero.
    auto& causes = registers.Define(base + IrqStatus, "INTR");
    causes.onRead = [this] { return interruptCauses; };
    causes.onWrite = [this](uint32_t, uint32_t written) {
        // Only the bits written as 1 are cleared: with causes 0x5, writing 0x4 leaves 0x1.
        interruptCauses &= ~written;
        registers.Poke(base + IrqStatus, 0);
    };
    registers.Define(base + IrqMask, "IRQ_MASK");
    DefineSlot(0);
    DefineSlot(1);
}

void SmifBlock::DefineSlot(unsigned slot) {
    uint32_t at = base + Slot0 + slot * SlotStride;
    std::string prefix = "slot " + std::to_string(slot) + " ";
    registers.Define(at + DevControl, prefix + "DEV_CONTROL");
    // The low eight bits cannot be written, so a slot's base lies on a 256-byte boundary.
    registers.Define(at + DevBase, prefix + "DEV_BASE").writableMask = 0xFFFFFF00;
    registers.Define(at + DevMask, prefix + "DEV_MASK");
    registers.Define(at + DevAddrControl, prefix + "DEV_ADDR_CONTROL");
    registers.Define(at + DevSlot28, prefix + "+0x28");
    registers.Define(at + DevSlot2C, prefix + "+0x2C");
    static const struct {
        uint32_t offset;
        const char* name;
    } sequence[] = {
        {ReadCmd, "READ_CMD"},     {ReadAddr, "READ_ADDR"},     {ReadMode, "READ_MODE"},
        {ReadDummy, "READ_DUMMY"}, {ReadData, "READ_DATA"},     {ReadCrc, "READ_CRC"},
        {ReadBound, "READ_BOUND"}, {WriteCmd, "WRITE_CMD"},     {WriteAddr, "WRITE_ADDR"},
        {WriteMode, "WRITE_MODE"}, {WriteDummy, "WRITE_DUMMY"}, {WriteData, "WRITE_DATA"},
        {WriteAux, "WRITE_AUX"},
    };
    for (const auto& reg : sequence) {
        registers.Define(at + reg.offset, prefix + reg.name);
    }
}

void SmifBlock::Attach(unsigned slot, std::shared_ptr<SerialMemory> memory, unsigned firstLine) {
    lines.Attach(slot, std::move(memory), firstLine);
}

uint32_t SmifBlock::Peek(uint32_t offset) const {
    return registers.Peek(base + offset);
}

void SmifBlock::Poke(uint32_t offset, uint32_t value) {
    registers.Poke(base + offset, value);
}

bool SmifBlock::Enabled() const {
    return (Peek(Control) & ControlEnable) != 0;
}

bool SmifBlock::MemoryMode() const {
    return (Peek(Control) & ControlMemoryMode) != 0;
}

// Unlike a read of SMIF_STATE, this leaves the forced busy reads uncounted, so a test may ask as
// often as it likes.
bool SmifBlock::Busy() const {
    return !commandQueue.empty() || options.busyStateReads != 0;
}

void SmifBlock::ClearLogs() {
    // A transaction still open keeps its entry: the next bytes of it are logged there.
    if (lines.Selected() && !transactions.empty()) {
        // The open transaction is the last entry, so this keeps exactly that one; end() - 1 needs
        // a log that is not empty, hence the second test above.
        transactions.erase(transactions.begin(), transactions.end() - 1);
    } else {
        transactions.clear();
    }
    queueAccesses.clear();
    registerWrites.clear();
    diagnostics.clear();
}

void SmifBlock::Diagnose(std::string text) {
    TrimLog(diagnostics);
    diagnostics.push_back(Name() + ": " + std::move(text));
}

SmifSignals SmifBlock::Signals() const {
    return env ? env->Signals(index) : SmifSignals();
}

// Notes a stopped clock once per outage: the flag is reset as soon as a call finds the clock
// running, so the next stop is reported again. Without an environment the clock counts as running.
bool SmifBlock::ClockRunning() {
    if (!env || env->ClockRootEnabled(index)) {
        clockOffNoted = false;
        return true;
    }
    if (!clockOffNoted) {
        clockOffNoted = true;
        Diagnose("the block's clock root is disabled: nothing moves");
    }
    return false;
}

// A fault the access already has takes precedence over the line error. The error is cleared in
// either case, otherwise a later, unrelated access would be blamed for it.
void SmifBlock::Report(BusAccess& access) {
    if (!lineError.empty() && access.fault.empty()) {
        access.fault = lineError;
    }
    lineError.clear();
}

// There is room for one extra region; a second call replaces the first.
void SmifBlock::AddWindow(uint32_t regionBase, uint32_t size) {
    extraWindow = regionBase;
    extraWindowSize = size;
}

bool SmifBlock::IsWindow(uint32_t address) const {
    // The unsigned subtraction checks both ends at once: an address just below the window wraps to
    // 0xFFFFFFFF and fails the comparison. With no extra region its size is 0, so the second test
    // cannot hold.
    return address - window < WindowSize || address - extraWindow < extraWindowSize;
}

bool SmifBlock::Read(BusAccess& access) {
    if (IsWindow(access.address)) {
        std::vector<uint8_t> bytes;
        access.fault = WindowAccess(access.address, access.size, false, bytes);
        access.value = 0;
        // The lowest address goes into the lowest byte: bytes 11 22 become 0x2211. Write takes the
        // value apart in the same order.
        for (size_t i = 0; i < bytes.size(); ++i) {
            access.value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
        }
        Report(access);
        return true;
    }
    const bool claimed = BlockRead(access);
    Report(access);
    return claimed;
}

bool SmifBlock::Write(BusAccess& access) {
    if (IsWindow(access.address)) {
        std::vector<uint8_t> bytes;
        for (unsigned i = 0; i < access.size; ++i) {
            bytes.push_back(static_cast<uint8_t>(access.value >> (8 * i)));
        }
        access.fault = WindowAccess(access.address, access.size, true, bytes);
        Report(access);
        return true;
    }
    const bool claimed = BlockWrite(access);
    Report(access);
    return claimed;
}

// A true result means the address belongs to the block, even when the access ends in a fault.
bool SmifBlock::BlockRead(BusAccess& access) {
    uint32_t offset = access.address - base;
    if (IsPush(offset) || offset == CmdQueuePush) {
        access.fault = "queue push register " + Hex(offset, 3) + " is write-only";
        return true;
    }
    if (IsPop(offset)) {
        Pop(offset, access);
        return true;
    }
    return registers.Read(access);
}

bool SmifBlock::BlockWrite(BusAccess& access) {
    uint32_t offset = access.address - base;
    // Settled before anything is logged, so a write to a foreign address leaves no trace. A write
    // that is claimed but then refused still appears in registerWrites, whereas queueAccesses
    // holds only accepted ones.
    bool claimed = offset == CmdQueuePush || IsPush(offset) || IsPop(offset) ||
                   registers.Contains(access.address);
    if (!claimed) {
        return false;
    }
    TrimLog(registerWrites);
    registerWrites.push_back({offset, access.value});
    if (offset == CmdQueuePush) {
        if (access.size != 4) {
            access.fault =
                "CMD_QUEUE_PUSH written with a " + std::to_string(access.size) + "-byte access";
        } else if (commandQueue.size() >= CommandQueueDepth) {
            access.fault = "command queue overflow (entry " + Hex(access.value) + ")";
        } else {
            TrimLog(queueAccesses);
            queueAccesses.push_back({offset, access.value});
            // Must come before the entry is queued: a transaction that waited too long has to end
            // first, or the late entry would still join it.
            CheckGap();
            commandQueue.push_back(access.value);
            // Counts down to the moment the queue pretends to be full. With commandQueueFullAfter
            // 2 and commandQueueFullReads 3, the second entry brings it to 0 and the next three
            // level reads return 8.
            if (options.commandQueueFullAfter != 0) {
                --options.commandQueueFullAfter;
            }
            Pump();
        }
        return true;
    }
    if (IsPush(offset)) {
        Push(offset, access);
        return true;
    }
    if (IsPop(offset)) {
        access.fault = "queue pop register " + Hex(offset, 3) + " is read-only";
        return true;
    }
    return registers.Write(access);
}

// A push is taken whole or not at all: with 6 bytes queued, a 4-byte push is refused and the 6
// stay. An access wider than the register is accepted and only its low bytes count.
void SmifBlock::Push(uint32_t offset, BusAccess& access) {
    unsigned width = PushWidth(offset);
    if (access.size < width) {
        access.fault = "transmit push of " + std::to_string(width) + " bytes written with a " +
                       std::to_string(access.size) + "-byte access";
        return;
    }
    if (txQueue.size() + width > DataQueueDepth) {
        access.fault = "transmit queue overflow: " + std::to_string(width) + " bytes pushed, " +
                       std::to_string(DataQueueDepth - txQueue.size()) + " free";
        return;
    }
    TrimLog(queueAccesses);
    queueAccesses.push_back({offset, access.value});
    for (unsigned i = 0; i < width; ++i) {
        // The low byte leaves first: 0x44332211 is queued as 11 22 33 44.
        txQueue.push_back(static_cast<uint8_t>(access.value >> (8 * i)));
    }
    Pump();
}

// Underflow is checked before any byte is taken, so a refused pop leaves the queue as it was.
void SmifBlock::Pop(uint32_t offset, BusAccess& access) {
    unsigned width = PushWidth(offset);
    if (rxQueue.size() < width) {
        access.fault = "receive queue underflow: " + std::to_string(width) + " bytes popped, " +
                       std::to_string(rxQueue.size()) + " waiting";
        return;
    }
    uint32_t value = 0;
    for (unsigned i = 0; i < width; ++i) {
        // The byte received first ends up lowest in the value, the mirror image of Push.
        value |= static_cast<uint32_t>(rxQueue.front()) << (8 * i);
        rxQueue.pop_front();
    }
    TrimLog(queueAccesses);
    queueAccesses.push_back({offset, value});
    access.value = value;
    // The freed room may let a receive that was waiting for space go on.
    Pump();
}

// Acts on bits that change, found by comparing the old and new values, so rewriting the same value
// closes and drops nothing. Disabling is handled first; by the time the mode bit is examined the
// queue is already empty, and no pending entries are reported.
void SmifBlock::OnControlWrite(uint32_t oldValue, uint32_t newValue) {
    if ((oldValue & ControlEnable) && !(newValue & ControlEnable)) {
        // Disabling the block drops whatever was queued and releases the memories.
        if (lines.Selected()) {
            Close();
        }
        commandQueue.clear();
        txQueue.clear();
        rxQueue.clear();
        // The count belongs to the head entry just dropped; left standing, it would make the next
        // entry look partly moved.
        headDone = 0;
    }
    // The test for 0 comes before the decrement, so an unused option cannot wrap around. With 2,
    // the first mode change leaves 1 and the second reaches 0 and makes the block busy for ever.
    if (((oldValue ^ newValue) & ControlMemoryMode) && options.busyAfterModeChanges != 0 &&
        --options.busyAfterModeChanges == 0) {
        options.busyStateReads = ~0u;
    }
    if (((oldValue ^ newValue) & ControlMemoryMode) && !commandQueue.empty()) {
        Diagnose("mode changed with " + std::to_string(commandQueue.size()) +
                 " command queue entries pending");
    }
    if (((oldValue ^ newValue) & ControlMemoryMode) && lines.Selected()) {
        // Memory mode starts transactions of its own: the held chip select goes.
        Diagnose("mode changed while a transaction kept the memory selected");
        Close();
    }
    Pump();
}

uint32_t SmifBlock::ReadState() {
    // Ready once enabled with its clock running and its delay-locked loop locked or off.
    const bool clocked = !env || env->ClockRootEnabled(index);
    const uint32_t ready =
        Enabled() && clocked && DelayLineLocked() && !options.neverReady ? StateReady : 0;
    // Each read uses up one forced busy report, and ~0u is never counted down. With 2, two reads
    // show busy and the third goes by the command queue again. Ready is independent of this, so
    // both bits can be set together.
    if (options.busyStateReads != 0) {
        if (options.busyStateReads != ~0u) {
            --options.busyStateReads;
        }
        return StateBusy | ready;
    }
    return (commandQueue.empty() ? 0 : StateBusy) | ready;
}

uint32_t SmifBlock::ReadCommandLevel() {
    // Until the countdown in BlockWrite reaches 0, the true level is returned and no pretended
    // full read is used up.
    if (options.commandQueueFullAfter == 0 && options.commandQueueFullReads != 0) {
        --options.commandQueueFullReads;
        return CommandQueueDepth;
    }
    return static_cast<uint32_t>(commandQueue.size());
}

// The credit is assigned, not added, so what one read leaves unused does not carry over to the
// next. Pump runs before the size is taken: with a limit of 2 and 8 bytes queued, the read returns
// no less than 6.
uint32_t SmifBlock::ReadTxLevel() {
    txDrainCredit = options.txDrainPerLevelRead;
    Pump();
    return static_cast<uint32_t>(txQueue.size());
}

// Works like ReadTxLevel in the other direction: bytes that arrive because of this read are
// already in the level it returns.
uint32_t SmifBlock::ReadRxLevel() {
    rxFillCredit = options.rxFillPerLevelRead;
    Pump();
    return static_cast<uint32_t>(rxQueue.size());
}

}  // namespace boardsim
