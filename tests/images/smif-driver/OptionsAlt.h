// Build options of smif-driver-test-alt.
#define ZU_SMIF_CONFIG_HAS_BIT25 0
#define ZU_SMIF_INVALIDATE_BEFORE_MODE 1
#define ZU_SMIF_TIMEOUT_STEP_SPINS 100
#define ZU_SYSTEM_INIT_FULL 0
#define ZU_SYSTICK_FIXED_CYCLES 50
#define ZU_CLOCK_HIGHEST_PATH 6
// The crystal (table entry 2) is reported without the filled table.
#define ZU_CLOCK_SOURCES_WITHOUT_TABLE_FLAG 0x04
#define ZU_SMIF_BLOCK 0x40420000
#define ZU_SMIF_SETMODE_STYLE ZU_SMIF_SETMODE_SPIN
