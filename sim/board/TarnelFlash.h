// A Tarnel quad-SPI NOR memory as the memory itself behaves: status register 1 (busy, write
// enable, block protection, erase and program error bits), configuration register 1 (quad
// enable, latency code, one-time-programmable bits 2..5), the data-learning register, commands
// on IO0, quad page program, dual and quad reads whose dummy cycles follow the latency code, and
// continuous read entered and left by the mode byte of a dual or quad I/O read. A failed erase or
// program sets its error bit and keeps the busy bit set until a clear-status or a software reset,
// as the real part does.
#pragma once

#include <cstdint>
#include <string>

#include "sim/board/SerialNor.h"

namespace boardsim {

struct TarnelFlashOptions : SerialNorOptions {
    TarnelFlashOptions() {
        size = 0x2000000;  // from 16 MiB up addresses need four bytes
        sectorSize = 0x20000;
        pageSize = 512;
    }
    // Registers at power-up: a factory part has its block protection bits set.
    uint8_t status = 0x1C;
    uint8_t config = 0x00;
    bool configIgnored = false;  // fault: configuration register 1 keeps its value on writes
};

class TarnelFlash : public SerialNor {
  public:
    enum Opcode : uint8_t {
        WriteStatusConfig = 0x01,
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
        QuadProgram3 = 0x32,
        QuadProgram4 = 0x34,
        ReadConfig1 = 0x35,
        QuadProgram3Alt = 0x38,
        DualOutRead3 = 0x3B,
        DualOutRead4 = 0x3C,
        ReadDataLearning = 0x41,
        WriteDataLearning = 0x4A,
        ChipErase = 0x60,
        QuadOutRead3 = 0x6B,
        QuadOutRead4 = 0x6C,
        DualIoRead3 = 0xBB,
        DualIoRead4 = 0xBC,
        ChipErase2 = 0xC7,
        SectorErase3 = 0xD8,
        SectorErase4 = 0xDC,
        QuadIoRead3 = 0xEB,
        QuadIoRead4 = 0xEC,
        SoftwareReset = 0xF0,
        ModeBitReset = 0xFF,
    };
    static constexpr uint8_t StatusBusy = 0x01;
    static constexpr uint8_t StatusWriteEnabled = 0x02;
    static constexpr uint8_t StatusProtection = 0x1C;
    static constexpr uint8_t StatusEraseError = 0x20;
    static constexpr uint8_t StatusProgramError = 0x40;
    static constexpr uint8_t ConfigQuad = 0x02;
    static constexpr uint8_t ConfigOneTime = 0x3C;  // bits that, once set, stay set

    explicit TarnelFlash(TarnelFlashOptions options = {});
    std::string Name() const override { return "Tarnel memory"; }

    TarnelFlashOptions& Options() override { return options; }
    const TarnelFlashOptions& Options() const override { return options; }
    uint8_t Status() const;
    uint8_t Config() const { return config; }
    unsigned LatencyCode() const { return config >> 6; }
    uint8_t DataLearningPattern() const { return dataLearning; }
    // Sets both registers as if the part had been written so before power-up.
    void SetRegisters(uint8_t status1, uint8_t config1);

  protected:
    unsigned DummyCycles(const NorCommand& command) const override;
    uint8_t RegisterByte(uint8_t reg, unsigned index) const override;
    bool WriteRegisters(uint8_t reg, const std::vector<uint8_t>& data,
                        std::string& whyNot) override;
    bool QuadEnabled() const override { return (config & ConfigQuad) != 0; }
    std::string Protection(uint32_t address) const override;
    bool KeepsContinuous(uint8_t mode) const override;

  private:
    void WriteConfig(uint8_t value);

    TarnelFlashOptions options;
    uint8_t status;  // protection and write-disable bits (7, 4..2)
    uint8_t config;
    uint8_t dataLearning = 0;
};

}  // namespace boardsim
