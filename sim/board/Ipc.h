// The inter-processor communication block: 16 channels, each a lock that a bus master takes by
// reading its acquire register, two data words, and a notify register that hands a request to
// whoever serves the channel. Channels 0 to 2 are served by the boot ROM (BootRom.h), which
// releases the lock once it has answered.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/board/Peripheral.h"
#include "sim/board/RegisterFile.h"

namespace boardsim {

namespace ipc {
constexpr uint32_t Base = 0x40220000;
constexpr uint32_t ChannelStride = 0x20;
constexpr unsigned Channels = 16;
constexpr uint32_t Acquire = 0x00;     // read: take the lock
constexpr uint32_t Release = 0x04;     // write: free the lock
constexpr uint32_t Notify = 0x08;      // write: bits 15:0 signal the server
constexpr uint32_t Data0 = 0x0C;
constexpr uint32_t Data1 = 0x10;
constexpr uint32_t LockStatus = 0x1C;  // bit 31 held, bits 11:8 the holder
constexpr uint32_t Acquired = 1u << 31;
constexpr uint32_t Held = 1u << 31;
constexpr unsigned MasterShift = 8;
// The CPU-subsystem identity register: bits 11:8 the bus master of the reading core.
constexpr uint32_t Identity = 0x40200000;
// Channels whose requests the boot ROM serves.
constexpr unsigned SystemCallChannels = 3;
inline uint32_t ChannelAddress(unsigned channel) {
    return Base + channel * ChannelStride;
}
}  // namespace ipc

class BootRom;

class IpcChannels : public Peripheral {
  public:
    // Accesses come from the core, whose bus master number is `coreMaster`.
    explicit IpcChannels(unsigned coreMaster);
    std::string Name() const override { return "IPC"; }
    bool Read(BusAccess& access) override;
    bool Write(BusAccess& access) override;

    void SetBootRom(BootRom* rom) { bootRom = rom; }
    unsigned CoreMaster() const { return coreMaster; }

    // The boot ROM's side.
    // Another master holds the channel and never lets go (the channel-busy fault).
    void HoldForEver(unsigned channel, unsigned master);
    void Free(unsigned channel);
    uint32_t DataWord(unsigned channel, unsigned word) const;
    void SetDataWord(unsigned channel, unsigned word, uint32_t value);

    // Notifies nobody acted on, and why.
    const std::vector<std::string>& Diagnostics() const { return diagnostics; }

  private:
    struct Lock {
        bool held = false;
        bool permanent = false;  // another master that never lets go
        unsigned master = 0;
    };
    uint32_t ReadAcquire(unsigned channel);
    uint32_t ReadLockStatus(unsigned channel);
    void OnNotify(unsigned channel, uint32_t value);
    void Serve();

    unsigned coreMaster;
    RegisterFile registers;
    Lock locks[ipc::Channels];
    BootRom* bootRom = nullptr;
    std::vector<std::string> diagnostics;
};

}  // namespace boardsim
