// A Tarnel quad-SPI NOR memory as the memory itself behaves: status register 1 (busy, write
// enable, block protection, erase and program error bits), configuration register 1 (quad enable,
// latency code), single-width commands, quad page program, quad output and quad I/O reads whose
// dummy cycles follow the latency code, and continuous read entered and left by the mode byte of
// a quad I/O read. A failed erase or program sets its error bit and keeps the busy bit set until
// a clear-status or a software reset, as the real part does.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "sim/board/PhasedMemory.h"

namespace boardsim {

struct TarnelFlashOptions {
    uint32_t size = 0x2000000;  // power of two; from 16 MiB up addresses need four bytes
    uint32_t sectorSize = 0x20000;
    uint32_t pageSize = 512;
    // Registers at power-up: a factory part has its block protection bits set.
    uint8_t status = 0x1C;
    uint8_t config = 0x00;
    // Status reads that still show busy after a register write, program or erase.
    unsigned busyPolls = 2;
    // Faults.
    bool stuckBusy = false;               // once busy, never ready again
    bool eraseError = false;              // every erase fails with the erase error bit
    bool programError = false;            // every program fails with the program error bit
    bool configIgnored = false;           // configuration register 1 keeps its value on writes
    std::set<uint32_t> protectedSectors;  // erase and program there fail with the error bit
};

class TarnelFlash : public PhasedMemory {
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
        WriteDataLearning = 0x4A,
        ChipErase = 0x60,
        QuadOutRead3 = 0x6B,
        QuadOutRead4 = 0x6C,
        ChipErase2 = 0xC7,
        SectorErase3 = 0xD8,
        SectorErase4 = 0xDC,
        QuadIoRead3 = 0xEB,
        QuadIoRead4 = 0xEC,
        SoftwareReset = 0xF0,
    };
    static constexpr uint8_t StatusBusy = 0x01;
    static constexpr uint8_t StatusWriteEnabled = 0x02;
    static constexpr uint8_t StatusProtection = 0x1C;
    static constexpr uint8_t StatusEraseError = 0x20;
    static constexpr uint8_t StatusProgramError = 0x40;
    static constexpr uint8_t ConfigQuad = 0x02;

    explicit TarnelFlash(TarnelFlashOptions options = {});
    std::string Name() const override { return "Tarnel memory"; }

    void Select() override;
    void Receive(uint8_t value, LineFormat format) override;
    void Dummy(unsigned cycles, LineFormat format) override;
    uint8_t Send(LineFormat format) override;
    void Deselect() override;

    // Host side (back door, no bus traffic).
    std::vector<uint8_t>& Contents() { return contents; }
    const std::vector<uint8_t>& Contents() const { return contents; }
    uint8_t Status() const;
    uint8_t Config() const { return config; }
    unsigned LatencyCode() const { return config >> 6; }
    uint8_t DataLearningPattern() const { return dataLearning; }
    bool ContinuousRead() const { return continuous; }
    // How often the memory entered and left continuous read.
    unsigned ContinuousEntries() const { return entries; }
    unsigned ContinuousExits() const { return exits; }
    TarnelFlashOptions& Options() { return options; }
    // Sets both registers as if the part had been written so before power-up.
    void SetRegisters(uint8_t status1, uint8_t config1);

    // Dummy cycles the memory needs for a read command at a latency code (0 for other commands).
    static unsigned ReadDummyCycles(uint8_t opcode, unsigned latencyCode);

  protected:
    bool Layout(uint16_t command, LineFormat format, CommandLayout& layout,
                std::string& whyNot) override;
    uint8_t DataIn(const MemoryTransaction& transaction, unsigned index) override;
    void Execute(MemoryTransaction& transaction) override;

  private:
    // A transaction while in continuous read: the memory counts clocks from chip select and
    // takes the first eight nibbles as address and the next two as mode bits.
    struct Burst {
        bool active = false;
        unsigned nibbles = 0;
        uint32_t address = 0;
        uint8_t mode = 0;
        unsigned dummy = 0;
        unsigned dataIndex = 0;
        bool broken = false;
    };
    void BurstNibble(uint8_t nibble);
    void BurstEnd();

    bool Busy() const { return busyLeft > 0 || errorHeld || (options.stuckBusy && wasBusy); }
    bool NeedsQuad(uint8_t opcode) const;
    bool Writable(MemoryTransaction& transaction, uint32_t address, uint8_t errorBit);
    void Fail(MemoryTransaction& transaction, uint8_t errorBit, const std::string& why);
    void StartBusy();
    void Program(MemoryTransaction& transaction);
    void Erase(MemoryTransaction& transaction);

    TarnelFlashOptions options;
    std::vector<uint8_t> contents;
    uint8_t status;  // protection and write-disable bits (7, 4..2)
    uint8_t config;
    uint8_t errors = 0;
    uint8_t dataLearning = 0;
    bool writeEnabled = false;
    unsigned busyLeft = 0;
    bool errorHeld = false;
    bool wasBusy = false;
    bool continuous = false;
    unsigned entries = 0;
    unsigned exits = 0;
    Burst burst;
};

}  // namespace boardsim
