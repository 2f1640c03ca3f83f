// The real glimmet program, started without a user (AUTOMODE AUTOEXIT), on
// the offscreen platform, upgrading the simulated module behind a
// pseudo-terminal.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bootldrmodels.h"
#include "zufbuilder.h"

extern char **environ;

namespace {

pid_t Spawn(const std::vector<std::string> &aArgs, const std::vector<std::string> &aEnv, const std::string &sCwd,
            const std::string &sOutput)
{
    std::vector<std::string> aEnvAll = aEnv;
    for (char **p = environ; *p; p++)
        aEnvAll.push_back(*p);   // the first of a name wins
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    if (chdir(sCwd.c_str()) != 0)
        _exit(126);
    int nOut = open(sOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (nOut >= 0)
    {
        dup2(nOut, 1);
        dup2(nOut, 2);
    }
    std::vector<char *> argv, envp;
    for (const std::string &s : aArgs)
        argv.push_back(const_cast<char *>(s.c_str()));
    argv.push_back(nullptr);
    for (const std::string &s : aEnvAll)
        envp.push_back(const_cast<char *>(s.c_str()));
    envp.push_back(nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

// Exit status, or -1 when the child had to be killed after nSeconds.
int WaitExit(pid_t pid, int nSeconds)
{
    auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds);
    int nStatus = 0;
    while (waitpid(pid, &nStatus, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > tEnd)
        {
            kill(pid, SIGKILL);
            waitpid(pid, &nStatus, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
}

std::string ReadFile(const std::string &sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct GlimmetRun : ::testing::Test
{
    std::string sDir;
    std::string sLink;
    std::string sFlash;
    pid_t nBridge = -1;

    void SetUp() override
    {
        char aTemplate[] = "/tmp/glimmet_e2e_XXXXXX";
        ASSERT_NE(mkdtemp(aTemplate), nullptr);
        sDir = aTemplate;
        sLink = sDir + "/com7";
        sFlash = sDir + "/flash.bin";
    }

    void TearDown() override
    {
        if (nBridge > 0)
        {
            kill(nBridge, SIGKILL);
            waitpid(nBridge, nullptr, 0);
        }
        std::string sCmd = "rm -rf '" + sDir + "'";
        (void)!system(sCmd.c_str());
    }

    void StartModule(UI32 nPlatformId)
    {
        nBridge = Spawn({ PTYBRIDGE_EXE, sLink, sFlash, std::to_string(nPlatformId) }, {}, sDir,
                        sDir + "/bridge.out");
        struct stat st;
        for (int i = 0; i < 250 && lstat(sLink.c_str(), &st) != 0; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(lstat(sLink.c_str(), &st), 0) << ReadFile(sDir + "/bridge.out");
    }

    // Stops the module and gives its flash image.
    std::vector<uint8_t> StopModule()
    {
        kill(nBridge, SIGTERM);
        EXPECT_EQ(WaitExit(nBridge, 10), 0);
        nBridge = -1;
        std::string s = ReadFile(sFlash);
        return std::vector<uint8_t>(s.begin(), s.end());
    }

    int RunGlimmet(const std::string &sProgram, std::vector<std::string> aArgs)
    {
        aArgs.insert(aArgs.begin(), sProgram);
        return WaitExit(Spawn(aArgs, { "GLIMMET_COM7=" + sLink, "QT_QPA_PLATFORM=offscreen" }, sDir,
                              sDir + "/glimmet.out"),
                        150);
    }
};

// Named for its model, glimmet takes the model from its name; the flash
// ends up holding the file's data, the log holds the run.
TEST_F(GlimmetRun, UpgradesTheModuleNamedByTheProgramAndExitsZero)
{
    ZufBuilder::Bytes data = ZufBuilder::Pattern(3000, 5);
    ZufBuilder zuf;
    zuf.Platform(PLATFORMID_QA15X)
        .Bank(0, 0x80000, 1, 0x20000)
        .SectorMap({ { 32, 0x1000 } })
        .Erase(0, 0x2000)
        .Write(0x10, data);
    std::string sZuf = sDir + "/Fw.zuf";
    ASSERT_TRUE(zuf.WriteFile(sZuf));
    std::string sProgram = sDir + "/QA15xUartFwUpgrade";
    ASSERT_EQ(symlink(GLIMMET_EXE, sProgram.c_str()), 0);

    StartModule(PLATFORMID_QA15X);
    // The longest test text there is: the announcement line cuts it.
    std::string sTestData(127, 'D');
    int nExit = RunGlimmet(sProgram, { "COM=7", "ZUF=" + sZuf, "AUTOMODE", "AUTOEXIT", "TRACE", "TEST=1",
                                       "TDATA=" + sTestData });
    std::vector<uint8_t> flash = StopModule();
    ASSERT_EQ(nExit, 0) << ReadFile(sDir + "/glimmet.out") << ReadFile(sDir + "/GLIMMET.LOG");

    std::vector<uint8_t> expect(0x20000, 0xFF);
    std::copy(data.begin(), data.end(), expect.begin() + 0x10);
    EXPECT_TRUE(flash == expect);

    std::string sLog = ReadFile(sDir + "/GLIMMET.LOG");
    for (const char *pWanted : {
             "\n\rSTART UPGRADE APPLICATION\n\rUpgrade App Version (v5.10)",
             "Serial Port  = COM7\n",
             "Upgrade File = ",
             "###UI### Synchonised with device (Bootloader Version 3.7 or newer)\n",
             "###UI### UPGRADE SUCCESS. Please power cycle the module once for normal use.\n",
             "###UI### Download time:= 0:",
             "###UI### Post Upgrade Test : PASS\n",
             "###UI### Test time:= 0:00 (min:sec)\n",
         })
        EXPECT_NE(sLog.find(pWanted), std::string::npos) << pWanted << "\n" << sLog;
    std::string sAnnounce = "1 with data <" + std::string(49, 'D') + ">";
    ASSERT_EQ(sAnnounce.size(), 63u);
    EXPECT_NE(sLog.find("###UI### Post Upgrade Test : " + sAnnounce + "\n"), std::string::npos) << sLog;
}

// A file the reader refuses fails before the module is touched: status
// 1000 leaves the process as 232.
TEST_F(GlimmetRun, RefusedFileExitsWithTheFailureStatusAndLeavesTheFlash)
{
    ZufBuilder zuf;
    zuf.Platform(PLATFORMID_QA100).Record('?', { 1, 2, 3 });
    std::string sZuf = sDir + "/bad.zuf";
    ASSERT_TRUE(zuf.WriteFile(sZuf));

    StartModule(PLATFORMID_QA100);
    int nExit = RunGlimmet(GLIMMET_EXE, { "COM=7", "ZUF=" + sZuf, "TGT=QA100", "AUTOMODE", "AUTOEXIT", "TRACE" });
    std::vector<uint8_t> flash = StopModule();
    EXPECT_EQ(nExit, 232) << ReadFile(sDir + "/glimmet.out");
    EXPECT_TRUE(std::all_of(flash.begin(), flash.end(), [](uint8_t b) { return b == 0xFF; }));
    std::string sLog = ReadFile(sDir + "/GLIMMET.LOG");
    EXPECT_EQ(sLog.find("Attempting to convert module"), std::string::npos) << sLog;
    EXPECT_NE(sLog.find("###UI### Download time:= "), std::string::npos) << sLog;
}

} // namespace
