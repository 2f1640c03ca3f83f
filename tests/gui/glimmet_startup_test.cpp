// The real program where a window was asked for and cannot be shown (a stale
// DISPLAY over ssh, a Wayland socket with no plugin for it, a platform that
// cannot start): it ends with 232 and one line that names what to unset,
// never with Qt's abort or its advice to reinstall. And a good run without
// AUTOEXIT leaves standard error empty.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unistd.h>

#include "bootldrmodels.h"
#include "glimmetrun.h"
#include "zufbuilder.h"

namespace {

// A display number that no X server serves here.
std::string UnservedDisplay()
{
    for (int n = 69; n < 1000; n++)
    {
        std::string sNumber = std::to_string(n);
        if (access(("/tmp/.X11-unix/X" + sNumber).c_str(), F_OK) != 0
            && access(("/tmp/.X" + sNumber + "-lock").c_str(), F_OK) != 0)
            return ":" + sNumber;
    }
    return ":69";
}

TEST_F(GlimmetRun, DisplayThatCannotBeReachedEndsTheRunWithItsName)
{
    ASSERT_TRUE(ZufBuilder::Small(PLATFORMID_QA100, ZufBuilder::Pattern(100)).WriteFile(sDir + "/fw.zuf"));
    const std::string sDisplay = UnservedDisplay();
    const std::string kAdvice = " to run Glimmet without a window\n";
    const struct
    {
        const char *pName;
        std::vector<std::string> aSet;
        std::vector<std::string> aQtArgs;   // Qt's own options, before Glimmet's
        std::string sStderr;
    } aCases[] = {
        { "stale DISPLAY", { "DISPLAY=" + sDisplay }, {},
          "glimmet: the display DISPLAY=" + sDisplay + " cannot be reached; unset DISPLAY" + kAdvice },
        { "Wayland without its plugin", { "WAYLAND_DISPLAY=nowhere" }, {},
          "glimmet: the display WAYLAND_DISPLAY=nowhere cannot be reached; unset WAYLAND_DISPLAY" + kAdvice },
        { "both", { "WAYLAND_DISPLAY=nowhere", "DISPLAY=" + sDisplay }, {},
          "glimmet: the display WAYLAND_DISPLAY=nowhere or DISPLAY=" + sDisplay
              + " cannot be reached; unset WAYLAND_DISPLAY and DISPLAY" + kAdvice },
        { "platform named, no display", { "QT_QPA_PLATFORM=xcb" }, {},
          "glimmet: the window platform QT_QPA_PLATFORM=xcb cannot start; unset QT_QPA_PLATFORM" + kAdvice },
        { "platform named on a stale DISPLAY", { "QT_QPA_PLATFORM=xcb", "DISPLAY=" + sDisplay }, {},
          "glimmet: the window platform QT_QPA_PLATFORM=xcb cannot start on DISPLAY=" + sDisplay
              + "; unset QT_QPA_PLATFORM and DISPLAY" + kAdvice },
        { "platform argument", {}, { "-platform", "xcb" },
          "glimmet: the window platform -platform xcb cannot start; leave out -platform" + kAdvice },
    };
    for (const auto &c : aCases)
    {
        unlink((sDir + "/GLIMMET.LOG").c_str());
        SChildEnv env = NoDisplay();
        env.Set = c.aSet;
        env.Unset.push_back("XDG_SESSION_TYPE");   // Qt would try Wayland first for it
        std::vector<std::string> aArgs = c.aQtArgs;
        for (const char *p : { "COM=7", "ZUF=fw.zuf", "AUTOMODE", "AUTOEXIT", "ACCEPT", "TRACE" })
            aArgs.push_back(p);
        int nExit = RunGlimmet(GLIMMET_EXE, aArgs, env, kStartupSeconds);
        EXPECT_EQ(nExit, 232) << c.pName << "\n" << Output();
        // The whole of standard error: no word of Qt's, no advice to reinstall.
        EXPECT_EQ(Output(), c.sStderr) << c.pName;
        // The log was open before the run ended, as for every other reason.
        std::string sReason = c.sStderr.substr(std::string("glimmet: ").size());
        EXPECT_NE(Log().find("Glimmet stops: " + sReason), std::string::npos) << c.pName << "\n" << Log();
    }
}

// Without AUTOEXIT nobody closes the window after a good headless run; it
// ends by itself with 0, and only the log says why.
TEST_F(GlimmetRun, GoodRunWithoutAutoExitLeavesStandardErrorEmpty)
{
    ASSERT_TRUE(ZufBuilder::Small(PLATFORMID_QA100, ZufBuilder::Pattern(2000)).WriteFile(sDir + "/fw.zuf"));
    StartModule(PLATFORMID_QA100);
    int nExit = RunGlimmet(GLIMMET_EXE, { "COM=7", "ZUF=fw.zuf", "AUTOMODE", "ACCEPT", "TRACE" }, NoDisplay(), 90);
    EXPECT_EQ(nExit, 0) << Output();
    EXPECT_EQ(Output(), "");
    EXPECT_NE(Log().find("Glimmet stops: upgrade done; no user can close the window (AUTOEXIT closes it)\n"),
              std::string::npos)
        << Log();
}

} // namespace
