// A plain serial NOR memory for tests of the interface itself: status register with busy and
// write-enable bits, an identification, single, dual and quad reads and page programs with
// three- or four-byte addresses, sector and chip erase, reset. Erase sets bytes to FF; program
// only clears bits; a protected sector refuses erase and program without an error bit.
#pragma once

#include <cstdint>
#include <string>

#include "sim/board/SerialNor.h"

namespace boardsim {

struct SimpleSerialMemoryOptions : SerialNorOptions {
    uint32_t jedecId = 0x00C22018;
    // Dummy cycles of the fast and quad output reads (0x0B/0x0C, 0x6B/0x6C) and of the quad I/O
    // reads after their mode byte (0xEB/0xEC).
    unsigned fastReadDummy = 8;
    unsigned quadIoDummy = 4;
};

class SimpleSerialMemory : public SerialNor {
  public:
    enum Opcode : uint8_t {
        WriteEnable = 0x06,
        WriteDisable = 0x04,
        ReadStatus = 0x05,
        ReadId = 0x9F,
        Read3 = 0x03,
        Read4 = 0x13,
        FastRead3 = 0x0B,
        FastRead4 = 0x0C,
        QuadOutRead3 = 0x6B,
        QuadOutRead4 = 0x6C,
        QuadIoRead3 = 0xEB,
        QuadIoRead4 = 0xEC,
        Program3 = 0x02,
        Program4 = 0x12,
        QuadProgram3 = 0x32,
        QuadProgram4 = 0x34,
        SectorErase3 = 0xD8,
        SectorErase4 = 0xDC,
        ChipErase = 0x60,
        ChipErase2 = 0xC7,
        ResetEnable = 0x66,
        Reset = 0x99,
        SoftReset = 0xF0,
    };
    static constexpr uint8_t StatusBusy = 0x01;
    static constexpr uint8_t StatusWriteEnabled = 0x02;

    explicit SimpleSerialMemory(SimpleSerialMemoryOptions options = {});
    std::string Name() const override { return "simple serial memory"; }

    SimpleSerialMemoryOptions& Options() override { return options; }
    const SimpleSerialMemoryOptions& Options() const override { return options; }
    uint8_t Status() const { return DynamicStatus(); }

  protected:
    unsigned DummyCycles(const NorCommand& command) const override;
    uint8_t RegisterByte(uint8_t reg, unsigned index) const override;
    bool WriteRegisters(uint8_t reg, const std::vector<uint8_t>& data,
                        std::string& whyNot) override;
    bool Layout(uint16_t command, CommandLayout& layout, std::string& whyNot) override;
    void Execute(MemoryTransaction& transaction) override;

  private:
    SimpleSerialMemoryOptions options;
    bool resetEnabled = false;
};

}  // namespace boardsim
