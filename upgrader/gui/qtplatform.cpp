// Host operations over Qt: the message pump, ports, failure box, trace.

#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QSysInfo>
#include <QTimer>

#include "glimmetapp.h"
#include "serialporttarget.h"
#include "unattended.h"

TQtPlatformOps::TQtPlatformOps(bool fUserPresent) : mfUserPresent(fUserPresent), mpMain(nullptr), mpTrace(nullptr)
{
}

void TQtPlatformOps::Attach(TfrmMain *pMain, TfrmTrace *pTrace)
{
    mpMain = pMain;
    mpTrace = pTrace;
}

bool TQtPlatformOps::Closing() const
{
    return mpMain && mpMain->CloseRequested;
}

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
    return Closing();
}

void TQtPlatformOps::SleepMs(UI32 nMs)
{
    // A port let go because the window closes needs no long settling; the
    // short sleep still keeps a waiting loop from spinning.
    constexpr UI32 kClosingSleepMs = 20;
    SleepCutMs(Closing() && nMs > kClosingSleepMs ? kClosingSleepMs : nMs);
}

void TQtPlatformOps::SleepCutMs(UI32 nMs)
{
    TPlatformOps::SleepMs(nMs);
}

int TQtPlatformOps::ProbePort(int nPortNo)
{
    return ProbeComPort(nPortNo);
}

int TQtPlatformOps::ProbePortWithReason(int nPortNo, std::string &rReason)
{
    rReason.clear();
    return ProbeComPort(nPortNo, &rReason);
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
    if (!mfUserPresent)
    {
        // Deep inside a run nothing can be unwound: the log has every line
        // already, so the process ends here.
        ReportNoUser(std::string("no user can answer the failure box: ") + pText);
        fflush(stdout);
        _exit(PosixExitCode(GLIMMET_FAILURE_EXIT));
    }
    TellStandardError(std::string("ASSERT/FAIL: ") + pText);
    QMessageBox::critical(nullptr, QStringLiteral("ASSERT/FAIL"), QString::fromLocal8Bit(pText), QMessageBox::Ok);
}

bool TQtPlatformOps::Tracing()
{
    return mpTrace && mpTrace->Tracing();
}

void TQtPlatformOps::TraceLine(const char *pLine)
{
    if (mpTrace)
        mpTrace->AddLine(pLine);
}

void TQtPlatformOps::EnableTraceWindow()
{
    if (mpTrace)
        mpTrace->WindowOn = 1;
}
