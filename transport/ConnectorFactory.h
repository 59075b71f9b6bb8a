// How CreateConnector tells the connector kinds apart.
#pragma once

// Which kinds a parameter text asks for. Only the first 511 characters count, upper-cased, and
// the test is a plain substring search: "PORT=COM", a device path ("PORT=/", "PORT=./",
// "PORT=../") or a terminal device name ("PORT=tty...") selects the UART connector, "PORT=USB"
// the USB connector, which wins when both occur.
struct ConnectorKindMatch {
    bool uart = false;
    bool usb = false;
};

ConnectorKindMatch MatchConnectorKind(const char* parameterText);
