#ifndef GLIMMET_TEST_GLIMMETRUN_H
#define GLIMMET_TEST_GLIMMETRUN_H

// A test folder, the simulated module behind a pseudo-terminal linked as
// COM7, and the real glimmet program run there with a time bound.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "childprocess.h"

struct GlimmetRun : ::testing::Test
{
    // A run that ends at its start-up takes well under a second, and up to
    // 20 s on a loaded machine with the sanitizers: its bound.
    static constexpr int kStartupSeconds = 60;

    std::string sDir;
    std::string sLink;
    std::string sFlash;
    pid_t nBridge = -1;

    // The environment of a run over ssh or on a headless box: no display,
    // no platform named.
    static SChildEnv NoDisplay()
    {
        SChildEnv env;
        env.Unset = { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" };
        return env;
    }
    static SChildEnv Offscreen()
    {
        SChildEnv env;
        env.Set = { "QT_QPA_PLATFORM=offscreen" };
        return env;
    }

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

    // aOptions: ptybridge's ways for the module or the line to go wrong.
    void StartModule(uint32_t nPlatformId, const std::vector<std::string> &aOptions = {})
    {
        std::vector<std::string> aArgs = { PTYBRIDGE_EXE, sLink, sFlash, std::to_string(nPlatformId) };
        aArgs.insert(aArgs.end(), aOptions.begin(), aOptions.end());
        nBridge = SpawnChild(aArgs, {}, sDir, sDir + "/bridge.out");
        struct stat st;
        auto tLimit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (lstat(sLink.c_str(), &st) != 0 && std::chrono::steady_clock::now() < tLimit)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(lstat(sLink.c_str(), &st), 0) << ReadWholeFile(sDir + "/bridge.out");
    }

    // Stops the module and gives its flash image.
    std::vector<uint8_t> StopModule()
    {
        kill(nBridge, SIGTERM);
        EXPECT_EQ(WaitChild(nBridge, 10), 0);
        nBridge = -1;
        std::string s = ReadWholeFile(sFlash);
        return std::vector<uint8_t>(s.begin(), s.end());
    }

    pid_t StartGlimmet(const std::string &sProgram, std::vector<std::string> aArgs, SChildEnv env = Offscreen())
    {
        aArgs.insert(aArgs.begin(), sProgram);
        env.Set.push_back("GLIMMET_COM7=" + sLink);
        return SpawnChild(aArgs, env, sDir, sDir + "/glimmet.out");
    }

    int RunGlimmet(const std::string &sProgram, std::vector<std::string> aArgs, SChildEnv env = Offscreen(),
                   int nSeconds = 150)
    {
        return WaitChild(StartGlimmet(sProgram, std::move(aArgs), std::move(env)), nSeconds);
    }

    std::string Output() const { return ReadWholeFile(sDir + "/glimmet.out"); }
    std::string Log() const { return ReadWholeFile(sDir + "/GLIMMET.LOG"); }
};

#endif
