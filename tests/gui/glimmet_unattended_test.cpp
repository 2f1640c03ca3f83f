// The real program where no user can answer (offscreen, or no display at
// all): every window that would wait ends the run with 232 and says why, on
// standard error and in the log; a termination signal ends a run soon.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <memory>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
        const char *pRejected = nullptr;   // the line that names them, before the reason
    } aCases[] = {
        { { "COM=7", "ZUF=fw.zuf", "AUTOMODE", "AUTOEXIT", "AUTOBAUD", "TRACE" },
          "no user can answer the usage window", false, "argument not accepted: AUTOBAUD" },
        // Without any display Qt would abort for want of one.
        { { "COM=7", "ZUF=fw.zuf", "AUTOMODE", "AUTOEXIT", "TRACE=1", "Baud=fast" },
          "no user can answer the usage window", true, "argument not accepted: TRACE=1 Baud=fast" },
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
        int nExit = RunGlimmet(GLIMMET_EXE, c.aArgs, c.fNoDisplay ? NoDisplay() : Offscreen(), kStartupSeconds);
        EXPECT_EQ(nExit, 232) << sCase << "\n" << Output();
        size_t nReason = Output().find(std::string("glimmet: ") + c.pReason + "\n");
        EXPECT_NE(nReason, std::string::npos) << sCase << "\n" << Output();
        if (c.pRejected)
        {
            EXPECT_LT(Output().find(std::string("glimmet: ") + c.pRejected + "\n"), nReason) << sCase << "\n" << Output();
        }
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
        if (c.pRejected)
        {
            EXPECT_LT(sLog.find(std::string(c.pRejected) + "\n"), nStop) << sCase << "\n" << sLog;
        }
    }
}

// An X server of the test's own, so that a run has a display that a user
// could answer; none when Xvfb is not installed.
struct XServer
{
    pid_t nPid = -1;
    std::string sDisplay;

    explicit XServer(const std::string &rDir)
    {
        if (access("/usr/bin/Xvfb", X_OK) != 0)
            return;
        for (int i = 0; i < 50 && nPid < 0; i++)
        {
            int n = 100 + (int)((getpid() + i) % 400);
            if (access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0)
                continue;
            pid_t pid = SpawnChild({ "/usr/bin/Xvfb", ":" + std::to_string(n), "-nolisten", "tcp" }, {}, rDir,
                                   rDir + "/xvfb.out");
            std::string sSocket = "/tmp/.X11-unix/X" + std::to_string(n);
            auto tLimit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (access(sSocket.c_str(), F_OK) != 0 && waitpid(pid, nullptr, WNOHANG) == 0
                   && std::chrono::steady_clock::now() < tLimit)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (access(sSocket.c_str(), F_OK) == 0 && waitpid(pid, nullptr, WNOHANG) == 0)
            {
                nPid = pid;
                sDisplay = ":" + std::to_string(n);
            }
            else
            {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    }
    ~XServer()
    {
        if (nPid > 0)
        {
            kill(nPid, SIGTERM);
            WaitChild(nPid, 10);
        }
    }
};

// The usage window does not say which argument it refused: standard error
// does, with a display as without. With one, the window waits for its user.
TEST_F(GlimmetRun, RefusedArgumentIsNamedOnStandardErrorWithADisplayToo)
{
    ASSERT_TRUE(GoodFile().WriteFile(sDir + "/fw.zuf"));
    XServer x(sDir);
    if (x.nPid < 0)
        GTEST_SKIP() << "no Xvfb: no display to show the usage window on";
    // The desktop's message bus library keeps a block to the end; that is
    // no leak of the program's.
    std::string sSuppressions = sDir + "/lsan.supp";
    ASSERT_TRUE(WriteWholeFile(sSuppressions, "leak:libdbus-1.so\n"));
    SChildEnv display;
    display.Set = { "DISPLAY=" + x.sDisplay, "QT_QPA_PLATFORM=xcb", "LSAN_OPTIONS=suppressions=" + sSuppressions };
    display.Unset = { "WAYLAND_DISPLAY" };
    // Qt's own choice of platform, with offscreen only as the fallback.
    SChildEnv displayOnly = display;
    displayOnly.Set.erase(displayOnly.Set.begin() + 1);
    displayOnly.Unset.push_back("QT_QPA_PLATFORM");
    const struct
    {
        const char *pName;
        SChildEnv env;
        bool fWindowWaits;
    } aCases[] = {
        { "display", display, true },
        { "display, no platform named", displayOnly, true },
        { "no display", NoDisplay(), false },
    };
    const std::string kLine = "glimmet: argument not accepted: FOO=1\n";
    for (const auto &c : aCases)
    {
        // The last case's output must not pass for this one's before the
        // program has started.
        unlink((sDir + "/glimmet.out").c_str());
        pid_t pid = StartGlimmet(GLIMMET_EXE, { "COM=7", "ZUF=fw.zuf", "FOO=1" }, c.env);
        auto tLimit = std::chrono::steady_clock::now() + std::chrono::seconds(kStartupSeconds);
        int nStatus = 0;
        bool fEnded = false;
        while (Output().find(kLine) == std::string::npos && std::chrono::steady_clock::now() < tLimit
               && !(fEnded = waitpid(pid, &nStatus, WNOHANG) == pid))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (c.fWindowWaits)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_FALSE(fEnded || waitpid(pid, &nStatus, WNOHANG) == pid) << c.pName << "\n" << Output();
            kill(pid, SIGTERM);   // closes the usage window as its user would
        }
        int nExit = fEnded ? (WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1) : WaitChild(pid, kStartupSeconds);
        EXPECT_EQ(nExit, c.fWindowWaits ? 0 : 232) << c.pName << "\n" << Output();
        EXPECT_NE(Output().find(kLine), std::string::npos) << c.pName << "\n" << Output();
    }
}

// A pseudo-terminal that stays up while the test holds it, linked as the
// test's COM7; no module answers on it.
struct SilentLine
{
    int nMaster = -1;
    int nSlave = -1;
    std::string sSlave;

