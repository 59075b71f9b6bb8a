// GPIO ports (output set/clear, drive modes, input and output configuration, pin interrupts)
// and the pin routing block (HSIOM), one routing byte per pin. Every write that drives pins (the
// output, clear-output, set-output and drive-mode registers) is recorded with its emulated time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sim/board/Peripheral.h"
#include "sim/board/RegisterFile.h"

namespace boardsim {

namespace gpio {
constexpr uint32_t PortBase = 0x40310000;
constexpr uint32_t PortStride = 0x80;
constexpr unsigned PortCount = 32;
constexpr uint32_t Out = 0x00;
constexpr uint32_t OutClear = 0x04;
constexpr uint32_t OutSet = 0x08;
constexpr uint32_t IntrStatus = 0x14;
constexpr uint32_t IntrMask = 0x18;
constexpr uint32_t IntrEdge = 0x40;
constexpr uint32_t Drive = 0x44;
constexpr uint32_t InputConfig = 0x48;
constexpr uint32_t OutputConfig = 0x4C;
constexpr uint32_t Port60 = 0x60;  // a 3-bit field per pin; plain storage here
constexpr uint32_t HsiomBase = 0x40300000;
constexpr uint32_t HsiomStride = 0x10;
inline uint32_t PortAddress(unsigned port) {
    return PortBase + port * PortStride;
}
}  // namespace gpio

// One write to a port's OUT, OUT_CLR, OUT_SET or drive-mode register: the value written and
// the instructions executed until then.
struct PinDriveRecord {
    unsigned port;
    uint32_t offset;
    uint32_t value;
    uint64_t instructions;
};

class GpioPorts : public Peripheral {
  public:
    explicit GpioPorts(const InstructionClock& clock);
    std::string Name() const override { return "GPIO"; }
    bool Read(BusAccess& access) override;
    bool Write(BusAccess& access) override;

    uint32_t Register(unsigned port, uint32_t offset) const;
    bool OutputLevel(unsigned port, unsigned pin) const;
    unsigned DriveMode(unsigned port, unsigned pin) const;  // 4-bit field
    // Makes a pin interrupt pending, as an edge on the pin would.
    void SetPending(unsigned port, unsigned pin);
    // Writes to the set and clear registers, per port, in order (value written).
    const std::vector<uint32_t>& SetClearWrites(unsigned port) const {
        return setClearLog[port % gpio::PortCount];
    }
    // Every drive, in order (the latest 65536 at least).
    const std::vector<PinDriveRecord>& Drives() const { return drives; }
    // Called after each drive, once the registers hold the new levels and modes.
    void OnDrive(std::function<void()> observer) { driveObserver = std::move(observer); }

  private:
    void Record(unsigned port, uint32_t offset, uint32_t value);

    const InstructionClock& clock;
    RegisterFile registers;
    std::vector<PinDriveRecord> drives;
    std::function<void()> driveObserver;
    std::vector<std::vector<uint32_t>> setClearLog;
    uint32_t pending[gpio::PortCount] = {};
};

class Hsiom : public Peripheral {
  public:
    Hsiom();
    std::string Name() const override { return "HSIOM"; }
    bool Read(BusAccess& access) override { return registers.Read(access); }
    bool Write(BusAccess& access) override { return registers.Write(access); }

    uint8_t Routing(unsigned port, unsigned pin) const;  // 5-bit code in the pin's byte
    uint32_t Word(unsigned port, unsigned word) const;

  private:
    RegisterFile registers;
};

}  // namespace boardsim
