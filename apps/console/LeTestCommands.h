// LE direct test mode: receiver and transmitter tests, plain and enhanced, and test end.
// Numeric arguments are sent as their low 8 bits.
#pragma once

#include "apps/console/PortParameters.h"

int CmdLeReceiverTest(int rx_channel, PortParameters parameters);
int CmdLeEnhencedReceiverTest(int rx_channel, int phy, int mod_idx, PortParameters parameters);
int CmdLeTransmitterTest(int tx_channel, int data_length, int packet_payload,
                         PortParameters parameters);
int CmdLeEnhencedTransmitterTest(int tx_channel, int length_of_data, int payload, int phy,
                                 PortParameters parameters);
int CmdLeTestEnd(PortParameters parameters);
