// The real serial port over a pseudo-terminal: a reply wait that blocks
// instead of spinning, a far end that hangs up in the middle of a wait, and
// a device the user may not open.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>


#include "atconfig.h"
#include "bootldrmodels.h"
#include "forms.h"
#include "glimmetapp.h"
#include "qtapp.h"
#include "serialporttarget.h"

namespace {

constexpr int kPortNo = 201;

// A pseudo-terminal whose slave side is COM201.
struct Pty
{
    int Master = -1;
    std::string Slave;

    Pty()
    {
        Master = posix_openpt(O_RDWR | O_NOCTTY);
        if (Master < 0 || grantpt(Master) != 0 || unlockpt(Master) != 0)
            return;
        Slave = ptsname(Master);
        setenv(("GLIMMET_COM" + std::to_string(kPortNo)).c_str(), Slave.c_str(), 1);
    }
    ~Pty()
    {
        HangUp();
        unsetenv(("GLIMMET_COM" + std::to_string(kPortNo)).c_str());
    }
    void HangUp()
    {
        if (Master >= 0)
            close(Master);
        Master = -1;
    }
};

class PtyLoader : public TBootLdrQA100
{
public:
    using TBootLdrAtmel91::OpenPort;
    using TBootLdrAtmel91::WaitAck;
};

double CpuSeconds()
{
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return (double)ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + (double)ru.ru_stime.tv_sec
        + ru.ru_stime.tv_usec / 1e6;
}

struct SerialLinePty : ::testing::Test
{
    Pty pty;
    TQtPlatformOps ops{ true };
    TPlatformScope scope{ &ops };
    PtyLoader ldr;

    void SetUp() override
    {
        ASSERT_FALSE(pty.Slave.empty());
        TestApp();
        gAtConfig.Reset();
        gAtConfig.Virtual = 0;
        ASSERT_TRUE(ldr.OpenPort(std::to_string(kPortNo).c_str(), 115200, 0, 1, 8));
    }
    void TearDown() override { gAtConfig.Reset(); }

    // Waits for an ACK of at most nTimeoutMs while pfFarEnd acts on the
    // master side; gives the result, the wall time and the CPU time taken.
    template <class F> UI16 TimedWait(UI32 nTimeoutMs, F pfFarEnd, double &rWall, double &rCpu)
    {
        std::thread farEnd(pfFarEnd);
        double nCpu0 = CpuSeconds();
        auto t0 = std::chrono::steady_clock::now();
        UI16 r = ldr.WaitAck(nTimeoutMs);
        rWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        rCpu = CpuSeconds() - nCpu0;
        farEnd.join();
        return r;
    }
};

TEST_F(SerialLinePty, ReplyArrivesThroughThePort)
{
    const UI32 nTimeoutMs = 5000;
    double nWall = 0, nCpu = 0;
    UI16 r = TimedWait(
        nTimeoutMs,
        [this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ASSERT_EQ(write(pty.Master, "a", 1), 1);
        },
        nWall, nCpu);
    EXPECT_EQ(r, 0);
    EXPECT_LT(nWall, nTimeoutMs / 1000.0 / 2);   // well inside the timeout
}

// Nothing comes: the wait runs its time asleep, not on a core.
TEST_F(SerialLinePty, SilentLineCostsLittleCpu)
{
    double nWall = 0, nCpu = 0;
    UI16 r = TimedWait(1000, [] {}, nWall, nCpu);
    EXPECT_EQ(r, ZUF_RESP_TIMEOUT);
    EXPECT_GE(nWall, 1.0);
    // Waking each millisecond costs up to 0.15 of a core on a loaded
    // machine with the sanitizers; a spinning wait takes all of one.
    EXPECT_LT(nCpu / nWall, 0.5) << "cpu " << nCpu << " s in " << nWall << " s";
}

// The master side closes halfway through the wait, as when a USB adapter
// is pulled: the wait ends then, with the port's failure, and never spins.
TEST_F(SerialLinePty, HangUpEndsTheWaitAtOnce)
{
    const UI32 nTimeoutMs = 4000;
    double nWall = 0, nCpu = 0;
    UI16 r = TimedWait(
        nTimeoutMs,
        [this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            pty.HangUp();
        },
        nWall, nCpu);
    EXPECT_EQ(r, ZUF_COMPORT_OPENFAIL);
    EXPECT_LT(nWall, nTimeoutMs / 1000.0 / 2);
    EXPECT_LT(nCpu / nWall, 0.6) << "cpu " << nCpu << " s in " << nWall << " s";
    EXPECT_FALSE(ldr.Port->IsOpen());
}

// A device without read and write access for the user is named with the
// access it lacks and its owner.
TEST(SerialLineAccess, DeviceTheUserMayNotOpen)
{
    Pty pty;
    ASSERT_FALSE(pty.Slave.empty());
    // The plain text of a port that fails to open, without the advice.
    auto IsPlain = [](const std::string &rText, const std::string &rDevice) {
        return rText.rfind("COM port cannot be opened: " + rDevice + ": ", 0) == 0;
    };
    EXPECT_TRUE(IsPlain(TfrmComParm::SettingsErrorText(SETTINGS_BAD_PORT + 4, kPortNo), pty.Slave));   // our own terminal
    auto Check = [&pty]() -> bool {
        std::string s = TfrmComParm::SettingsErrorText(SETTINGS_BAD_PORT + 4, kPortNo);
        return ProbeComPort(kPortNo) == 4
            && s.find("you may not read and write " + pty.Slave + " (owner ") != std::string::npos;
    };
    if (geteuid() == 0)
    {
        // Root may open anything: look as an ordinary user would.
        ASSERT_EQ(chmod(pty.Slave.c_str(), 0600), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
        {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(2);
            _exit(Check() ? 0 : 1);
        }
        int nStatus = 0;
        ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
        ASSERT_TRUE(WIFEXITED(nStatus));
        EXPECT_EQ(WEXITSTATUS(nStatus), 0);
    }
    else
    {
        ASSERT_EQ(chmod(pty.Slave.c_str(), 0), 0);
        EXPECT_TRUE(Check());
        chmod(pty.Slave.c_str(), 0620);
    }
    EXPECT_TRUE(IsPlain(TfrmComParm::SettingsErrorText(SETTINGS_BAD_PORT + 4, 255), "COM255"));   // no such device
}

} // namespace
