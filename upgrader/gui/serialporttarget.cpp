#include "serialporttarget.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <unistd.h>

#include <QFileInfo>
#include <QSerialPort>
#include <QSerialPortInfo>

#include "atconfig.h"
#include "platform.h"
#include "portaccess.h"

namespace {

struct SDeviceRange
{
    int mnFirst;          // COM number of device 0
    int mnCount;
    const char *mpPrefix;
};

const SDeviceRange gaDeviceRanges[] = {
    { 1, 16, "/dev/ttyS" },
    { 17, 64, "/dev/ttyUSB" },
    { 81, 64, "/dev/ttyACM" },
    { 145, 16, "/dev/ttyAMA" },
};

QSerialPort::Parity ToQtParity(int nParity)
{
    switch (nParity)
    {
    case 1: return QSerialPort::OddParity;
    case 2: return QSerialPort::EvenParity;
    default: return QSerialPort::NoParity;
    }
}

const char *EnvDevice(int nPortNo)
{
    char aName[32];
    snprintf(aName, sizeof aName, "GLIMMET_COM%d", nPortNo);
    const char *pPath = getenv(aName);
    return pPath && *pPath ? pPath : nullptr;
}

// How the probe tells a failed open apart: 1 no such port, 2 already open
// (busy or locked), 4 any other error.
int OpenFailureCode(const QSerialPort &rPort, const std::string &rPath)
{
    switch (rPort.error())
    {
    case QSerialPort::DeviceNotFoundError:
        return 1;
    case QSerialPort::PermissionError:
        // Qt says the same for a busy or locked device and for one we may
        // not open at all; only the first is "already open".
        return access(rPath.c_str(), R_OK | W_OK) == 0 ? 2 : 4;
    default:
        return 4;
    }
}

// The system's reason for a failed open ("Permission denied", "No such
// file or directory"); Qt words a busy device after its lock file.
std::string OpenFailureReason(const QSerialPort &rPort, const std::string &rPath)
{
    if (OpenFailureCode(rPort, rPath) == 2)
        return "the device is busy: another program has it open";
    return rPort.errorString().toLocal8Bit().toStdString();
}

} // namespace

std::string ComPortDevice(int nPortNo)
{
    if (nPortNo < 1 || nPortNo > 255)
        return std::string();
    if (const char *pPath = EnvDevice(nPortNo))
        return pPath;
    for (const SDeviceRange &r : gaDeviceRanges)
    {
        if (nPortNo >= r.mnFirst && nPortNo < r.mnFirst + r.mnCount)
            return std::string(r.mpPrefix) + std::to_string(nPortNo - r.mnFirst);
    }
    return std::string();
}

std::string ComPortName(int nPortNo)
{
    std::string sPath = ComPortDevice(nPortNo);
    return "COM" + std::to_string(nPortNo) + (sPath.empty() ? "" : " (" + sPath + ")");
}

int ComPortNumberOfDevice(const std::string &rPath)
{
    for (const SDeviceRange &r : gaDeviceRanges)
    {
        size_t nLen = strlen(r.mpPrefix);
        if (rPath.compare(0, nLen, r.mpPrefix) != 0 || rPath.size() == nLen || rPath.size() > nLen + 3)
            continue;
        int n = 0;
        for (size_t i = nLen; i < rPath.size(); i++)
        {
            if (rPath[i] < '0' || rPath[i] > '9')
                return 0;
            n = n * 10 + (rPath[i] - '0');
        }
        if (rPath.size() > nLen + 1 && rPath[nLen] == '0')
            return 0;   // "ttyS01" is no device name
        return n < r.mnCount ? r.mnFirst + n : 0;
    }
    return 0;
}

int ProbeComPort(int nPortNo, std::string *pReason)
{
    std::string sPath = ComPortDevice(nPortNo);
    if (sPath.empty() || !QFileInfo::exists(QString::fromStdString(sPath)))
        return 1;
    QSerialPort port;
    port.setPortName(QString::fromStdString(sPath));
    if (port.open(QIODevice::ReadWrite))
    {
        port.close();
        return 0;
    }
    if (pReason)
        *pReason = OpenFailureReason(port, sPath);
    return OpenFailureCode(port, sPath);
}

