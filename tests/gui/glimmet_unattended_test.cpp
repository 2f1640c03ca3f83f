// The real program where no user can answer (offscreen, or no display at
// all): every window that would wait ends the run with 232 and says why, on
// standard error and in the log; a termination signal ends a run soon.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "bootldrmodels.h"
#include "glimmetrun.h"
#include "zufbuilder.h"

namespace {

const char kBanner[] = "\n\rSTART UPGRADE APPLICATION\n\rUpgrade App Version (v5.10)";

ZufBuilder GoodFile()
{
    return ZufBuilder::Small(PLATFORMID_QA100, ZufBuilder::Pattern(100));
}

TEST_F(GlimmetRun, EveryWindowThatWouldWaitEndsTheRunWithItsReason)
{
    ASSERT_TRUE(GoodFile().WriteFile(sDir + "/fw.zuf"));
    ZufBuilder refused;
    refused.Platform(PLATFORMID_QA100).Record('?', { 1, 2, 3 });
    ASSERT_TRUE(refused.WriteFile(sDir + "/bad.zuf"));

    const struct
    {
        std::vector<std::string> aArgs;
        const char *pReason;
        bool fNoDisplay;
    } aCases[] = {
        { { "COM=7", "ZUF=fw.zuf", "AUTOMODE", "AUTOEXIT", "AUTOBAUD", "TRACE" },
          "no user can answer the usage window: argument not accepted: AUTOBAUD", false },
        // Without any display Qt would abort for want of one.
        { { "COM=7", "ZUF=fw.zuf", "AUTOMODE", "AUTOEXIT", "TRACE=1", "Baud=fast" },
          "no user can answer the usage window: argument not accepted: TRACE=1 Baud=fast", true },
        { {}, "no user can answer the usage window: no arguments given", false },
        { { "COM=7", "ZUF=nosuch.zuf", "AUTOMODE", "AUTOEXIT", "ACCEPT", "TRACE" },
          "no user can answer the settings dialog: Upgrade File of type specified does not exist (ZUF=nosuch.zuf)",
          false },
        { { "COM=0", "ZUF=fw.zuf", "AUTOMODE", "AUTOEXIT", "TRACE" },
          "no user can answer the settings dialog: COM port is invalid, should be between 1 and 255 (COM=0)", true },
        { { "COM=7", "ZUF=fw.zuf", "TRACE" },
          "no user can press the start button (AUTOMODE starts the upgrade)", false },
        // The run fails in its dry run, before the port; the window would
        // then wait to be closed.
        { { "COM=7", "ZUF=bad.zuf", "AUTOMODE", "TRACE" },
          "upgrade failed; no user can close the window (AUTOEXIT closes it)", false },
    };
    for (const auto &c : aCases)
    {
        std::string sCase = c.pReason;
        unlink((sDir + "/GLIMMET.LOG").c_str());
        int nExit = RunGlimmet(GLIMMET_EXE, c.aArgs, c.fNoDisplay ? NoDisplay() : Offscreen(), 20);
        EXPECT_EQ(nExit, 232) << sCase << "\n" << Output();
        EXPECT_NE(Output().find(std::string("glimmet: ") + c.pReason + "\n"), std::string::npos)
            << sCase << "\n" << Output();
        bool fTrace = false;
        for (const std::string &s : c.aArgs)
            fTrace = fTrace || s == "TRACE";
        if (!fTrace)
            continue;
        // The log was open before the window that would have waited.
        std::string sLog = Log();
        size_t nStop = sLog.find(std::string("Glimmet stops: ") + c.pReason + "\n");
        EXPECT_NE(nStop, std::string::npos) << sCase << "\n" << sLog;
        EXPECT_LT(sLog.find(kBanner), nStop) << sCase << "\n" << sLog;
    }
}

// A line where nothing answers: the run would go through its entry retries
// for about 20 s. SIGTERM closes the window as the user would, and the run
// ends with ZUF_USER_CLOSE without a retry.
TEST_F(GlimmetRun, TerminationSignalEndsARunSoonWithUserClose)
{
    int nMaster = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(nMaster, 0);
    ASSERT_EQ(grantpt(nMaster), 0);
    ASSERT_EQ(unlockpt(nMaster), 0);
    std::string sSlave = ptsname(nMaster);
    int nSlave = open(sSlave.c_str(), O_RDWR | O_NOCTTY);   // keeps the master readable
    ASSERT_GE(nSlave, 0);
    ASSERT_EQ(symlink(sSlave.c_str(), sLink.c_str()), 0);
    ASSERT_TRUE(GoodFile().WriteFile(sDir + "/fw.zuf"));

    pid_t pid = StartGlimmet(GLIMMET_EXE, { "COM=7", "ZUF=fw.zuf", "TGT=QA100", "AUTOMODE", "AUTOEXIT", "TRACE" });
    auto tLimit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Log().find("Attempting to convert module") == std::string::npos && std::chrono::steady_clock::now() < tLimit)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Inside the wait before the loader entry's line break; the port is
    // gone too (an adapter pulled), so no re-open can succeed.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    unlink(sLink.c_str());
    auto tSignal = std::chrono::steady_clock::now();
    kill(pid, SIGTERM);
    int nExit = WaitChild(pid, 30);
    double fSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tSignal).count();
    close(nSlave);
    close(nMaster);

    std::string sLog = Log();
    EXPECT_EQ(nExit, 232) << Output() << sLog;
    // The closing line break (1.5 s, held in full for the module) and
    // little more: no fixed wait, settling sleep or re-open try runs out.
    EXPECT_LT(fSeconds, 2.2) << sLog;
    EXPECT_NE(sLog.find("###UI### ERROR: Failed to upgrade with resultcode ZUF_USER_CLOSE\n"), std::string::npos)
        << sLog;
    EXPECT_EQ(sLog.find("retrying"), std::string::npos) << sLog;
}

} // namespace
