// Build options of velaflash-smif1-loader: SMIF1, the full SystemInit, the eleven-byte block
// configuration, slot set-up form A, and a 16 MiB window at Init's address.
#define ZU_SYSTEM_INIT_FULL 1
#define ZU_SMIF_CONFIG_HAS_BIT25 1
#define ZU_VELABUS_FORM ZU_VELABUS_FORM_A
#define VELAFLASH_WINDOW_SIZE 0x1000000u
