// Unattended runs: the platform without a display, and why a run ends.

#include "unattended.h"

#include <cstdio>
#include <cstdlib>

#include <QGuiApplication>

#include "platform.h"

namespace {

bool IsSet(const char *pName)
{
    const char *pValue = getenv(pName);
    return pValue && *pValue;
}

} // namespace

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

void ReportNoUser(const std::string &rReason)
{
    TracePrintf("Glimmet stops: %s", rReason.c_str());
    // Nothing else is left to tell a failed write to standard error.
    (void)!fprintf(stderr, "glimmet: %s\n", rReason.c_str());
    fflush(stderr);
}
