// Unattended runs: the platform without a display, and why a run ends.

#include "unattended.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// The reason to give when Qt lands on the offscreen fallback.
std::string gsPlatformFailure;

// What Qt tries when no platform is named: Wayland first when the session
// announces it, then X.
std::string QtDefaultPlatforms()
{
    const char *pSession = getenv("XDG_SESSION_TYPE");
    bool fWayland = getenv("WAYLAND_DISPLAY") || (pSession && strcmp(pSession, "wayland") == 0);
    return fWayland ? "wayland;xcb" : "xcb";
}

// A list with a platform that needs no display already ends where the
// fallback would.
bool NamesHeadlessPlatform(const std::string &rPlatforms)
{
    size_t nStart = 0;
    while (nStart <= rPlatforms.size())
    {
        size_t nEnd = rPlatforms.find(';', nStart);
        if (nEnd == std::string::npos)
            nEnd = rPlatforms.size();
        // A platform may carry its arguments after a colon.
        std::string sName = rPlatforms.substr(nStart, nEnd - nStart);
        sName = sName.substr(0, sName.find(':'));
        if (sName == "offscreen" || sName == "minimal")
            return true;
        nStart = nEnd + 1;
    }
    return false;
}

// rNamedBy: the platform the user named ("QT_QPA_PLATFORM=xcb", "-platform
// xcb"), or empty for Qt's own choice on the display variables.
std::string FailureText(bool fArgument, const std::string &rNamedBy)
{
    std::string sDisplays, sNames;
    if (!fArgument && !rNamedBy.empty())
        sNames = "QT_QPA_PLATFORM";
    for (const char *pName : { "WAYLAND_DISPLAY", "DISPLAY" })
    {
        if (!IsSet(pName))
            continue;
        sDisplays += std::string(sDisplays.empty() ? "" : " or ") + pName + "=" + getenv(pName);
        sNames += std::string(sNames.empty() ? "" : " and ") + pName;
    }
    std::string sText;
    if (rNamedBy.empty())
        sText = "the display " + sDisplays + " cannot be reached; ";
    else
        sText = "the window platform " + rNamedBy + " cannot start" + (sDisplays.empty() ? "" : " on " + sDisplays)
            + "; ";
    if (fArgument)
        sText += std::string("leave out -platform") + (sNames.empty() ? "" : " and ");
    if (!sNames.empty())
        sText += "unset " + sNames;
    return sText + " to run Glimmet without a window";
}

} // namespace

void QuietQtMessages()
{
    if (!IsSet("GLIMMET_QT_MESSAGES"))
        qInstallMessageHandler(DropQtMessage);
}

void ChooseQtPlatform(int argc, char **argv)
{
    gsPlatformFailure.clear();
    // Qt takes the last -platform argument over the environment.
    int nArgument = -1;
    for (int i = 1; i + 1 < argc; i++)
    {
        if (strcmp(argv[i], "-platform") == 0 || strcmp(argv[i], "--platform") == 0)
            nArgument = ++i;
    }
    std::string sNamedBy;
    std::string sPlatforms;
    if (nArgument > 0)
    {
        sNamedBy = std::string("-platform ") + argv[nArgument];
        sPlatforms = argv[nArgument];
    }
    else if (IsSet("QT_QPA_PLATFORM"))
    {
        sNamedBy = std::string("QT_QPA_PLATFORM=") + getenv("QT_QPA_PLATFORM");
        sPlatforms = getenv("QT_QPA_PLATFORM");
    }
    else if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY"))
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return;
    }
    else
    {
        sPlatforms = QtDefaultPlatforms();
    }
    if (NamesHeadlessPlatform(sPlatforms))
        return;   // the user's own fallback: nothing to report

    static std::string ssPlatforms;
    ssPlatforms = sPlatforms + ";offscreen";
    if (nArgument > 0)
        argv[nArgument] = ssPlatforms.data();
    else
        setenv("QT_QPA_PLATFORM", ssPlatforms.c_str(), 1);
    gsPlatformFailure = FailureText(nArgument > 0, sNamedBy);
}

std::string WindowPlatformFailure()
{
    if (gsPlatformFailure.empty() || QGuiApplication::platformName() != QLatin1String("offscreen"))
        return std::string();
    return gsPlatformFailure;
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

void TraceNoUser(const std::string &rReason)
{
    TracePrintf("Glimmet stops: %s", rReason.c_str());
}

void ReportNoUser(const std::string &rReason)
{
    TraceNoUser(rReason);
    TellStandardError(rReason);
}
