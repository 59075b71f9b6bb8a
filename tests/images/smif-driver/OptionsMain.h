// Build options of smif-driver-test.
#define ZU_SMIF_CONFIG_HAS_BIT25 1
#define ZU_SMIF_INVALIDATE_BEFORE_MODE 0
#define ZU_SYSTEM_INIT_FULL 1
#define ZU_CLOCK_HIGHEST_PATH 10
