// Build options of velaram-smif0-66mhz-init: on the one-large-PLL board SMIF0's memory region
// ends at 0x1FFFFFFF.
#define ZU_VB_REGION_END 0x1FFFFFFFu
