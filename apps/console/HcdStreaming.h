// Streams an HCD patch file into the controller's RAM: records are read one by one, merged into
// WRITE_RAM blocks of up to 240 data bytes while their addresses stay contiguous, and each block
// waits for its Command Complete before the next goes out.
#pragma once

#include <cstdint>

#include "intelhex/HcdFileReader.h"

// Room for the data of the largest record.
constexpr uint32_t kHcdDataBufferSize = 256;

// Reads the next record into data (kHcdDataBufferSize bytes). A LAUNCH_RAM record sets the
// launch flag; only its address is used. Anything but a record or the end of the file (a cut or
// malformed record, a read failure) prints its message on a line of its own.
HcdReadStatus ReadHcdRecord(CHcdFileReader& file, uint32_t* address, uint32_t* dataCount,
                            uint8_t* data);

// Sends 01 and count bytes, then reads one event that must be the expectedCount bytes of
// expected. Draws the progress bar on success.
bool SendHcdCommand(const uint8_t* bytes, uint32_t count, const uint8_t* expected,
                    uint32_t expectedCount);

// Adds one record to the pending block, sending every block that fills up. A launch, or an
// address that does not continue the block, first sends the pending block (even an empty one).
// Returns the pending data count afterwards, 1 after a launch, -1 on failure.
int SendHcdRecord(uint32_t address, uint32_t count, const uint8_t* data, bool launch);

// Streams the whole file. 1 on success; 0 on failure, the reason printed: a file that cannot be
// opened or is not a regular file, one without records, a cut or malformed record, or a command
// the controller did not acknowledge.
int DownloadHcdFile(const char* path);
