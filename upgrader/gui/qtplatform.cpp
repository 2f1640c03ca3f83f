// Host operations over Qt: the message pump, ports, failure box, trace.

#include <QApplication>
#include <QMessageBox>
#include <QSysInfo>
#include <QTimer>

#include "forms.h"
#include "glimmetapp.h"
#include "serialporttarget.h"

bool TQtPlatformOps::PumpMessages(UI32 nWaitMs)
{
    if (nWaitMs > 0)
    {
        // Blocks until an event comes (serial data among them), or the
        // timer ends the wait.
        QTimer timer;
        timer.setSingleShot(true);
        timer.start((int)nWaitMs);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    else
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return gfrmMain && gfrmMain->CloseRequested;
}

int TQtPlatformOps::ProbePort(int nPortNo)
{
    return ProbeComPort(nPortNo);
}

void TQtPlatformOps::ScanComPorts(UI8 *pTable)
{
    ScanSystemComPorts(pTable);
}

TSerialPortBase *TQtPlatformOps::NewSerialPort(TSerialOnRxData *pHandler)
{
    return NewQtSerialPort(pHandler);
}

const char *TQtPlatformOps::OsName()
{
    static QByteArray sName;
    sName = QSysInfo::prettyProductName().toLocal8Bit();
    return sName.constData();
}

void TQtPlatformOps::AssertBox(const char *pText)
{
    fprintf(stderr, "ASSERT/FAIL: %s\n", pText);
    fflush(stderr);
    QMessageBox::critical(nullptr, QStringLiteral("ASSERT/FAIL"), QString::fromLocal8Bit(pText), QMessageBox::Ok);
}

void TQtPlatformOps::TraceLine(const char *pLine)
{
    if (gfrmTrace)
        gfrmTrace->AddLine(pLine);
}

void TQtPlatformOps::EnableTraceWindow()
{
    if (gfrmTrace)
        gfrmTrace->WindowOn = 1;
}

namespace {

std::vector<const char *> gaArguments;

} // namespace

const std::vector<const char *> &GlimmetArguments()
{
    return gaArguments;
}

void SetGlimmetArguments(int argc, char **argv)
{
    gaArguments.assign(argv, argv + argc);
}

int PosixExitCode(int nCode)
{
    int nLow = nCode & 0xFF;
    return nCode != 0 && nLow == 0 ? 255 : nLow;
}
