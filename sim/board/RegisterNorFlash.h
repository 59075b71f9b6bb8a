// A register-configured quad NOR memory (the Tarvis and Ombr families) as the part behaves: its
// configuration lives in volatile registers reached by address with read-any-register (0x65) and
// write-any-register (0x71), loaded from their non-volatile copies at power-up and at every
// reset (reset enable 0x66, then reset 0x99). Configuration register 2 decides how the part
// listens: bit 6 all-quad commands (every phase on four lines), bit 7 four-byte addresses (for
// the commands that otherwise take three), bits 3..0 the latency code, which is the number of
// dummy cycles of the fast and quad reads (after the mode byte of a quad I/O read). A register
// read by address takes no dummy cycle at single width and one in all-quad mode; a status read
// takes none. The Ombr part also takes status register 1 and configuration registers 1..4 in
// one write-registers command (0x01), into both copies. A command in the width the part is not
// in arrives as whatever its lines carry, so it is ignored (or becomes another command).
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "sim/board/SerialNor.h"

namespace boardsim {

enum class RegisterNorFamily : uint8_t { Tarvis, Ombr };

// Registers, by their offset in either register space (volatile at 0x800000 + offset,
// non-volatile at the offset itself).
enum class RegisterNorRegister : uint8_t {
    Status1 = 0x00,
    Config1 = 0x02,  // bit 1: quad data for the single-width commands that have it
    Config2 = 0x03,  // bits 3..0 latency code, bit 6 all-quad commands, bit 7 four-byte addresses
    Config3 = 0x04,
    Config4 = 0x05,
    DataLearning = 0x10,
};

struct RegisterNorOptions : SerialNorOptions {
    explicit RegisterNorOptions(RegisterNorFamily which = RegisterNorFamily::Tarvis);
    RegisterNorFamily family;
    // Non-volatile registers at power-up (by register offset); unlisted ones are 0.
    std::map<uint8_t, uint8_t> nonVolatile;
    // Fault: bits of a volatile register (by its address) that keep their value on writes.
    std::map<uint32_t, uint8_t> stuckBits;
};

class RegisterNorFlash : public SerialNor {
  public:
    enum Opcode : uint8_t {
        WriteRegs = 0x01,  // Ombr only: status and configuration registers 1..4
        Program3 = 0x02,
        Read3 = 0x03,
        WriteDisable = 0x04,
        ReadStatus1 = 0x05,
        WriteEnable = 0x06,
        FastRead3 = 0x0B,
        FastRead4 = 0x0C,
        Program4 = 0x12,
        Read4 = 0x13,
        ClearStatus = 0x30,
        ChipErase = 0x60,
        ReadAnyRegister = 0x65,
        ResetEnable = 0x66,
        QuadOutRead3 = 0x6B,
        QuadOutRead4 = 0x6C,
        WriteAnyRegister = 0x71,
        Reset = 0x99,
        ChipErase2 = 0xC7,
        SectorErase3 = 0xD8,
        SectorErase4 = 0xDC,
        QuadIoRead3 = 0xEB,
        QuadIoRead4 = 0xEC,
    };
    static constexpr uint32_t VolatileBase = 0x800000;
    static constexpr uint8_t StatusBusy = 0x01;
    static constexpr uint8_t StatusWriteEnabled = 0x02;
    static constexpr uint8_t StatusProtection = 0x1C;
    static constexpr uint8_t StatusEraseError = 0x20;
    static constexpr uint8_t StatusProgramError = 0x40;
    static constexpr uint8_t Config1Quad = 0x02;
    static constexpr uint8_t Config2AllQuad = 0x40;
    static constexpr uint8_t Config2FourByte = 0x80;

    explicit RegisterNorFlash(RegisterNorOptions options = RegisterNorOptions());
    std::string Name() const override;

    RegisterNorOptions& Options() override { return options; }
    const RegisterNorOptions& Options() const override { return options; }

    uint8_t Status() const;
    uint8_t Volatile(RegisterNorRegister reg) const;
    uint8_t NonVolatile(RegisterNorRegister reg) const;
    bool AllQuad() const;
    bool FourByteAddresses() const;
    unsigned LatencyCode() const;

  protected:
    LineFormat CommandFormat() const override;
    bool Layout(uint16_t command, CommandLayout& layout, std::string& whyNot) override;
    uint8_t DataIn(const MemoryTransaction& transaction, unsigned index) override;
    void Execute(MemoryTransaction& transaction) override;
    unsigned DummyCycles(const NorCommand& command) const override;
    uint8_t RegisterByte(uint8_t reg, unsigned index) const override;
    bool WriteRegisters(uint8_t reg, const std::vector<uint8_t>& data,
                        std::string& whyNot) override;
    bool QuadEnabled() const override;
    std::string Protection(uint32_t address) const override;
    void OnReset() override;

  private:
    // Register at an address of either space; false when there is none.
    bool Locate(uint32_t address, uint8_t& offset, bool& isVolatile) const;
    void WriteVolatile(uint8_t offset, uint8_t value);
    void WriteBoth(uint8_t offset, uint8_t value);

    RegisterNorOptions options;
    std::map<uint8_t, uint8_t> volatileRegisters;
    std::map<uint8_t, uint8_t> nonVolatileRegisters;
    uint32_t registerAddress = 0;  // of the register command being carried out
    bool resetEnabled = false;
};

}  // namespace boardsim
