// Build options of ombr-dq-loader: SMIF1 with the buffered command layer, six latency tables in
// its list, the descriptor's window and time-outs, and the failure codes of the shared entry
// points (those the Part leaves open are ours).
#define ZU_SMIF_BLOCK 0x40430000
#define ZU_SMIF_BUFFERED 1
#define ZU_SMIF_LATENCY_LIST_SIZE 6

#define QUAD_NOR_WRITE_ENABLE_NAME Zu_SMIF_OMBR_WriteEnable
#define QUAD_NOR_WINDOW 0x80000000u
#define QUAD_NOR_DEVICE_SIZE 0x8000000u
#define QUAD_NOR_PROGRAM_TIMEOUT_MS 4000
#define QUAD_NOR_ERASE_TIMEOUT_MS 4000
// Status reads of the erase and program waits: latency code 1 (no dummy cycles either way).
#define QUAD_NOR_WAIT_LATENCY 1

#define QUAD_NOR_ERASE_BELOW 339
#define QUAD_NOR_ERASE_ABOVE 338
#define QUAD_NOR_ERASE_COMMAND_MODE 341
#define QUAD_NOR_ERASE_WRITE_ENABLE 342
#define QUAD_NOR_ERASE_COMMAND 343
#define QUAD_NOR_ERASE_WAIT 347
#define QUAD_NOR_ERASE_MEMORY_MODE 348
#define QUAD_NOR_CHIP_COMMAND_MODE 355
#define QUAD_NOR_CHIP_WRITE_ENABLE 356
#define QUAD_NOR_CHIP_COMMAND 357
#define QUAD_NOR_CHIP_WAIT 358
#define QUAD_NOR_CHIP_MEMORY_MODE 359
#define QUAD_NOR_PROGRAM_BELOW 366
#define QUAD_NOR_PROGRAM_ABOVE 367
#define QUAD_NOR_PROGRAM_ODD_ADDRESS 368
#define QUAD_NOR_PROGRAM_COMMAND_MODE 369
#define QUAD_NOR_PROGRAM_WRITE_ENABLE 370
#define QUAD_NOR_PROGRAM_SEND 371
#define QUAD_NOR_PROGRAM_WAIT 377
#define QUAD_NOR_PROGRAM_MEMORY_MODE 378
