// Device slot set-up for a VelaBus memory, one routine for the three forms.
#include "flashloaders/common/VelaBusDevice.h"

#include "flashloaders/common/Registers.h"

extern "C" {
const uint32_t latencyToCycle[ZU_VB_LATENCY_CODES] = {5,  6,  7,  8,  9,  10, 11, 12,
                                                      13, 14, 15, 16, 20, 0,  3,  4};
}

namespace {

// DEV_CONTROL fields.
constexpr uint32_t kWritesAllowed = 1u << 0;
constexpr uint32_t kBit4 = 1u << 4;
constexpr uint32_t kLineSelect = 3u << 8;
constexpr uint32_t kMergeTimeout = 7u << 12;
constexpr uint32_t kMergeOn = 1u << 15;
constexpr uint32_t kTransferTimeout = 0x3FFFu << 16;
constexpr uint32_t kTransferTimeoutOn = 1u << 30;
constexpr uint32_t kSlotEnabled = 1u << 31;

// Sequence words: eight lines, double data rate.
constexpr uint8_t kOctal = SMIF_WIDTH_OCTAL;
constexpr uint8_t kDdr = SMIF_DDR;
constexpr uint32_t kOctalDdrWord = uint32_t{kOctal} << SMIF_WIDTH_SHIFT | uint32_t{kDdr}
                                                                               << SMIF_DDR_SHIFT;
constexpr uint8_t kOneCommandByte = 1;
constexpr uint8_t kDummyPresent = 2;
constexpr uint32_t kPresenceBits = 3u << SMIF_PRESENCE_SHIFT;

// Form B's fixed window bounds.
constexpr uint32_t kFormBLowestBase = 0x60000000;
constexpr uint32_t kFormBHighestEnd = 0x67FFFFFF;

struct FormTraits {
    bool checkBase;       // the window base must lie in the region (else only its end counts)
    bool fixedBounds;     // form B's bounds instead of the block's region
    bool maskBase;        // DEV_BASE without the window base's low 8 bits
    bool dummyFromTable;  // latencyToCycle instead of the formula
    bool writeCrc;        // READ_CRC written as 0
    bool flashBound;      // READ_BOUND set to the latency for a VelaFlash
    bool keepWriteDummy;  // a VelaFlash WRITE_DUMMY only loses its presence bits
    bool writesFirst;     // the write-enable bit set before the merge fields
};

constexpr FormTraits kForms[] = {
    /* A */ {true, false, true, false, true, false, false, false},
    /* B */ {true, true, false, false, false, false, true, true},
    /* C */ {false, false, false, true, true, true, false, false},
};

// Last address of the window: base + size - 1, the size being the two's complement of the mask.
uint32_t WindowEnd(const ZuVelaBusDeviceConfig& config) {
    return config.windowBase - 1u - config.windowMask;
}

bool WindowFits(uint32_t slotBase, const ZuVelaBusDeviceConfig& config, const FormTraits& form) {
    const uint32_t end = WindowEnd(config);
    if (end < config.windowBase) {
        return false;  // the window would run past the top of the address space
    }
    if (form.fixedBounds) {
        return config.windowBase >= kFormBLowestBase && end <= kFormBHighestEnd;
    }
    const uint32_t blockRegion = ZU_SMIF_GetXIP_Address(slotBase);
    const uint32_t regionEnd =
        ZU_VB_REGION_END != 0 ? ZU_VB_REGION_END : blockRegion + ~ZU_SMIF_GetXIP_Mask(slotBase);
    // A board that names its region's start has the whole window checked, whatever the form.
    const uint32_t regionStart = ZU_VB_REGION_START != 0 ? ZU_VB_REGION_START : blockRegion;
    if ((form.checkBase || ZU_VB_REGION_START != 0) && config.windowBase < regionStart) {
        return false;
    }
    return end <= regionEnd;
}

void SetControlFields(uint32_t devControl, const ZuVelaBusDeviceConfig& config) {
    uint32_t value = RegRead(devControl) & ~(kLineSelect | kBit4);
    if (config.mergeOn != 0) {
        value = (value & ~kMergeTimeout) | (uint32_t{config.mergeTimeoutCode} & 7) << 12 | kMergeOn;
    } else {
        value &= ~kMergeOn;
    }
    if (config.transferTimeoutOn != 0) {
        value = (value & ~kTransferTimeout) | (uint32_t{config.transferTimeout} & 0x3FFF) << 16 |
                kTransferTimeoutOn;
    } else {
        value &= ~kTransferTimeoutOn;
    }
    RegWrite(devControl, value);
}

void SetReadSide(uint32_t slotBase, const ZuVelaBusDeviceConfig& config, uint32_t dummy,
                 const FormTraits& form) {
    const SmifCmdCtl command = {config.readCommandByte, kOctal, kDdr, kOneCommandByte};
    Zu_SMIF_SetReadCmdCtl(slotBase, &command);
    RegWrite(slotBase + READ_ADDR, kOctalDdrWord);
    RegWrite(slotBase + READ_MODE, 0);
    const SmifReadDummyCtl dummyCtl = {static_cast<uint8_t>(dummy), kDummyPresent};
    Zu_SMIF_SetReadDummyCtl(slotBase, &dummyCtl);
    RegWrite(slotBase + READ_DATA, kOctalDdrWord);
    if (form.writeCrc) {
        RegWrite(slotBase + READ_CRC, 0);
    }
    // Form C bounds a VelaFlash read at its initial latency; a zero count writes 0.
    SmifReadBoundCtl bound = {0, 0, 0, 0, 0};
    if (form.flashBound && config.memoryKind == ZU_VB_KIND_FLASH) {
        bound = {static_cast<uint8_t>(latencyToCycle[config.latencyCode]), 0, 1, 0, 1};
    }
    Zu_SMIF_SetReadBoundCtl(slotBase, &bound);
}

void SetWriteSide(uint32_t slotBase, const ZuVelaBusDeviceConfig& config, uint32_t dummy,
                  const FormTraits& form) {
    const SmifCmdCtl command = {config.writeCommandByte, kOctal, kDdr, kOneCommandByte};
    Zu_SMIF_SetWriteCmdCtl(slotBase, &command);
    RegWrite(slotBase + WRITE_ADDR, kOctalDdrWord);
    RegWrite(slotBase + WRITE_MODE, 0);
    if (config.memoryKind != ZU_VB_KIND_FLASH) {
        // A VelaRAM waits its latency before written data too (flag bit 17).
        const SmifWriteDummyCtl dummyCtl = {static_cast<uint8_t>(dummy), 1, kDummyPresent};
        Zu_SMIF_SetWriteDummyCtl(slotBase, &dummyCtl);
    } else if (form.keepWriteDummy) {
        RegClearBits(slotBase + WRITE_DUMMY, kPresenceBits);
    } else {
        RegWrite(slotBase + WRITE_DUMMY, 0);
    }
    RegWrite(slotBase + WRITE_DATA, kOctalDdrWord);
}

}  // namespace