    explicit SilentLine(const std::string &rLink)
    {
        nMaster = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (nMaster < 0 || grantpt(nMaster) != 0 || unlockpt(nMaster) != 0)
            return;
        sSlave = ptsname(nMaster);
        nSlave = open(sSlave.c_str(), O_RDWR | O_NOCTTY);   // keeps the master readable
        if (nSlave < 0 || symlink(sSlave.c_str(), rLink.c_str()) != 0)
            sSlave.clear();
    }
    SilentLine(const SilentLine &) = delete;
    SilentLine &operator=(const SilentLine &) = delete;
    ~SilentLine()
    {
        if (nSlave >= 0)
            close(nSlave);
        if (nMaster >= 0)
            close(nMaster);
    }
};

// Headless, without TRACE, the run's standard error is all that is left
// to tell why it failed: each failure line of the window, the device and
// what happened to it, and nothing of Qt's. A good run leaves it empty.
struct SHeadlessCase
{
    const char *pName;
    const char *pZuf;
    std::vector<std::string> aModule;   // ptybridge options; "-": no module at all
    bool fForbidden;                    // a port the user may not open, and no module
    int nExit;
    std::string sStderr;                // "{dev}" stands for the device of COM7,
                                        // "{group}" for the name of nPortGid,
                                        // "{kernel}" for the name of the
                                        // device its link leads to
    unsigned nPortMode = 0600;          // of the port the user may not open
    unsigned nPortGid = 0;              // its group
    bool fDisplay = false;              // a display that a user could answer
    std::string sLogOnce = "";          // the run has TRACE, and its log holds
                                        // this once ("{dev}" as above)
};

void PrintTo(const SHeadlessCase &rCase, std::ostream *pOut)
{
    *pOut << rCase.pName;
}

const std::string kFailLine = "glimmet: ERROR: Failed to upgrade with resultcode ";

// A port of mode 0600 that only root may open.
const std::string kForbiddenPortStderr =
    "glimmet: FAIL: COM7 ({dev}) cannot be opened: Permission denied\n"
    "glimmet: You may not read and write the device (owner root, group root, mode crw-------).\n"
    "glimmet: Joining its group would not help. A udev rule that gives the device to a group of yours does, for "
    "example\n"
    "glimmet: KERNEL==\"{kernel}\", GROUP=\"dialout\", MODE=\"0660\" in /etc/udev/rules.d/;\n"
    "glimmet: or ask the administrator for access.\n" + kFailLine + "ZUF_COMPORT_OPENFAIL\n";

const SHeadlessCase gaHeadlessCases[] = {
    { "GoodRun", "fw.zuf", {}, false, 0, "" },
    // A retry that then succeeds is no failure to report.
    { "GoodRunAfterASyncRetry", "fw.zuf", { "silent=128:1" }, false, 0, "" },
    { "ModuleRefusesAWrite", "fw.zuf", { "fail=w:1" }, false, 232,
      "glimmet: BOOT LOADER ERROR: Flash Write Error\n" + kFailLine + "ZUF_NOT_ACK on COM7 ({dev})\n" },
    { "CutFile", "cut.zuf", { "-" }, false, 232,
      "glimmet: FAIL: upgrade file \"cut.zuf\" rejected: FRM_PACKET_INCOMPLETE\n" },
    // The reason, then how to get access: each line of it a line of its own.
    { "ForbiddenPort", "fw.zuf", { "-" }, true, 232, kForbiddenPortStderr },
    { "LineKilledMidWrite", "fw.zuf", { "hangup=4000" }, false, 232,
      "glimmet: FAIL: COM7 ({dev}): the line was lost (hang-up or device removed)\n" + kFailLine
          + "ZUF_COMPORT_OPENFAIL\n" },
    // A group may use the port: joining it is the advice.
    { "ForbiddenPortOfAGroup", "fw.zuf", { "-" }, true, 232,
      "glimmet: FAIL: COM7 ({dev}) cannot be opened: Permission denied\n"
      "glimmet: You may not read and write the device (it belongs to the group {group}).\n"
      "glimmet: Add yourself to that group (sudo usermod -aG {group} $USER), log out and in again, and try "
      "again.\n" + kFailLine + "ZUF_COMPORT_OPENFAIL\n",
      0660, 20 },
    { "ModuleNeverSynchronises", "fw.zuf", { "silent=128:3" }, false, 232,
      "glimmet: Failed to initiate flash program mode\nglimmet: Module failed to enter program flash mode\n"
          + kFailLine + "ZUF_RESP_TIMEOUT on COM7 ({dev})\n" },
    // Gone after the loader request: every try of the entry meets the same
    // missing device, and tells of it once.
    { "LineGoneDuringTheEntry", "fw.zuf", { "hangup=7" }, false, 232,
      "glimmet: FAIL: COM7 ({dev}) cannot be opened: No such file or directory\n"
      "glimmet: Failed to initiate flash program mode\nglimmet: Module failed to enter program flash mode\n"
          + kFailLine + "ZUF_COMPORT_OPENFAIL\n" },
    // Away for the whole of the first entry's re-opening, back for the
    // second: the retry overcame it, so there is nothing to tell.
    { "GoodRunAfterAnEntryRetry", "fw.zuf", { "away=7:3" }, false, 0, "" },
    // With a display the user reads the advice in the window, whose lines
    // the log holds as they are shown; a script still reads it here.
    { "ForbiddenPortWithADisplay", "fw.zuf", { "-" }, true, 232, kForbiddenPortStderr, 0600, 0, true,
      "###UI### FAIL: COM7 ({dev}) cannot be opened: Permission denied\n"
      "You may not read and write the device (owner root, group root, mode crw-------).\n"
      "Joining its group would not help. A udev rule that gives the device to a group of yours does, for example\n"
      "KERNEL==\"{kernel}\", GROUP=\"dialout\", MODE=\"0660\" in /etc/udev/rules.d/;\n"
      "or ask the administrator for access.\n" },
};

// Each case is a test of its own, so that the slow runs go side by side.
struct HeadlessRun : GlimmetRun, ::testing::WithParamInterface<SHeadlessCase>
{
};

TEST_P(HeadlessRun, TellsOnStandardErrorWhyItFailed)
{
    const SHeadlessCase &c = GetParam();
    ASSERT_TRUE(ZufBuilder::Small(PLATFORMID_QA100, ZufBuilder::Pattern(20000)).WriteFile(sDir + "/fw.zuf"));
    ZufBuilder::Bytes cut = GoodFile().Data();
    cut.resize(cut.size() - 7);
    ZufBuilder cutFile;
    cutFile.Raw(cut);
    ASSERT_TRUE(cutFile.WriteFile(sDir + "/cut.zuf"));
    // Nothing to read the files and run the program from for another user;
    // with TRACE it writes its log there.
    ASSERT_EQ(chmod(sDir.c_str(), c.sLogOnce.empty() ? 0755 : 0777), 0);

    std::unique_ptr<SilentLine> pLine;
    SChildEnv env = NoDisplay();
    std::unique_ptr<XServer> pX;
    if (c.fDisplay)
    {
        pX = std::make_unique<XServer>(sDir);
        if (pX->nPid < 0)
            GTEST_SKIP() << "no Xvfb: no display to show the window on";
        // The desktop's message bus library keeps a block to the end; that
        // is no leak of the program's, and no line of its standard error.
        std::string sSuppressions = sDir + "/lsan.supp";
        ASSERT_TRUE(WriteWholeFile(sSuppressions, "leak:libdbus-1.so\n"));
        env.Set = { "DISPLAY=" + pX->sDisplay, "QT_QPA_PLATFORM=xcb",
                    "LSAN_OPTIONS=print_suppressions=0:suppressions=" + sSuppressions };
        env.Unset = { "WAYLAND_DISPLAY" };
    }
    // Qt would warn of this on every run without a desktop session.
    env.Unset.push_back("XDG_RUNTIME_DIR");
    if (c.fForbidden)
    {
        // Root may open anything: the run goes as nobody, on a port whose
        // owner, group and mode only root can set.
        if (geteuid() != 0)
            GTEST_SKIP() << "not root: the port's owner and group cannot be set";
        pLine = std::make_unique<SilentLine>(sLink);
        ASSERT_FALSE(pLine->sSlave.empty());
        ASSERT_EQ(chown(pLine->sSlave.c_str(), 0, c.nPortGid), 0);
        ASSERT_EQ(chmod(pLine->sSlave.c_str(), c.nPortMode), 0);
        env.Uid = 65534;
    }
    else if (c.aModule.empty() || c.aModule[0] != "-")
    {
        StartModule(PLATFORMID_QA100, c.aModule);
    }
    std::vector<std::string> aArgs = { "COM=7", std::string("ZUF=") + c.pZuf, "TGT=QA100", "AUTOMODE", "AUTOEXIT" };
    if (!c.sLogOnce.empty())
        aArgs.push_back("TRACE");
    int nExit = RunGlimmet(GLIMMET_EXE, aArgs, env);

    const struct group *pGroup = getgrgid(c.nPortGid);
    std::string sGroup = pGroup ? pGroup->gr_name : std::to_string(c.nPortGid);
    auto filled = [&](std::string s) {
        for (size_t n; (n = s.find("{dev}")) != std::string::npos;)
            s.replace(n, 5, sLink);
        for (size_t n; (n = s.find("{group}")) != std::string::npos;)
            s.replace(n, 7, sGroup);
        for (size_t n; pLine && (n = s.find("{kernel}")) != std::string::npos;)
            s.replace(n, 8, pLine->sSlave.substr(pLine->sSlave.rfind('/') + 1));
        return s;
    };
    EXPECT_EQ(nExit, c.nExit) << Output();
    EXPECT_EQ(Output(), filled(c.sStderr));
    if (!c.sLogOnce.empty())
    {
        std::string sLog = Log(), sOnce = filled(c.sLogOnce);
        size_t nAt = sLog.find(sOnce);
        EXPECT_NE(nAt, std::string::npos) << sLog;
        EXPECT_EQ(sLog.find(sOnce, nAt + 1), std::string::npos) << sLog;
    }
}

INSTANTIATE_TEST_SUITE_P(GlimmetRun, HeadlessRun, ::testing::ValuesIn(gaHeadlessCases),
                         [](const ::testing::TestParamInfo<SHeadlessCase> &rInfo) { return rInfo.param.pName; });

// A line where nothing answers: the run would go through its entry retries
// for about 20 s. SIGTERM closes the window as the user would, and the run
// ends with ZUF_USER_CLOSE without a retry.
TEST_F(GlimmetRun, TerminationSignalEndsARunSoonWithUserClose)
{
    SilentLine line(sLink);
    ASSERT_FALSE(line.sSlave.empty());
    ASSERT_TRUE(GoodFile().WriteFile(sDir + "/fw.zuf"));

    pid_t pid = StartGlimmet(GLIMMET_EXE, { "COM=7", "ZUF=fw.zuf", "TGT=QA100", "AUTOMODE", "AUTOEXIT", "TRACE" });
    auto tLimit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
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

    std::string sLog = Log();
    EXPECT_EQ(nExit, 232) << Output() << sLog;
    // The closing line break (1.5 s, held in full for the module) and the
    // program's end: up to 3.4 s on a loaded machine with the sanitizers,
    // below a settling sleep of 12 s that no load can shorten, and the
    // entry's retries (about 20 s). The fake clock holds the close to the
    // break alone, without a re-open try (CloseDuringEntry).
    EXPECT_LT(fSeconds, 11.0) << sLog;
    EXPECT_NE(sLog.find("###UI### ERROR: Failed to upgrade with resultcode ZUF_USER_CLOSE\n"), std::string::npos)
        << sLog;
    EXPECT_EQ(sLog.find("retrying"), std::string::npos) << sLog;
}

} // namespace
