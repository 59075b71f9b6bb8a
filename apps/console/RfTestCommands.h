// BR/EDR radio tests through vendor commands: transmitter test, receiver test with its running
// statistics, and the continuous carrier.
#pragma once

#include <cstdint>

#include "apps/console/PortParameters.h"

int CmdTxTest(const char* bdaddr, int frequency, int modulation_type, int logical_channel,
              int packet_type, int packet_length, int tx_power_select, int tx_power_dBm_index,
              PortParameters parameters);
// Runs until a key press; always 0 once the port is open.
int CmdRxTest(const char* bdaddr, int frequency, int modulation_type, int logical_channel,
              int packet_type, int packet_length, PortParameters parameters);
int CmdSetTxFrequencyArm(uint8_t carrier, uint8_t channel, uint8_t mode, uint8_t fourthField,
                         int power, PortParameters parameters);
