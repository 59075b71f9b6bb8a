// Boot-ROM system calls. The request is served by the boot ROM on another bus master; its end is
// seen by polling the channel's lock, so nothing here needs an interrupt: the core's interrupt
// mask is left as the host set it (masked).
#include "flashloaders/bringup/SystemCall.h"

#include "flashloaders/common/Registers.h"

extern "C" {
uint32_t zu_sromCallPolls = 0x0FFFFFFF;
uint32_t zu_sromGroupPolls = 0x00FFFFFF;
uint32_t g_scratch[4] = {};
uint32_t g_scratch2[4] = {};
uint32_t dummy = 0;
}

namespace {

constexpr uint32_t kObtained = 1u << 31;
constexpr uint32_t kLocked = 1u << 31;
constexpr uint32_t kMasterShift = 8;
constexpr uint32_t kMasterMask = 0xF;
constexpr uint32_t kSecureMaster = 0;
constexpr uint32_t kDebugMaster = 14;
// The first word of a served request: its status, 0xF in the top nibble for an error.
constexpr uint32_t kStatusShift = 28;
constexpr uint32_t kStatusError = 0xF;

uint32_t Address(const void* pointer) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

bool WaitServed(uint32_t channel, uint32_t polls) {
    for (; polls != 0; --polls) {
        if ((RegRead(channel + ZU_IPC_LOCK_STATUS) & kLocked) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" uint32_t Zu_Srom_Channel(void) {
    const uint32_t master = (RegRead(ZU_CPUSS_IDENTITY) >> kMasterShift) & kMasterMask;
    const uint32_t channel = master == kSecureMaster ? 0 : master == kDebugMaster ? 1 : 2;
    return ZU_IPC_BASE + ZU_IPC_STRIDE * channel;
}

extern "C" uint32_t Zu_Srom_Request(uint32_t request, uint32_t* parameters, uint32_t polls) {
    const uint32_t channel = Zu_Srom_Channel();
    // The structure's address goes in data word 0, so bit 0 of its first word must be clear.
    volatile uint32_t* scratch = g_scratch;
    scratch[0] = request & ~1u;
    scratch[1] = 0;
    scratch[2] = 0;
    scratch[3] = 0;
    if ((RegRead(channel + ZU_IPC_ACQUIRE) & kObtained) == 0) {
        return ZU_SROM_FAIL_CHANNEL;
    }
    RegWrite(channel + ZU_IPC_DATA0, Address(g_scratch));
    RegWrite(channel + ZU_IPC_DATA1, Address(parameters));
    RegWrite(channel + ZU_IPC_NOTIFY, 1);
    if (!WaitServed(channel, polls)) {
        return ZU_SROM_FAIL_NO_ANSWER;
    }
    return scratch[0] >> kStatusShift == kStatusError ? ZU_SROM_FAIL_ERROR : 0;
}

extern "C" uint32_t Zu_Srom_CallApi(uint32_t request) {
    return Zu_Srom_Request(request, &dummy, zu_sromCallPolls);
}
