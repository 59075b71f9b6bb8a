// The VelaRAM: a RAM on the VelaBus whose array holds 16-bit words, with two 16-bit configuration
// registers in its register space, CR0 at word address 0x800 and CR1 at 0x801.
//
//   CR0 bits 7..4  initial latency (codes 0..11: 5..16 clocks, 12: 20, 13: reserved, a write
//                  with it is refused, 14: 3, 15: 4)
//   CR0 bit 3      1 fixed latency: every access waits the initial latency once; 0 variable
//                  latency: an access that meets a refresh waits it twice
//   CR0 bits 1..0  length of a wrapped burst (0: 64 words, 1: 32, 2: 8, 3: 16)
//   other bits     kept as written (drive strength, power-down and the like have no effect)
//   CR1            kept as written
//
// Array reads and writes and register reads wait the initial latency, counted from the last
// command/address clock; register writes have none: the data word follows the command/address
// phase at once. Power-up: CR0 0x8F1F (latency code 1, 6 clocks, fixed), CR1 0x0002; a release
// of the reset input puts both back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/board/VelaBusDevice.h"

namespace boardsim {

struct VelaRamOptions {
    uint32_t size = 0x800000;  // bytes, a power of two
    uint16_t cr0 = 0x8F1F;     // at power-up
    uint16_t cr1 = 0x0002;
    // Faults: register writes change nothing; with variable latency every Nth array access
    // meets a refresh (0: none does).
    bool configIgnored = false;
    unsigned refreshEvery = 0;
};

class VelaRam : public VelaBusDevice {
  public:
    static constexpr uint32_t Cr0Address = 0x800;
    static constexpr uint32_t Cr1Address = 0x801;

    explicit VelaRam(VelaRamOptions options = {});
    std::string Name() const override { return "VelaRAM"; }
    void ResetReleased() override;

    // Host side (back door, no bus traffic): bytes as the window shows them, the word at word
    // address W holding bytes 2W (bits 7..0) and 2W + 1 (bits 15..8).
    std::vector<uint8_t> Bytes(uint32_t byteAddress, uint32_t count) const;
    void Load(uint32_t byteAddress, const std::vector<uint8_t>& bytes);
    uint16_t Cr0() const { return cr0; }
    uint16_t Cr1() const { return cr1; }
    // Initial latency in clocks as CR0 sets it.
    unsigned LatencyClocks() const;
    VelaRamOptions& Options() { return options; }

  protected:
    unsigned Latency(const VelaBusAccess& access) const override;
    unsigned WrapWords() const override;
    uint32_t AddressSpaceWords(const VelaBusAccess& access) const override;
    bool ReadWord(const VelaBusAccess& access, uint32_t wordAddress, unsigned index,
                  uint16_t& value) override;
    void WriteWord(const VelaBusAccess& access, uint32_t wordAddress, uint16_t value) override;
    void Released(const VelaBusTransaction& transaction) override;

  private:
    void WriteRegister(uint32_t wordAddress, uint16_t value);
    bool MeetsRefresh() const;

    VelaRamOptions options;
    std::vector<uint16_t> words;
    uint16_t cr0;
    uint16_t cr1;
    unsigned arrayAccesses = 0;
};

}  // namespace boardsim
