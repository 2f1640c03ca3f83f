// Unattended runs: the platform without a display, and why a run ends.

#include "unattended.h"

#include <cstdio>
#include <cstdlib>

#include <QGuiApplication>
#include <QtGlobal>

#include "platform.h"

namespace {

bool IsSet(const char *pName)
{
    const char *pValue = getenv(pName);
    return pValue && *pValue;
}

void DropQtMessage(QtMsgType nType, const QMessageLogContext &, const QString &rMessage)
{
    if (nType == QtFatalMsg)
        TellStandardError(rMessage.toLocal8Bit().toStdString());
}

} // namespace

void QuietQtMessages()
{
    if (!IsSet("GLIMMET_QT_MESSAGES"))
        qInstallMessageHandler(DropQtMessage);
}

void ChooseQtPlatform()
{
    if (!IsSet("QT_QPA_PLATFORM") && !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

bool UserCanAnswer()
{
    const QString sPlatform = QGuiApplication::platformName();
    return sPlatform != QLatin1String("offscreen") && sPlatform != QLatin1String("minimal");
}

void TellStandardError(const std::string &rText)
{
    size_t nStart = 0;
    while (nStart < rText.size())
    {
        size_t nEnd = rText.find('\n', nStart);
        if (nEnd == std::string::npos)
            nEnd = rText.size();
        // Nothing else is left to tell a failed write to standard error.
        if (nEnd > nStart)
            (void)!fprintf(stderr, "glimmet: %.*s\n", (int)(nEnd - nStart), rText.c_str() + nStart);
        nStart = nEnd + 1;
    }
    fflush(stderr);
}

void ReportNoUser(const std::string &rReason)
{
    TracePrintf("Glimmet stops: %s", rReason.c_str());
    TellStandardError(rReason);
}
