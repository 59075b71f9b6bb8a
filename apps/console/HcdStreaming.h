// Streams an HCD patch file into the controller's RAM: records are read one by one, merged into
// WRITE_RAM blocks of up to 240 data bytes while their addresses stay contiguous, and each block
// waits for its Command Complete before the next goes out.
#pragma once

#include <cstdint>
#include <cstdio>

// Room for the data of the largest record.
constexpr uint32_t kHcdDataBufferSize = 256;

// Reads the next record into data (kHcdDataBufferSize bytes). False at the end of the file and
// after a malformed record, whose message is printed. A LAUNCH_RAM record sets the launch flag
// and its data, if any, are not read.
bool ReadHcdRecord(std::FILE* file, uint32_t* address, uint32_t* dataCount, uint8_t* data);

// Sends 01 and count bytes, then waits for expectedCount bytes that must equal expected. Draws
// the progress bar on success.
bool SendHcdCommand(const uint8_t* bytes, uint32_t count, const uint8_t* expected,
                    uint32_t expectedCount);

// Adds one record to the pending block, sending every block that fills up. A launch, or an
// address that does not continue the block, first sends the pending block (even an empty one).
// Returns the pending data count afterwards, 1 after a launch, -1 on failure.
int SendHcdRecord(uint32_t address, uint32_t count, const uint8_t* data, bool launch);

// Streams the whole file. 1 on success, 0 on failure (the reason is printed).
int DownloadHcdFile(const char* path);
