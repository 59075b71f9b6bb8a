/*
 * Models the port registers and the pin routing words on top of RegisterFile. Most registers are
 * plain storage; handlers make the set and clear registers act on OUT and let written ones clear
 * pending interrupts. Each write that drives pins passes through Record, which logs it with the
 * instruction count and then calls the observer. The query methods read the stored state without
 * going through the bus.
 */
#include "sim/board/Pins.h"

#include "sim/board/LogTrim.h"

namespace boardsim {

using namespace gpio;

GpioPorts::GpioPorts(const InstructionClock& instructionClock)
    : clock(instructionClock), setClearLog(PortCount) {
    for (unsigned port = 0; port < PortCount; ++port) {
        uint32_t at = PortAddress(port);
        std::string prefix = "port " + std::to_string(port) + " ";
        for (uint32_t offset : {Out, Drive}) {
            registers.Define(at + offset, prefix + (offset == Out ? "OUT" : "CFG")).onWrite =
                [this, port, offset](uint32_t, uint32_t value) { Record(port, offset, value); };
        }
        registers.Define(at + IntrMask, prefix + "INTR_MASK");
        registers.Define(at + IntrEdge, prefix + "INTR_CFG");
        registers.Define(at + InputConfig, prefix + "CFG_IN");
        registers.Define(at + OutputConfig, prefix + "CFG_OUT");
        registers.Define(at + Port60, prefix + "register 0x60");
        // Set and clear registers act on OUT and read as OUT; their own store stays zero.
        for (uint32_t offset : {OutClear, OutSet}) {
            auto& reg =
                registers.Define(at + offset, prefix + (offset == OutSet ? "OUT_SET" : "OUT_CLR"));
            reg.onRead = [this, at] { return registers.Peek(at + Out); };
            reg.onWrite = [this, at, offset, port](uint32_t, uint32_t written) {
                uint32_t out = registers.Peek(at + Out);
                // With OUT at 0x0F, writing 0x05 to the clear register leaves 0x0A. Poke runs no
                // handler, so OUT's own onWrite adds no second record.
                registers.Poke(at + Out, offset == OutSet ? out | written : out & ~written);
                // RegisterFile merges a narrow write with the stored word. Keeping that word at
                // zero stops bits of an earlier write from acting again.
                registers.Poke(at + offset, 0);
                setClearLog[port].push_back(written);
                // Recorded last, because the observer expects OUT to hold the new levels.
                Record(port, offset, written);
            };
        }
        // Pending pin interrupts: written ones clear.
        auto& status = registers.Define(at + IntrStatus, prefix + "INTR");
        status.onRead = [this, port] { return pending[port]; };
        status.onWrite = [this, at, port](uint32_t, uint32_t written) {
            pending[port] &= ~written;
            registers.Poke(at + IntrStatus, 0);
        };
    }
}

void GpioPorts::Record(unsigned port, uint32_t offset, uint32_t value) {
    TrimLog(drives);
    drives.push_back({port, offset, value, clock.InstructionsNow()});
    if (driveObserver) {
        driveObserver();
    }
}

bool GpioPorts::Read(BusAccess& access) {
    return registers.Read(access);
}

bool GpioPorts::Write(BusAccess& access) {
    return registers.Write(access);
}

// Port numbers wrap, so 33 means port 1. Handlers are bypassed: INTR needs its own case, and the
// set and clear registers give 0 here although a bus read of them returns OUT.
uint32_t GpioPorts::Register(unsigned port, uint32_t offset) const {
    if (offset == IntrStatus) {
        return pending[port % PortCount];
    }
    return registers.Peek(PortAddress(port % PortCount) + offset);
}

bool GpioPorts::OutputLevel(unsigned port, unsigned pin) const {
    return (Register(port, Out) >> pin) & 1;
}

unsigned GpioPorts::DriveMode(unsigned port, unsigned pin) const {
    // Four bits per pin: pin 3 is at bits 12 to 15.
    return (Register(port, Drive) >> (pin * 4)) & 0xF;
}

void GpioPorts::SetPending(unsigned port, unsigned pin) {
    pending[port % PortCount] |= 1u << pin;
}

Hsiom::Hsiom() {
    for (unsigned port = 0; port < PortCount; ++port) {
        std::string prefix = "HSIOM port " + std::to_string(port);
        registers.Define(HsiomBase + port * HsiomStride, prefix + " pins 0-3");
        registers.Define(HsiomBase + port * HsiomStride + 4, prefix + " pins 4-7");
    }
}

uint32_t Hsiom::Word(unsigned port, unsigned word) const {
    return registers.Peek(HsiomBase + (port % PortCount) * HsiomStride + (word & 1) * 4);
}

uint8_t Hsiom::Routing(unsigned port, unsigned pin) const {
    // Pin 5 is in word 1 at bits 8 to 15, of which the low five are returned.
    return static_cast<uint8_t>((Word(port, pin / 4) >> ((pin % 4) * 8)) & 0x1F);
}

}  // namespace boardsim
