// Build options of velaram-smif1-init: the full SystemInit, the eleven-byte block configuration
// and slot set-up form A.
#define ZU_SYSTEM_INIT_FULL 1
#define ZU_SMIF_CONFIG_HAS_BIT25 1
#define ZU_VELABUS_FORM ZU_VELABUS_FORM_A
