// Reset, name and address, OTP write, raw HCI command and loopback (device-under-test) mode.
#pragma once

#include "apps/console/PortParameters.h"

int CmdReset(PortParameters parameters);
int CmdReadName(PortParameters parameters);
int CmdReadBdaddr(PortParameters parameters);
int CmdOtpWriteWord(PortParameters parameters, const char* wordOffsetText,
                    const char* writeDataText);
int CmdInputCommand(const char* hexText, PortParameters parameters);
int CmdLoopbackMode(PortParameters parameters);
