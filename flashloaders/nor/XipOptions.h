// Build options of tarnel-dq-xip-loader: SMIF0, the short SystemInit, the ten-byte block
// configuration and time-out steps that count a local down from 100. The mode switch is the
// image's own (it spins on the busy flag), so no ZU_SMIF_BLOCK here.
#define ZU_SMIF_CONFIG_HAS_BIT25 0
#define ZU_SYSTEM_INIT_FULL 0
#define ZU_SMIF_TIMEOUT_STEP_SPINS 100
