// The boot ROM's download-mode handshake: the command that switches a controller waiting in its
// boot ROM into download mode, and the Command Complete it answers with.
//
// Command 01 ED FF 14 carries 20 parameter bytes:
//   16 bytes  unlock key, the ASCII text "HCD-RAM-DOWNLOAD"
//    2 bytes  largest WRITE_RAM data block the host will send, little-endian: 240 (F0 00)
//    2 bytes  handshake version, little-endian: 0x0100 (00 01)
// The controller answers 04 0E 1A 01 ED FF 00 and 22 return bytes:
//   16 bytes  the unlock key, echoed
//    2 bytes  handshake version it speaks: 0x0100 (00 01)
//    2 bytes  largest WRITE_RAM data block it takes: 251 (FB 00)
//    2 bytes  boot ROM build: 0x0001 (01 00)
// Only a byte-exact match of the whole event counts as success.
#pragma once

#include <cstdint>

constexpr uint8_t hci_enter_download_mode[24] = {
    0x01, 0xED, 0xFF, 0x14,                                          // command, 20 parameters
    'H',  'C',  'D',  '-',  'R', 'A', 'M', '-', 'D', 'O', 'W', 'N',  // unlock key
    'L',  'O',  'A',  'D',                                           //
    0xF0, 0x00,                                                      // block size 240
    0x00, 0x01,                                                      // version 1.0
};

constexpr uint8_t hci_enter_download_mode_complete_event[29] = {
    0x04, 0x0E, 0x1A, 0x01, 0xED, 0xFF, 0x00,  // Command Complete, status 0
    'H',  'C',  'D',  '-',  'R',  'A',  'M',  '-', 'D', 'O', 'W', 'N',  // key echoed
    'L',  'O',  'A',  'D',                                              //
    0x00, 0x01,                                                         // version 1.0
    0xFB, 0x00,                                                         // block size 251
    0x01, 0x00,                                                         // boot ROM build 1
};
