/*
 * Copies serial settings between the portable records and the Windows structures, one function for
 * each direction. ApplyLineSettings changes a block the caller has already filled, DCBlength
 * included, while the time-out functions build a new record. A field added to one direction needs
 * its counterpart in the other, or settings read and written back would lose it.
 */
#include "platform/win32/DcbSettings.h"

namespace platform::win32 {

void ApplyLineSettings(const SerialLineSettings& settings, DCB* dcb) {
    dcb->BaudRate = settings.baudRate;
    dcb->ByteSize = settings.byteSize;
    dcb->Parity = settings.parity;
    dcb->StopBits = settings.stopBits;
    // The DCB keeps these two controls in two-bit fields, so only the low two bits count: 2 stays
    // 2, while 5 becomes 1.
    dcb->fDtrControl = settings.dtrControl & 3u;
    dcb->fRtsControl = settings.rtsControl & 3u;
    dcb->fOutxCtsFlow = settings.outxCtsFlow ? 1u : 0u;
    dcb->fOutxDsrFlow = settings.outxDsrFlow ? 1u : 0u;
    dcb->fDsrSensitivity = settings.dsrSensitivity ? 1u : 0u;
    dcb->fOutX = settings.outX ? 1u : 0u;
    dcb->fInX = settings.inX ? 1u : 0u;
    dcb->fTXContinueOnXoff = settings.txContinueOnXoff ? 1u : 0u;
    dcb->XonChar = static_cast<char>(settings.xonChar);
    dcb->XoffChar = static_cast<char>(settings.xoffChar);
    dcb->EvtChar = static_cast<char>(settings.evtChar);
    dcb->XonLim = settings.xonLim;
    dcb->XoffLim = settings.xoffLim;
}

void ReadLineSettings(const DCB& dcb, SerialLineSettings* settings) {
    settings->baudRate = dcb.BaudRate;
    settings->byteSize = dcb.ByteSize;
    settings->parity = dcb.Parity;
    settings->stopBits = dcb.StopBits;
    settings->dtrControl = static_cast<uint8_t>(dcb.fDtrControl);
    settings->rtsControl = static_cast<uint8_t>(dcb.fRtsControl);
    settings->outxCtsFlow = dcb.fOutxCtsFlow != 0;
    settings->outxDsrFlow = dcb.fOutxDsrFlow != 0;
    settings->dsrSensitivity = dcb.fDsrSensitivity != 0;
    settings->outX = dcb.fOutX != 0;
    settings->inX = dcb.fInX != 0;
    settings->txContinueOnXoff = dcb.fTXContinueOnXoff != 0;
    // The DCB holds these as char, which can be signed; the cast brings the byte back, so 0x91
    // held as -111 reads as 145 again.
    settings->xonChar = static_cast<uint8_t>(dcb.XonChar);
    settings->xoffChar = static_cast<uint8_t>(dcb.XoffChar);
    settings->evtChar = static_cast<uint8_t>(dcb.EvtChar);
    settings->xonLim = dcb.XonLim;
    settings->xoffLim = dcb.XoffLim;
}

// Values pass unscaled, so combinations Windows treats specially keep their meaning: readInterval
// 0xFFFFFFFF with both read totals 0 makes a read return at once with whatever has arrived.
COMMTIMEOUTS ToCommTimeouts(const SerialTimeouts& timeouts) {
    COMMTIMEOUTS out{};
    out.ReadIntervalTimeout = timeouts.readInterval;
    out.ReadTotalTimeoutMultiplier = timeouts.readTotalMultiplier;
    out.ReadTotalTimeoutConstant = timeouts.readTotalConstant;
    out.WriteTotalTimeoutMultiplier = timeouts.writeTotalMultiplier;
    out.WriteTotalTimeoutConstant = timeouts.writeTotalConstant;
    return out;
}

SerialTimeouts FromCommTimeouts(const COMMTIMEOUTS& timeouts) {
    SerialTimeouts out;
    out.readInterval = timeouts.ReadIntervalTimeout;
    out.readTotalMultiplier = timeouts.ReadTotalTimeoutMultiplier;
    out.readTotalConstant = timeouts.ReadTotalTimeoutConstant;
    out.writeTotalMultiplier = timeouts.WriteTotalTimeoutMultiplier;
    out.writeTotalConstant = timeouts.WriteTotalTimeoutConstant;
    return out;
}

}  // namespace platform::win32
