#ifndef SERIALPORTTARGET_H
#define SERIALPORTTARGET_H

// The serial port over QSerialPort, and how COM numbers name Linux devices.

#include <string>

#include "serialport.h"

class QSerialPort;

// COM number n (1..255) to a device path: GLIMMET_COM<n> from the
// environment when set, else COM1-16 /dev/ttyS0-15, COM17-80
// /dev/ttyUSB0-63, COM81-144 /dev/ttyACM0-63, COM145-160 /dev/ttyAMA0-15.
// Empty for a number that names no device.
std::string ComPortDevice(int nPortNo);
// "COM7 (/dev/ttyUSB0)": the COM number and its device, as the user is
// told of the port; "COM200" for a number that names no device.
std::string ComPortName(int nPortNo);
// The COM number of a device path by the fixed ranges above, or 0.
int ComPortNumberOfDevice(const std::string &rPath);

// Probe code of a port: 0 opened and closed, 1 no such port, 2 already
// open (busy or locked), 4 any other error (no access among them). With
// pReason, a failed open also gives the system's reason there.
int ProbeComPort(int nPortNo, std::string *pReason = nullptr);
// Marks every port that the system lists or the environment names.
void ScanSystemComPorts(unsigned char *pTable);

class TSerialPortTarget : public TSerialPortBase
{
public:
    explicit TSerialPortTarget(TSerialOnRxData *pRxHandler);
    ~TSerialPortTarget() override;
    TSerialPortTarget(const TSerialPortTarget &) = delete;
    TSerialPortTarget &operator=(const TSerialPortTarget &) = delete;

    bool IsOpen() override;
    void Close() override;
    bool Open(const char *pPort, int nBaud, int nParity, int nStopBits, int nDataBits) override;
    void SetBreak() override;
    void ClearBreak() override;
    void FlushIn() override;
    void FlushOut() override;
    void Flush() override;
    bool GetCTS() override;
    bool GetDSR() override;
    bool GetDCD() override;
    bool GetRI() override;
    void DTROn() override;
    void DTROff() override;
    void RTSOn() override;
    void RTSOff() override;
    void PutString(const char *pText) override;
    int PutBlock(const UI8 *pData, UI16 nLength) override;
    int GetBlock(UI8 *pBuffer, int nCount) override;
    std::string LastError() const override { return msLastError; }

    // Data-available event of the port.
    void TriggerAvail();
    // Error event of the port: a line that is gone closes the port.
    void LineError(int nError);

private:
    bool Line(int nSignal);
    void FreePort();

    QSerialPort *mpPort;   // owned; none until the first Open
    std::string msName;    // "COM<n> (<device>)" of the last Open
    std::string msLastError;
};

TSerialPortBase *NewQtSerialPort(TSerialOnRxData *pRxHandler);

#endif
