// Build options of velaram-powerseq-init: the eleven-byte block configuration; on this board
// SMIF1's memory region is 0xC0000000..0xDFFFFFFF, and the VelaRAM window must lie inside it.
#define ZU_SMIF_CONFIG_HAS_BIT25 1
#define ZU_VB_REGION_START 0xC0000000u
#define ZU_VB_REGION_END 0xDFFFFFFFu
