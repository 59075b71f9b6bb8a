// Build options of velaram-smif0-init: the short SystemInit, the ten-byte block configuration
// and slot set-up form B.
#define ZU_VELABUS_FORM ZU_VELABUS_FORM_B
