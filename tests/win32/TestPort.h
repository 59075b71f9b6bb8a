// The COM port that scripts/test-wine maps to a pseudo-terminal served by hcisim for the Windows
// port tests, named in DOVREL_WINE_TEST_PORT.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>

inline std::string TestPortName() {
    const char* name = std::getenv("DOVREL_WINE_TEST_PORT");
    return name != nullptr ? name : "";
}

inline constexpr uint32_t kPatienceMs = 5000;

// The reset command and the controller's reply to it.
inline const uint8_t kResetCommand[] = {0x01, 0x03, 0x0C, 0x00};
inline const uint8_t kResetReply[] = {0x04, 0x0E, 0x04, 0x01, 0x03, 0x0C, 0x00};

// Wine's serial driver lets a second handle open a port that is open already; Windows refuses it
// (the ports are opened without sharing). The POSIX build's own lock is tested on Linux.
inline bool RunningUnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