void ScanSystemComPorts(unsigned char *pTable)
{
    const QList<QSerialPortInfo> aPorts = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : aPorts)
    {
        int n = ComPortNumberOfDevice(info.systemLocation().toStdString());
        if (n >= 1 && n <= 255)
            pTable[n] = 1;
    }
    for (int n = 1; n <= 255; n++)
    {
        if (const char *pPath = EnvDevice(n))
        {
            if (QFileInfo::exists(QString::fromLocal8Bit(pPath)))
                pTable[n] = 1;
        }
    }
}

TSerialPortTarget::TSerialPortTarget(TSerialOnRxData *pRxHandler) : TSerialPortBase(pRxHandler), mpPort(nullptr)
{
}

TSerialPortTarget::~TSerialPortTarget()
{
    FreePort();
}

void TSerialPortTarget::FreePort()
{
    delete mpPort;
    mpPort = nullptr;
}

bool TSerialPortTarget::IsOpen()
{
    return mpPort && mpPort->isOpen();
}

void TSerialPortTarget::Close()
{
    if (!mpPort)
        return;
    // What was handed to PutBlock still goes out before the line drops.
    if (mpPort->isOpen() && mpPort->bytesToWrite() > 0)
        mpPort->waitForBytesWritten(200);
    mpPort->close();
}

bool TSerialPortTarget::Open(const char *pPort, int nBaud, int nParity, int nStopBits, int nDataBits)
{
    int nPortNo = pPort ? atoi(pPort) : 0;
    std::string sPath = ComPortDevice(nPortNo);
    msName = ComPortName(nPortNo);
    msLastError.clear();
    if (!mpPort)
        mpPort = new QSerialPort;
    Close();
    if (gAtConfig.Virtual)
        SleepMs(1000);
    if (sPath.empty())
    {
        msLastError = msName + " cannot be opened: it names no device (GLIMMET_COM" + std::to_string(nPortNo)
            + " can name one)";
        FreePort();
        return false;
    }
    mpPort->setPortName(QString::fromStdString(sPath));
    bool fOk = mpPort->setBaudRate(nBaud)
        && mpPort->setParity(ToQtParity(nParity))
        && mpPort->setDataBits(nDataBits == 5 ? QSerialPort::Data5
                               : nDataBits == 6 ? QSerialPort::Data6
                               : nDataBits == 7 ? QSerialPort::Data7 : QSerialPort::Data8)
        && mpPort->setStopBits(nStopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop)
        && mpPort->setFlowControl(QSerialPort::NoFlowControl);
    QObject::disconnect(mpPort, nullptr, nullptr, nullptr);
    QObject::connect(mpPort, &QSerialPort::readyRead, [this]() { TriggerAvail(); });
    QObject::connect(mpPort, &QSerialPort::errorOccurred, [this](QSerialPort::SerialPortError e) { LineError((int)e); });
    if (!fOk || !mpPort->open(QIODevice::ReadWrite))
    {
        msLastError = msName + " cannot be opened: " + OpenFailureReason(*mpPort, sPath);
        // A user without access learns below the reason how to get it.
        SDeviceAccess access;
        if (DeviceAccessOf(sPath, access))
            msLastError += "\n" + OpenFailureAdvice(access);
        FreePort();
        return false;
    }
    if (gAtConfig.Virtual)
        SleepMs(1000);
    // A line without modem lines (a pseudo-terminal, some USB devices)
    // refuses DTR; that is no reason to give up the port.
    mpPort->setDataTerminalReady(true);
    mpPort->clearError();
    return true;
}

void TSerialPortTarget::SetBreak()
{
    if (IsOpen())
        mpPort->setBreakEnabled(true);
}

