// Build options of tarnel-dq-xip-loader: SMIF0, the short SystemInit, the ten-byte block
// configuration, time-out steps that count a local down from 100, and a mode switch that spins
// on the busy flag (at most 1,000,000 reads) and leaves the caches alone.
#define ZU_SMIF_BLOCK 0x40420000
#define ZU_SMIF_CONFIG_HAS_BIT25 0
#define ZU_SYSTEM_INIT_FULL 0
#define ZU_SMIF_TIMEOUT_STEP_SPINS 100
#define ZU_SMIF_SETMODE_STYLE ZU_SMIF_SETMODE_SPIN
#define ZU_SMIF_SETMODE_TRIES 1000000
