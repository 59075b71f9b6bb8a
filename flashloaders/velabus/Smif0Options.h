// Build options of velaflash-smif0-loader: SMIF0 after the full clock-tree bring-up, slot set-up
// form C, and the fixed 64 MiB window at 0x60000000.
#define ZU_VELABUS_FORM ZU_VELABUS_FORM_C
#define VELAFLASH_WINDOW_SIZE 0x4000000u
