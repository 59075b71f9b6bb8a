// The VelaFlash: a NOR flash on the VelaBus whose array holds 16-bit words. Commands are writes
// of 16-bit words to word addresses in the memory array: an unlock of two cycles (0xAA to 0x555,
// 0x55 to 0x2AA; the command decoder looks at word address bits 11..0 only) and a command cycle.
//
//   erase        unlock, 0x80 to 0x555, unlock, then 0x30 to an address in the sector (sector
//                erase, 0x20000 words) or 0x10 to 0x555 (chip erase)
//   buffer       unlock, 0x25 to an address in the sector, the word count - 1 to an address in
//                the sector, that many words inside one aligned page of 256 words, then 0x29 to
//                an address in the sector; anything else aborts the load
//   word program unlock, 0xA0 to 0x555, the word to its address
//   status       0x70 to 0x555: the next read returns the status word (also while busy)
//   clear status 0x71 to 0x555
//   load config  unlock, 0x38 to 0x555, then the value (to any address)
//   read config  unlock, 0xC7 to 0x555: the next read returns the configuration register
//   reset        0xF0 to any address where a command is expected: back to reading the array
//
// While an erase or program runs (an emulated time), every read returns the status word. Status
// word: bit 7 ready, bit 5 erase error, bit 4 program error, bit 3 buffer load aborted, bit 1 the
// operation hit a protected sector and was refused (a chip erase skips protected sectors and sets
// it). A new erase or program clears the error bits. Programming only clears bits.
//
// Configuration register: bits 7..4 the initial latency of reads (codes 0..11: 5..16 clocks,
// 12: 20, 13: reserved, a load with it is refused, 14: 3, 15: 4), bits 1..0 the length of a
// wrapped burst (0: 64 words, 1: 32, 2: 8, 3: 16); the other bits are kept as loaded. Writes
// have no latency.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "sim/board/VelaBusDevice.h"

namespace boardsim {

// Emulated microseconds an operation keeps the part busy. Real parts take far longer; the
// defaults are short so that simulated runs stay quick.
struct VelaFlashTimes {
    uint32_t wordProgram = 20;
    uint32_t bufferProgram = 200;
    uint32_t sectorErase = 1000;
    uint32_t chipErase = 5000;
};

struct VelaFlashOptions {
    uint32_t size = 0x4000000;        // bytes, a power of two, at least one sector
    uint16_t configuration = 0x8EBB;  // at power-up: latency code 11 (16 clocks)
    VelaFlashTimes times;
    // Faults.
    bool stuckBusy = false;               // the next erase or program never ends
    bool eraseError = false;              // every erase fails
    bool programError = false;            // every program fails
    bool configIgnored = false;           // loads of the configuration register change nothing
    std::set<uint32_t> protectedSectors;  // erase and program there are refused
};

class VelaFlash : public VelaBusDevice {
  public:
    static constexpr uint32_t SectorWords = 0x20000;
    static constexpr uint32_t BufferWords = 256;

    static constexpr uint16_t StatusReady = 1u << 7;
    static constexpr uint16_t StatusEraseError = 1u << 5;
    static constexpr uint16_t StatusProgramError = 1u << 4;
    static constexpr uint16_t StatusAborted = 1u << 3;
    static constexpr uint16_t StatusProtected = 1u << 1;

    explicit VelaFlash(VelaFlashOptions options = {});
    std::string Name() const override { return "VelaFlash"; }

    // Host side (back door, no bus traffic). Bytes as the window shows them: the word at word
    // address W holds bytes 2W (bits 7..0) and 2W + 1 (bits 15..8).
    std::vector<uint8_t> Bytes(uint32_t byteAddress, uint32_t count) const;
    void Load(uint32_t byteAddress, const std::vector<uint8_t>& bytes);
    uint16_t Word(uint32_t wordAddress) const;
    VelaFlashOptions& Options() { return options; }
    const VelaFlashOptions& Options() const { return options; }
    uint32_t Sectors() const { return options.size / (2 * SectorWords); }
    bool Busy() const;
    uint16_t Status() const;
    uint16_t Configuration() const { return configuration; }
    unsigned LatencyClocks() const;
    // Operations started: erases (sector and chip), programs (buffer and word).
    unsigned Erases() const { return erases; }
    unsigned Programs() const { return programs; }

  protected:
    unsigned Latency(const VelaBusAccess& access) const override;
    unsigned WrapWords() const override;
    uint32_t AddressSpaceWords(const VelaBusAccess& access) const override;
    bool ReadWord(const VelaBusAccess& access, uint32_t wordAddress, unsigned index,
                  uint16_t& value) override;
    void WriteWord(const VelaBusAccess& access, uint32_t wordAddress, uint16_t value) override;
    void Released(const VelaBusTransaction& transaction) override;

  private:
    // Where the command sequence stands.
    enum class Step : uint8_t {
        Read,
        Unlocked1,
        Unlocked2,
        EraseSetup,
        EraseUnlocked1,
        EraseUnlocked2,
        WordProgram,
        LoadConfig,
        BufferCount,
        BufferLoad,
        BufferConfirm,
    };
    enum class NextRead : uint8_t { Array, Status, Config };
    struct BufferedWord {
        uint32_t address;
        uint16_t value;
    };

    void Command(uint32_t address, uint16_t value);
    void Expected(uint32_t address, uint16_t value, uint32_t wantAddress, uint16_t wantValue,
                  Step next);
    void AfterUnlock(uint32_t address, uint16_t value);
    void AfterEraseUnlock(uint32_t address, uint16_t value);
    void BufferWrite(uint32_t address, uint16_t value);
    void Broken(uint32_t address, uint16_t value);
    void Abort(const std::string& why);
    void LoadConfiguration(uint16_t value);

    void StartOperation();
    bool Refused(uint32_t sector, const char* what);
    void Finish(uint32_t microseconds, bool failed, uint16_t errorBit);
    void EraseSector(uint32_t sector);
    void EraseChip();
    void Program(const std::vector<BufferedWord>& words, bool buffered);

    uint32_t SectorOf(uint32_t wordAddress) const;
    uint32_t Words() const { return options.size / 2; }
    void Set(uint32_t wordAddress, uint16_t value);
    void EraseWords(uint32_t sector);

    VelaFlashOptions options;
    std::vector<std::vector<uint16_t>> sectors;  // an empty sector reads erased
    uint16_t configuration;
    Step step = Step::Read;
    NextRead nextRead = NextRead::Array;
    uint16_t errors = 0;
    uint64_t busyUntil = 0;  // ns
    uint32_t bufferSector = 0;
    uint32_t bufferPage = 0;
    uint32_t bufferCount = 0;
    std::vector<BufferedWord> buffer;
    unsigned erases = 0;
    unsigned programs = 0;
};

}  // namespace boardsim
