// Build options of tarvis-dq-loader: SMIF0 with the buffered command layer, two latency tables
// in its list, the descriptor's window and time-outs, and the failure codes of the shared entry
// points (those the Part leaves open are ours).
#define ZU_SMIF_BLOCK 0x40420000
#define ZU_SMIF_BUFFERED 1
#define ZU_SMIF_LATENCY_LIST_SIZE 2

#define QUAD_NOR_WRITE_ENABLE_NAME Zu_SMIF_Tarvis_WriteEnable
#define QUAD_NOR_WINDOW 0x60000000u
#define QUAD_NOR_DEVICE_SIZE 0x4000000u
#define QUAD_NOR_PROGRAM_TIMEOUT_MS 1000
#define QUAD_NOR_ERASE_TIMEOUT_MS 120000
// Status reads have no dummy cycles whatever the code: the wait passes 0.
#define QUAD_NOR_WAIT_LATENCY 0

#define QUAD_NOR_ERASE_BELOW 335
#define QUAD_NOR_ERASE_ABOVE 336
#define QUAD_NOR_ERASE_COMMAND_MODE 337
#define QUAD_NOR_ERASE_WRITE_ENABLE 340
#define QUAD_NOR_ERASE_COMMAND 341
#define QUAD_NOR_ERASE_WAIT 342
#define QUAD_NOR_ERASE_MEMORY_MODE 343
#define QUAD_NOR_CHIP_COMMAND_MODE 348
#define QUAD_NOR_CHIP_WRITE_ENABLE 349
#define QUAD_NOR_CHIP_COMMAND 350
#define QUAD_NOR_CHIP_WAIT 351
#define QUAD_NOR_CHIP_MEMORY_MODE 352
#define QUAD_NOR_PROGRAM_BELOW 373
#define QUAD_NOR_PROGRAM_ABOVE 374
#define QUAD_NOR_PROGRAM_ODD_ADDRESS 375
#define QUAD_NOR_PROGRAM_COMMAND_MODE 376
#define QUAD_NOR_PROGRAM_WRITE_ENABLE 377
#define QUAD_NOR_PROGRAM_SEND 378
#define QUAD_NOR_PROGRAM_WAIT 379
#define QUAD_NOR_PROGRAM_MEMORY_MODE 380