extern "C" uint32_t Zu_SMIF_VB_LatencyCodeToCycle(uint32_t code) {
    return code <= 13 ? code + 4 : code - 12;
}

extern "C" bool Zu_SMIF_VB_LatencyCodeValid(uint32_t code) {
    return code < ZU_VB_LATENCY_CODES && code != 12 && code != 13;
}

extern "C" uint32_t Zu_SMIF_InitDeviceVelaBusForm(uint32_t slotBase,
                                                  const ZuVelaBusDeviceConfig* config,
                                                  uint32_t form) {
    if (config == nullptr || form > ZU_VELABUS_FORM_C ||
        Zu_SMIF_GetNoOfDevice(slotBase) == ZU_SMIF_NO_DEVICE ||
        !Zu_SMIF_VB_LatencyCodeValid(config->latencyCode)) {
        return SMIF_ERR_BAD_PARAM;
    }
    const FormTraits& traits = kForms[form];
    if (!WindowFits(slotBase, *config, traits)) {
        return SMIF_ERR_BAD_PARAM;
    }
    const uint32_t devControl = slotBase + DEV_CONTROL;
    if (traits.writesFirst) {
        RegSetBits(devControl, kWritesAllowed);
    }
    SetControlFields(devControl, *config);
    RegWrite(slotBase + DEV_BASE, traits.maskBase ? config->windowBase & ~0xFFu : config->windowBase);
    RegWrite(slotBase + DEV_MASK, config->windowMask);
    RegWrite(slotBase + DEV_ADDR_CONTROL, ZU_VB_ADDR_CONTROL);
    const uint32_t dummy = traits.dummyFromTable ? latencyToCycle[config->latencyCode] - 1
                                                 : Zu_SMIF_VB_LatencyCodeToCycle(config->latencyCode);
    SetReadSide(slotBase, *config, dummy, traits);
    SetWriteSide(slotBase, *config, dummy, traits);
    if (!traits.writesFirst) {
        RegSetBits(devControl, kWritesAllowed);
    }
    RegSetBits(devControl, kSlotEnabled);
    return SMIF_OK;
}

extern "C" uint32_t Zu_SMIF_InitDeviceVelaBus(uint32_t slotBase,
                                              const ZuVelaBusDeviceConfig* config) {
    return Zu_SMIF_InitDeviceVelaBusForm(slotBase, config, ZU_VELABUS_FORM);
}
