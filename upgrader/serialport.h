#ifndef SERIALPORT_H
#define SERIALPORT_H

// Glimmet reaches a serial port only through TSerialPortBase; received bytes
// come back through a TSerialOnRxData handler.

#include <string>

#include "zufresult.h"

// Receive callback: nCount bytes are waiting; the handler reads them with
// the port's GetBlock.
class TSerialOnRxData
{
public:
    virtual ~TSerialOnRxData() {}
    virtual void OnRxData(UI32 nCount) = 0;
};

// What the loader relies on: Open either opens the port with the settings
// and returns true, or leaves it closed and returns false; bytes of PutBlock
// and PutString go out in order; after FlushIn no earlier byte is delivered;
// every arriving byte is announced once through OnRxAvail, and GetBlock of
// that count returns those bytes in order; SetBreak holds the break until
// ClearBreak; GetCTS reads the live CTS input. Every operation other than
// Open works without an open port and then does nothing, returns false, or 0.
class TSerialPortBase
{
public:
    explicit TSerialPortBase(TSerialOnRxData *pRxHandler) : RxHandler(pRxHandler) {}
    // Called by the implementation when nCount bytes are waiting.
    virtual void OnRxAvail(UI32 nCount)
    {
        if (RxHandler)
            RxHandler->OnRxData(nCount);
    }
    virtual ~TSerialPortBase() {}

    virtual bool IsOpen() = 0;
    virtual void Close() = 0;
    // pPort: port number as decimal text; parity 0 none, 1 odd, 2 even (any
    // other value none).
    virtual bool Open(const char *pPort, int nBaud, int nParity, int nStopBits, int nDataBits) = 0;
    virtual void SetBreak() = 0;
    virtual void ClearBreak() = 0;
    virtual void FlushIn() = 0;
    virtual void FlushOut() = 0;
    virtual void Flush() = 0;
    virtual bool GetCTS() = 0;
    virtual bool GetDSR() = 0;
    virtual bool GetDCD() = 0;
    virtual bool GetRI() = 0;
    virtual void DTROn() = 0;
    virtual void DTROff() = 0;
    virtual void RTSOn() = 0;
    virtual void RTSOff() = 0;
    virtual void PutString(const char *pText) = 0;
    // Returns nLength, also when nothing could be sent.
    virtual int PutBlock(const UI8 *pData, UI16 nLength) = 0;
    // Returns the count read, 0 without a port.
    virtual int GetBlock(UI8 *pBuffer, int nCount) = 0;
    // What last went wrong with the port, for the user: the port, the device
    // it maps to and what happened (an open that failed and the system's
    // reason, or a line that was lost); where the user lacks access to the
    // device, further lines say how to get it. Empty while nothing went
    // wrong, and from a port that cannot tell.
    virtual std::string LastError() const { return std::string(); }

protected:
    TSerialOnRxData *RxHandler; // not owned
};

// A new port object of the host's serial platform bound to the handler, or
// null when there is none. The caller owns and deletes it. Goes through
// TPlatformOps::NewSerialPort, so tests hand out their own port here.
TSerialPortBase *NewSerialPortTarget(TSerialOnRxData *pRxHandler);

// Reads the nAvail announced bytes of the port into pBuffer after the
// *pnCount bytes already there, never past nSize; bytes that do not fit are
// read and dropped, so that the port does not announce them again. What a
// receive handler does with an OnRxData announcement.
void SerialReceiveInto(TSerialPortBase *pPort, UI8 *pBuffer, UI32 nSize, UI32 *pnCount, UI32 nAvail);

#endif
