// A plain serial NOR memory for tests of the interface itself: status register with busy and
// write-enable bits, single and quad reads and page programs with three- or four-byte
// addresses, sector and chip erase. Erase sets bytes to FF; program only clears bits.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "sim/board/PhasedMemory.h"

namespace boardsim {

struct SimpleSerialMemoryOptions {
    uint32_t size = 0x100000;
    uint32_t sectorSize = 0x10000;
    uint32_t pageSize = 256;
    // Status reads that still show busy after a program or erase.
    unsigned busyPolls = 2;
    // Fault: once busy, the memory never becomes ready again.
    bool stuckBusy = false;
    // Fault: erase and program of these sector numbers are refused.
    std::set<uint32_t> protectedSectors;
    uint32_t jedecId = 0x00C22018;
    // Dummy cycles of the fast and quad reads (0x0B/0x0C, 0x6B/0x6C; 0xEB/0xEC use mode + 4).
    unsigned fastReadDummy = 8;
    unsigned quadIoDummy = 4;
};

class SimpleSerialMemory : public PhasedMemory {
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

    // Host side (back door, no bus traffic).
    const std::vector<uint8_t>& Contents() const { return contents; }
    std::vector<uint8_t>& Contents() { return contents; }
    uint8_t Status() const;
    bool Busy() const { return busyLeft > 0 || (stuckBusy && wasBusy); }
    const SimpleSerialMemoryOptions& Options() const { return options; }
    void SetStuckBusy(bool stuck) { stuckBusy = stuck; }

  protected:
    bool Layout(uint16_t command, LineFormat format, CommandLayout& layout,
                std::string& whyNot) override;
    uint8_t DataIn(const MemoryTransaction& transaction, unsigned index) override;
    void Execute(MemoryTransaction& transaction) override;

  private:
    bool RequireWritable(MemoryTransaction& transaction, uint32_t address);
    void StartBusy();

    SimpleSerialMemoryOptions options;
    std::vector<uint8_t> contents;
    bool writeEnabled = false;
    bool resetEnabled = false;
    unsigned busyLeft = 0;
    bool stuckBusy = false;
    bool wasBusy = false;
};

}  // namespace boardsim
