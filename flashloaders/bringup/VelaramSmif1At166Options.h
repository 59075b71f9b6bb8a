// Build options of velaram-smif1-166mhz-init: the eleven-byte block configuration.
#define ZU_SMIF_CONFIG_HAS_BIT25 1
