// The opcodes of every command the console sends (OGF in the top 6 bits, OCF below).
#pragma once

#include <cstdint>

// Controller and baseband
constexpr uint16_t kOpReset = 0x0C03;
constexpr uint16_t kOpSetEventFilter = 0x0C05;
constexpr uint16_t kOpReadLocalName = 0x0C14;
constexpr uint16_t kOpWriteScanEnable = 0x0C1A;
// Informational and testing
constexpr uint16_t kOpReadBdAddr = 0x1009;
constexpr uint16_t kOpEnableDeviceUnderTestMode = 0x1803;
// LE direct test mode
constexpr uint16_t kOpLeReceiverTest = 0x201D;
constexpr uint16_t kOpLeTransmitterTest = 0x201E;
constexpr uint16_t kOpLeTestEnd = 0x201F;
constexpr uint16_t kOpLeEnhancedReceiverTest = 0x2033;
constexpr uint16_t kOpLeEnhancedTransmitterTest = 0x2034;
// Vendor specific
constexpr uint16_t kOpSetTxFrequencyArm = 0xFC14;
constexpr uint16_t kOpMinidriver = 0xFC2E;
constexpr uint16_t kOpWriteRam = 0xFC4C;
constexpr uint16_t kOpLaunchRam = 0xFC4E;
constexpr uint16_t kOpRadioTxTest = 0xFC51;
constexpr uint16_t kOpRadioRxTest = 0xFC52;
constexpr uint16_t kOpOtpWriteWord = 0xFDEC;