void TSerialPortTarget::ClearBreak()
{
    if (IsOpen())
        mpPort->setBreakEnabled(false);
}

void TSerialPortTarget::FlushIn()
{
    if (IsOpen())
        mpPort->clear(QSerialPort::Input);
}

void TSerialPortTarget::FlushOut()
{
    if (IsOpen())
        mpPort->clear(QSerialPort::Output);
}

void TSerialPortTarget::Flush()
{
    FlushIn();
    FlushOut();
}

bool TSerialPortTarget::Line(int nSignal)
{
    if (!IsOpen())
        return false;
    QSerialPort::PinoutSignals nLines = mpPort->pinoutSignals();
    mpPort->clearError();
    return (nLines & QSerialPort::PinoutSignals(nSignal)) != 0;
}

bool TSerialPortTarget::GetCTS() { return Line(QSerialPort::ClearToSendSignal); }
bool TSerialPortTarget::GetDSR() { return Line(QSerialPort::DataSetReadySignal); }
bool TSerialPortTarget::GetDCD() { return Line(QSerialPort::DataCarrierDetectSignal); }
bool TSerialPortTarget::GetRI() { return Line(QSerialPort::RingIndicatorSignal); }

// Qt keeps modem lines only on an open port.
void TSerialPortTarget::DTROn()
{
    if (IsOpen())
    {
        mpPort->setDataTerminalReady(true);
        mpPort->clearError();
    }
}

void TSerialPortTarget::DTROff()
{
    if (IsOpen())
    {
        mpPort->setDataTerminalReady(false);
        mpPort->clearError();
    }
}

void TSerialPortTarget::RTSOn()
{
    if (IsOpen())
    {
        mpPort->setRequestToSend(true);
        mpPort->clearError();
    }
}

void TSerialPortTarget::RTSOff()
{
    if (IsOpen())
    {
        mpPort->setRequestToSend(false);
        mpPort->clearError();
    }
}

void TSerialPortTarget::PutString(const char *pText)
{
    if (IsOpen() && pText)
    {
        mpPort->write(pText, (qint64)strlen(pText));
        mpPort->flush();
    }
}

int TSerialPortTarget::PutBlock(const UI8 *pData, UI16 nLength)
{
    if (IsOpen() && pData && nLength > 0)
    {
        mpPort->write(reinterpret_cast<const char *>(pData), nLength);
        mpPort->flush();
    }
    return nLength;
}

int TSerialPortTarget::GetBlock(UI8 *pBuffer, int nCount)
{
    if (!mpPort || !pBuffer || nCount <= 0)
        return 0;
    // The count actually read: the caller must not take more than arrived.
    qint64 nGot = mpPort->read(reinterpret_cast<char *>(pBuffer), nCount);
    return nGot > 0 ? (int)nGot : 0;
}

void TSerialPortTarget::TriggerAvail()
{
    if (!mpPort)
        return;
    qint64 nCount = mpPort->bytesAvailable();
    if (nCount > 0)
        OnRxAvail((UI32)nCount);
}

void TSerialPortTarget::LineError(int nError)
{
    // A pulled adapter or a far end that hung up: the device keeps
    // reporting ready with nothing to read, so an open port would only
    // spin. Closed, it tells every wait at once that no reply can come.
    if (!mpPort || !mpPort->isOpen())
        return;
    bool fGone = nError == QSerialPort::ResourceError;
    if (nError == QSerialPort::ReadError || nError == QSerialPort::WriteError)
    {
        // A passing read or write failure is no reason to give up the line;
        // a hang-up or an error state of the device is.
        struct pollfd p = { (int)mpPort->handle(), POLLIN, 0 };
        fGone = poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    }
    if (fGone)
    {
        msLastError = msName + ": the line was lost (hang-up or device removed)";
        mpPort->close();
    }
}

TSerialPortBase *NewQtSerialPort(TSerialOnRxData *pRxHandler)
{
    return new TSerialPortTarget(pRxHandler);
}
