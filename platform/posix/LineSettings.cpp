/*
 * Translates a serial settings record into termios flags and back. The port first validates a
 * record, then applies it to the termios it fetched, and after handing that to the driver checks a
 * fresh copy for the same framing. Validation has to come first because the flag helpers reject
 * nothing: a byteSize of 9 would quietly become CS8.
 */
#include "platform/posix/LineSettings.h"

namespace platform::posix {

namespace {

tcflag_t CharacterSizeFlag(uint8_t byteSize) {
    switch (byteSize) {
        case 5:
            return CS5;
        case 6:
            return CS6;
        case 7:
            return CS7;
        default:
            return CS8;
    }
}

uint8_t ByteSizeOf(tcflag_t cflag) {
    switch (cflag & CSIZE) {
        case CS5:
            return 5;
        case CS6:
            return 6;
        case CS7:
            return 7;
        default:
            return 8;
    }
}

tcflag_t ParityFlags(uint8_t parity) {
    switch (parity) {
        case kParityOdd:
            return PARENB | PARODD;
        case kParityEven:
            return PARENB;
        // CMSPAR turns the parity bit into a constant, and PARODD then selects its value: set for
        // mark, clear for space.
        case kParityMark:
            return PARENB | CMSPAR | PARODD;
        case kParitySpace:
            return PARENB | CMSPAR;
        default:
            return 0;
    }
}

uint8_t ParityOf(tcflag_t cflag) {
    if ((cflag & PARENB) == 0) {
        return kParityNone;
    }
    bool odd = (cflag & PARODD) != 0;
    if ((cflag & CMSPAR) != 0) {
        return odd ? kParityMark : kParitySpace;
    }
    return odd ? kParityOdd : kParityEven;
}

}  // namespace

bool IsValidLineSettings(const SerialLineSettings& settings) {
    bool fiveBits = settings.byteSize == 5;
    // CSTOPB is a single bit whose meaning depends on the data bits, so 1.5 is accepted only with
    // 5 data bits and 2 only with other sizes.
    bool stopBitsFit = settings.stopBits == kOneStopBit ||
                       (settings.stopBits == kOneAndHalfStopBits && fiveBits) ||
                       (settings.stopBits == kTwoStopBits && !fiveBits);
    return settings.baudRate != 0 && settings.byteSize >= 5 && settings.byteSize <= 8 &&
           settings.parity <= kParitySpace && stopBitsFit &&
           settings.dtrControl <= kLineControlHandshake && settings.rtsControl <= kRtsControlToggle;
}

void ApplyLineSettings(const SerialLineSettings& settings, termios* terminal) {
    cfmakeraw(terminal);
    // CSIZE is a multi-bit field and cfmakeraw has just set CS8, so without clearing it a request
    // for CS7 would still read as CS8.
    terminal->c_cflag &=
        ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    terminal->c_cflag |=
        CLOCAL | CREAD | CharacterSizeFlag(settings.byteSize) | ParityFlags(settings.parity);
    // A UART sends 1.5 stop bits with 5 data bits when asked for two.
    if (settings.stopBits != kOneStopBit) {
        terminal->c_cflag |= CSTOPB;
    }
    // The kernel has one switch for RTS/CTS handshaking in both directions.
    if (settings.outxCtsFlow || settings.rtsControl == kLineControlHandshake) {
        terminal->c_cflag |= CRTSCTS;
    }
    // cfmakeraw does not clear IXOFF or IXANY, so values from an earlier setup would survive
    // without this.
    terminal->c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    if (settings.outX) {
        terminal->c_iflag |= IXON;
    }
    if (settings.inX) {
        terminal->c_iflag |= IXOFF;
    }
    terminal->c_cc[VSTART] = settings.xonChar;
    terminal->c_cc[VSTOP] = settings.xoffChar;
    terminal->c_cc[VMIN] = 1;
    terminal->c_cc[VTIME] = 0;
}

bool HasLineSettings(const termios& terminal, const SerialLineSettings& settings) {
    // Applying to a copy gives the flags a compliant driver would hold: if 7 data bits were asked
    // for and the terminal stayed at CS8, the masked values differ.
    termios wanted = terminal;
    ApplyLineSettings(settings, &wanted);
    const tcflag_t checked = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;
    return (wanted.c_cflag & checked) == (terminal.c_cflag & checked);
}

void ReadLineSettings(const termios& terminal, SerialLineSettings* settings) {
    settings->byteSize = ByteSizeOf(terminal.c_cflag);
    settings->parity = ParityOf(terminal.c_cflag);
    settings->stopBits = kOneStopBit;
    if ((terminal.c_cflag & CSTOPB) != 0) {
        // Needs byteSize filled in above: CSTOPB reads back as 1.5 with 5 data bits, as 2 with 8.
        settings->stopBits = settings->byteSize == 5 ? kOneAndHalfStopBits : kTwoStopBits;
    }
    settings->outxCtsFlow = (terminal.c_cflag & CRTSCTS) != 0;
    settings->outX = (terminal.c_iflag & IXON) != 0;
    settings->inX = (terminal.c_iflag & IXOFF) != 0;
    settings->xonChar = terminal.c_cc[VSTART];
    settings->xoffChar = terminal.c_cc[VSTOP];
}

}  // namespace platform::posix
