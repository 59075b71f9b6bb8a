// Entry points that run the clock bring-up with each image profile, and its parts one by one.
// Init(index) is what an image does: the bring-up, then the retune. Profiles by index:
// 0 velaflash-smif0-loader, 1 tarvis-dq-loader, 2 ombr-dq-loader, 3 velaram-smif1-166mhz-init,
// 4 velaram-powerseq-init, 5 velaram-smif0-64mhz-init, 6 velaram-smif0-64mhz-plain-init,
// 7 velaram-smif0-66mhz-init.
#include "flashloaders/bringup/ClockBringUp.h"
#include "flashloaders/bringup/ClockProfiles.h"
#include "flashloaders/common/ClockPaths.h"
#include "flashloaders/common/ClockVariables.h"
#include "flashloaders/common/FlashAlgorithm.h"

constexpr uint32_t kUnknownProfile = 0xBAD;

extern "C" {
// The stand-in for an image's own control-group routine: counts its calls, returns the result
// a test put here.
uint32_t groupRoutineCalls = 0;
uint32_t groupRoutineResult = 0;
}

namespace {

const ZuClockProfile* Profile(uint32_t index) {
    switch (index) {
        case 0:
            return &zuClocksVelaflashSmif0;
        case 1:
            return &zuClocksTarvisDq;
        case 2:
            return &zuClocksOmbrDq;
        case 3:
            return &zuClocksVelaramSmif1At166;
        case 4:
            return &zuClocksVelaramPowerSeq;
        case 5:
            return &zuClocksVelaramSmif0At64;
        case 6:
            return &zuClocksVelaramSmif0At64Plain;
        case 7:
            return &zuClocksVelaramSmif0At66;
        default:
            return nullptr;
    }
}

uint32_t GroupRoutine(void) {
    ++groupRoutineCalls;
    return groupRoutineResult;
}

}  // namespace

// withRoutine: the control-group routine is given to the bring-up.
IMAGE_ENTRY uint32_t T_BringUp(uint32_t index, uint32_t withRoutine) {
    const ZuClockProfile* profile = Profile(index);
    if (profile == nullptr) {
        return kUnknownProfile;
    }
    return Zu_Clock_BringUp(profile, withRoutine != 0 ? &GroupRoutine : nullptr);
}

IMAGE_ENTRY uint32_t T_Retune(uint32_t index) {
    const ZuClockProfile* profile = Profile(index);
    return profile != nullptr ? Zu_Clock_Retune(profile) : kUnknownProfile;
}

IMAGE_ENTRY uint32_t T_RetunePath(uint32_t index, uint32_t path, uint32_t targetHz) {
    const ZuClockProfile* profile = Profile(index);
    return profile != nullptr ? Zu_Clock_RetunePath(profile, path, targetHz) : kUnknownProfile;
}

// out: F, R, O.
IMAGE_ENTRY uint32_t T_SearchPll(uint32_t kind, uint32_t inputHz, uint32_t targetHz,
                                 uint32_t* out) {
    ZuPllSetting setting = {};
    const uint32_t result = Zu_Clock_SearchPll(kind, inputHz, targetHz, &setting);
    out[0] = setting.feedback;
    out[1] = setting.reference;
    out[2] = setting.output;
    return result;
}

IMAGE_ENTRY uint32_t T_CoreFrequency(uint32_t index, uint32_t* out) {
    const ZuClockProfile* profile = Profile(index);
    return profile != nullptr ? Zu_Clock_CoreFrequency(profile, out) : kUnknownProfile;
}

// out: SystemCoreClock, zu_delayFreqHz, zu_delayFreqKhz, zu_delayFreqMhz, zu_delay32kMs,
// intFreqInitialized.
IMAGE_ENTRY void T_ReadClockVars(uint32_t* out) {
    out[0] = SystemCoreClock;
    out[1] = zu_delayFreqHz;
    out[2] = zu_delayFreqKhz;
    out[3] = zu_delayFreqMhz;
    out[4] = zu_delay32kMs;
    out[5] = intFreqInitialized;
}

// The image's whole clock start: bring-up with the routine, then the retune.
IMAGE_ENTRY int Init(uint32_t index, uint32_t, uint32_t) {
    const uint32_t result = T_BringUp(index, 1);
    return static_cast<int>(result != 0 ? result : T_Retune(index));
}
