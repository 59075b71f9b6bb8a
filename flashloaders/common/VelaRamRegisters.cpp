// Register access of a VelaRAM through the memory window.
#include "flashloaders/common/VelaRamRegisters.h"

#include "flashloaders/common/Registers.h"
#include "flashloaders/common/SmifRegisters.h"

namespace {

constexpr uint32_t kCommandByte = 0xFF;
constexpr uint32_t kDummyPresence = 0xC0000000;

// Replaces the command byte of a command word and reads the word back, so the store has reached
// the slot before the window access that depends on it.
void SetCommandByte(uint32_t reg, uint32_t byte) {
    RegWrite(reg, (RegRead(reg) & ~kCommandByte) | (byte & kCommandByte));
    (void)RegRead(reg);
}

volatile uint16_t* RegisterWord(uint32_t slotBase, uint16_t index) {
    return reinterpret_cast<volatile uint16_t*>(RegRead(slotBase + DEV_BASE) + 2u * index);
}

}  // namespace

extern "C" uint32_t ZU_SMIF_WriteVELARAM_REG(uint32_t slotBase, uint16_t index, uint16_t value) {
    const uint32_t command = slotBase + WRITE_CMD;
    const uint32_t dummy = slotBase + WRITE_DUMMY;
    const uint32_t savedCommand = RegRead(command);
    const uint32_t savedDummy = RegRead(dummy);
    volatile uint16_t* word = RegisterWord(slotBase, index);
    RegWrite(dummy, savedDummy & ~kDummyPresence);
    SetCommandByte(command, ZU_VELARAM_REG_WRITE);
    *word = value;
    RegWrite(dummy, (RegRead(dummy) & ~kDummyPresence) | (savedDummy & kDummyPresence));
    SetCommandByte(command, savedCommand);
    return 0;
}

extern "C" uint32_t ZU_SMIF_ReadVELARAM_REG(uint32_t slotBase, uint16_t index, uint16_t* result,
                                            uint8_t readCommandByte) {
    const uint32_t command = slotBase + READ_CMD;
    const uint32_t savedCommand = RegRead(command);
    volatile uint16_t* word = RegisterWord(slotBase, index);
    SetCommandByte(command, readCommandByte);
    *result = *word;
    SetCommandByte(command, savedCommand);
    return 0;
}
