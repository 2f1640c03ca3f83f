// The loader over a line that behaves like one: answers come late and in
// pieces, a byte may trail or stray in, the far end may hang up, and every
// opening's settings are kept. The clock is the fake host's, so every time
// asserted here is exact: a wait cut short or doubled shows.

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

#include "atconfig.h"
#include "bootldrmodels.h"
#include "fakes.h"
#include "zufbuilder.h"
#include "zufupgrade.h"

namespace {

class LineLoader : public TBootLdrQA100
{
public:
    using TBootLdrAtmel91::SendRead;
    using TBootLdrAtmel91::SendQuery;
    using TBootLdrAtmel91::WaitAck;
};

struct SerialLineTest : ::testing::Test
{
    // 0x10000 bytes of flash from 0, sectors of 0x1000.
    Rig rig{ 0, 0x1000, 16, PLATFORMID_QA100 };
    LineLoader ldr;

    void OpenBank()
    {
        ASSERT_EQ(ldr.Open(), 0);
        ASSERT_EQ(ldr.RegisterBank(0, 0, 1, 0x10000, 0), 0);
        const TSectorMapItem map[] = { { 16, 0x1000 } };
        ASSERT_EQ(ldr.SetSectorMap(map, 1), 0);
        rig.Module.ClearFrames();
        rig.Ui.Lines.clear();
        rig.Ui.Bar1Log.clear();
    }
};

TEST_F(SerialLineTest, AnswersInSmallLatePiecesAreGathered)
{
    for (UI32 nPiece : { 1u, 3u, 5u })
    {
        SCOPED_TRACE(testing::Message() << nPiece << " bytes a piece");
        Rig r{ 0, 0x1000, 16, PLATFORMID_QA100 };
        r.Host.Line = { 7, nPiece, 3 };
        r.Module.SetVersion(4, 2);
        r.Module.SetQueryText("firmware 9.9");
        LineLoader l;
        ASSERT_EQ(l.Open(), 0);
        EXPECT_TRUE(r.Ui.Has("Synchonised with device (Bootloader Version 4.2 or newer)"));
        ASSERT_EQ(l.RegisterBank(0, 0, 1, 0x10000, 0), 0);
        const UI8 data[4] = { 0x11, 0x22, 0x33, 0x44 };
        ASSERT_EQ(l.WriteData(data, 0x41, 4), 0);   // two read-backs on the way
        EXPECT_EQ(r.Module.Flash()[0x41], 0x11);
        EXPECT_EQ(r.Module.Flash()[0x44], 0x44);
        const UI32 values[2] = { 5, 6 };
        EXPECT_EQ(l.Query(1, values, 2), 0);
        EXPECT_TRUE(r.Ui.Has("QueryResp:= firmware 9.9"));
    }
}

// The text of a query reply comes well after its letter and length.
TEST_F(SerialLineTest, QueryTextThatTrailsItsLength)
{
    OpenBank();
    rig.Module.SetQueryText("abcdef");
    rig.Host.LateFrom = 2;
    rig.Host.LateMs = 3000;
    const UI32 values[2] = { 0, 0 };
    UI32 nStart = rig.Host.Now;
    EXPECT_EQ(ldr.Query(7, values, 2), 0);
    EXPECT_EQ(rig.Ui.Lines.back().Text, "QueryResp:= abcdef");
    // The text took 3000 ms more: within the second wait of 5000 ms.
    EXPECT_GE(rig.Host.Now - nStart, 3000u);
}

// After an 'f' the error code may come a little later than the letter.
TEST_F(SerialLineTest, FailCodeThatTrailsItsLetter)
{
    struct Case
    {
        UI32 LateMs;
        const char *Message;
    };
    const Case aCases[] = {
        { 60, "BOOT LOADER ERROR: Flash Erase Sector Error" },
        { 400, "BOOT LOADER ERROR: Unknown error" },   // too late to be waited for
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.LateMs);
        Rig r{ 0, 0x1000, 16, PLATFORMID_QA100 };
        LineLoader l;
        ASSERT_EQ(l.Open(), 0);
        ASSERT_EQ(l.RegisterBank(0, 0, 1, 0x10000, 0), 0);
        const TSectorMapItem map[] = { { 16, 0x1000 } };
        ASSERT_EQ(l.SetSectorMap(map, 1), 0);
        r.Module.SetFault(SimFault::Fail, 'e', 3, 0, 1);
        r.Host.LateFrom = 1;
        r.Host.LateMs = c.LateMs;
        UI32 nStart = r.Host.Now;
        EXPECT_EQ(l.Erase(0, 1), ZUF_NOT_ACK);
        EXPECT_EQ(r.Ui.Lines.back().Text, c.Message);
        // The code is awaited 100 ms at most.
        EXPECT_LE(r.Host.Now - nStart, r.Host.Line.LatencyMs + 100u + 2u);
    }
}

// Each reply wait runs its own time against a module that says nothing, to
// the millisecond of the host's clock.
TEST_F(SerialLineTest, ReplyTimeoutsRunTheirFullTime)
{
    OpenBank();
    ASSERT_EQ(ldr.RegisterBank(0, 0, 1, 0x10000, 0), 0);
    struct Case
    {
        const char *Name;
        uint8_t Letter;
        UI32 TimeoutMs;
    };
    const Case aCases[] = {
        { "ACK of the platform frame", 'p', 2000 },
        { "ATS of the sync", 0x80, 2000 },
        { "DATA of a read", 'r', 10000 },
        { "query reply", 'q', 5000 },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.Name);
        rig.Module.SetFault(SimFault::Silent, c.Letter, 0, 0, 1);
        UI32 nStart = rig.Host.Now;
        UI16 r = 0;
        const UI32 values[2] = { 0, 0 };
        switch (c.Letter)
        {
        case 'p': r = ldr.SendPlatform(PLATFORMID_QA100); break;
        case 0x80: r = ldr.Sync(); break;
        case 'r': r = ldr.SendRead(ldr.Banks[0], 0x10, 2); break;
        case 'q': r = ldr.SendQuery(ldr.Banks[0], 1, values, 2); break;
        }
        EXPECT_EQ(r, ZUF_RESP_TIMEOUT);
        UI32 nTook = rig.Host.Now - nStart;
        EXPECT_GE(nTook, c.TimeoutMs);
        EXPECT_LE(nTook, c.TimeoutMs + 2);
    }

    // The text of a query reply gets a fresh wait of its own.
    rig.Module.SetFault(SimFault::Raw, 'q', 0, 0, 1, { 'q', 9, 'x' });
    const UI32 values[2] = { 0, 0 };
    UI32 nStart = rig.Host.Now;
    EXPECT_EQ(ldr.SendQuery(ldr.Banks[0], 1, values, 2), ZUF_RESP_TIMEOUT);
    UI32 nTook = rig.Host.Now - nStart;
    EXPECT_GE(nTook, rig.Host.Line.LatencyMs + 5000u);
    EXPECT_LE(nTook, rig.Host.Line.LatencyMs + 5000u + 2u);
}

// A wait that spans the wrap of the millisecond counter still ends after
// its timeout; the counter's wrap rule counts one millisecond less there.
TEST_F(SerialLineTest, TimeoutAcrossTheCounterWrap)
{
    OpenBank();
    rig.Module.SetFault(SimFault::Silent, 'p', 0, 0, 1);
    rig.Host.Now = 0xFFFFFC00u;
    UI32 nStart = rig.Host.Now;
    EXPECT_EQ(ldr.SendPlatform(PLATFORMID_QA100), ZUF_RESP_TIMEOUT);
    EXPECT_EQ(rig.Host.Now - nStart, 2000u + 2u);
}

// A byte the module sends by itself between two commands is thrown away by
// the next command's flush, and so is what is left of the last reply.
TEST_F(SerialLineTest, StrayByteBetweenCommandsIsDiscarded)
{
    OpenBank();
    const UI32 values[2] = { 0, 0 };
    ASSERT_EQ(ldr.Query(1, values, 2), 0);
    rig.Host.Port->Inject('n', 30);
    rig.Host.Advance(50);   // the line is idle while the byte comes in
    EXPECT_EQ(ldr.SendPlatform(PLATFORMID_QA100), 0);
    rig.Host.Port->Inject('f', 40);
    rig.Host.Advance(40);
    const UI8 data[2] = { 1, 2 };
    EXPECT_EQ(ldr.WriteData(data, 0x10, 2), 0);
    EXPECT_EQ(rig.Module.Flash()[0x11], 2);
}

// The line drops in the middle of a wait: the wait ends at once with a
// named failure, without spinning through the rest of its timeout.
TEST_F(SerialLineTest, HangUpEndsTheWaitAtOnce)
{
    OpenBank();
    rig.Module.SetFault(SimFault::Silent, 'v');
    rig.Host.HangUpAt = rig.Host.Now + 300;
    UI32 nStart = rig.Host.Now;
    const UI8 data[2] = { 1, 2 };
    EXPECT_EQ(ldr.WriteData(data, 0x10, 2), ZUF_COMPORT_OPENFAIL);
    EXPECT_LE(rig.Host.Now - nStart, 300u + 2u);
    EXPECT_LE(rig.Host.MaxUnblockedPumps, 3);
    rig.Host.HangUpAt = 0;
    // Nothing more goes out on the dead line.
    EXPECT_EQ(ldr.SendPlatform(PLATFORMID_QA100), ZUF_COMPORT_OPENFAIL);
}

TEST_F(SerialLineTest, HangUpEndsTheUpgradeWithItsName)
{
    std::string sPath = testing::TempDir() + "hangup_" + std::to_string(getpid()) + ".zuf";
    ASSERT_TRUE(ZufBuilder()
                    .Platform(PLATFORMID_QA100)
                    .Bank(0, 0, 1, 0x10000)
                    .Write(0x10, ZufBuilder::Pattern(3000))
                    .WriteFile(sPath));
    // The far end goes away once the first data packet is out.
    struct DroppingHost : FakeHost
    {
        using FakeHost::FakeHost;
        bool PumpMessages(UI32 nWaitMs) override
        {
            if (HangUpAt == 0 && !Module.Frames().empty() && Module.Frames().back().Bytes[0] == 'd')
                HangUpAt = Now;
            return FakeHost::PumpMessages(nWaitMs);
        }
    } host(rig.Module);
    TPlatformScope scope(&host);
    EXPECT_FALSE(gZufUpgrade.Run(sPath.c_str()));
    EXPECT_EQ(gZufUpgrade.LastStatus(), ZUF_COMPORT_OPENFAIL);
    EXPECT_EQ(rig.Ui.Lines.back().Text, "ERROR: Failed to upgrade with resultcode ZUF_COMPORT_OPENFAIL");
    EXPECT_LE(host.MaxUnblockedPumps, 3);
    // After the hang-up only the close's own waits (500 + 1000 ms) passed.
    EXPECT_LE(host.Now - host.HangUpAt, 1500u + 30u);
    remove(sPath.c_str());
}

// The whole entry into the loader on the host's clock: the break held for
// its time, the settling waits, and the port's settling sleeps.
TEST_F(SerialLineTest, EntryTimeline)
{
    struct Case
    {
        UI16 Platform;
        bool Virtual;
        bool CtsStuckOff;
        std::vector<std::string> Timeline;
    };
    const Case aCases[] = {
        { PLATFORM_QA100, true, false,
          { "500 break", "1500 unbreak", "1500 close", "2500 open 9600", "2500 put 9600 FUP", "2750 close",
            "4000 open 115200", "4100 send 80" } },
        { PLATFORM_QA100, false, false,
          { "500 break", "1500 unbreak", "1500 close", "1500 open 9600", "1500 put 9600 FUP", "1750 close",
            "2000 open 115200", "2100 send 80" } },
        // CTS stays off: each wait for it to drop ends at once, each wait
        // for it to rise runs its 5000 ms.
        { PLATFORM_QT300, true, true,
          { "500 break", "500 unbreak", "5500 close", "6500 open 115200", "6500 put 115200 FUP", "11500 close",
            "12750 open 115200", "12850 send 80" } },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "platform " << c.Platform << " virtual " << c.Virtual);
        Rig r{ 0, 0x1000, 16, c.Platform == PLATFORM_QT300 ? PLATFORMID_QT300 : PLATFORMID_QA100 };
        gAtConfig.Virtual = c.Virtual ? 1 : 0;
        gAtConfig.Settings.Baudrate = 57600;
        r.Module.SetCtsStuck(c.CtsStuckOff, false);
        std::unique_ptr<TBootLdrAtmel91> l(NewModelBootLoader(c.Platform));
        ASSERT_TRUE(l);
        UI32 nStart = r.Host.Now;
        ASSERT_EQ(l->Open(), 0);
        // Up to the sync frame, which follows the last opening after 100 ms.
        std::vector<std::string> aSeen;
        for (const std::string &e : r.Host.Timeline)
        {
            UI32 nAt = (UI32)std::stoul(e) - nStart;
            std::string sWhat = e.substr(e.find(' ') + 1);
            if (sWhat != "open 57600")
                aSeen.push_back(std::to_string(nAt) + " " + sWhat);
            if (sWhat == "send 80")
                break;
        }
        EXPECT_EQ(aSeen, c.Timeline);

        // The close holds the break 1000 ms after a wait of 500, sleeping
        // in steps of 25 ms.
        r.Host.Timeline.clear();
        nStart = r.Host.Now;
        int nSleeps = r.Host.Sleeps;
        l->Close();
        EXPECT_EQ(r.Host.Sleeps - nSleeps, 1500 / 25 + (c.Virtual ? 1 : 0));
        ASSERT_EQ(r.Host.Timeline.size(), 3u);
        EXPECT_EQ(r.Host.Timeline[0], std::to_string(nStart + 500) + " break");
        EXPECT_EQ(r.Host.Timeline[1], std::to_string(nStart + 1500) + " unbreak");
        EXPECT_EQ(r.Host.Timeline[2], std::to_string(nStart + 1500) + " close");
        EXPECT_EQ(r.Host.Now - nStart, 1500u + (c.Virtual ? 1000u : 0u));
    }
}

// Every re-opening uses the user's parity, stop bits and data bits; only
// the speed changes.
TEST_F(SerialLineTest, ReopeningsKeepTheLineSettings)
{
    for (UI16 nPlatform : { PLATFORM_QA100, PLATFORM_VN7XX })
    {
        SCOPED_TRACE(nPlatform);
        Rig r{ 0, 0x1000, 16, nPlatform == PLATFORM_QA100 ? PLATFORMID_QA100 : PLATFORMID_VN7XX };
        gAtConfig.Settings.Baudrate = 19200;
        gAtConfig.Settings.DataBits = 7;
        gAtConfig.Settings.StopBits = 2;
        gAtConfig.Settings.Parity = 2;
        std::unique_ptr<TBootLdrAtmel91> l(NewModelBootLoader(nPlatform));
        ASSERT_EQ(l->Open(), 0);
        int nFupBaud = nPlatform == PLATFORM_QA100 ? 9600 : 115200;
        const std::vector<PortOpening> aWanted = { { 19200, 2, 2, 7 }, { nFupBaud, 2, 2, 7 }, { 115200, 2, 2, 7 } };
        EXPECT_TRUE(r.Host.Opens == aWanted);
    }
}

// A port that will not open again is tried once a second for 5000 ms, and
// bar 1 shows the time gone by.
TEST_F(SerialLineTest, ReopeningGivesUpAfterItsTimeout)
{
    rig.Host.OpensLeft = 1;
    gAtConfig.Virtual = 0;
    ASSERT_EQ(ldr.Open(), ZUF_COMPORT_OPENFAIL);
    std::vector<std::string> aFails;
    for (const std::string &e : rig.Host.Timeline)
        if (e.find("openfail") != std::string::npos)
            aFails.push_back(e);
    // Three tries, each of five openings a second apart.
    ASSERT_EQ(aFails.size(), 15u);
    UI32 nFirst = (UI32)std::stoul(aFails[0]);
    for (int i = 1; i < 5; i++)
        EXPECT_EQ((UI32)std::stoul(aFails[i]) - nFirst, 1000u * i);
    std::string sBar = "start 0..5000 0 1000 2000 3000 4000 hide";
    EXPECT_EQ(rig.Ui.Bar1Text(), sBar + " " + sBar + " " + sBar);
}

// Bar 1 runs over each write and each erase, to their exact ends.
TEST_F(SerialLineTest, ProgressBarOneFollowsWritesAndErases)
{
    OpenBank();
    ZufBuilder::Bytes data = ZufBuilder::Pattern(3000);
    ASSERT_EQ(ldr.WriteStart(0x100, 3000, 0), 0);
    ASSERT_EQ(ldr.WriteData(data.data(), 0x100, 1016), 0);
    ASSERT_EQ(ldr.WriteData(data.data() + 1016, 0x100 + 1016, 1024), 0);
    ASSERT_EQ(ldr.WriteData(data.data() + 2040, 0x100 + 2040, 960), 0);
    ASSERT_EQ(ldr.WriteEnd(), 0);
    EXPECT_EQ(rig.Ui.Bar1Text(), "start 0..3000 0 1016 2040 3000 hide");

    rig.Ui.Bar1Log.clear();
    ASSERT_EQ(ldr.Erase(0x800, 0x2000), 0);   // touches three sectors
    EXPECT_EQ(rig.Ui.Bar1Text(), "start 0..8192 4096 8192 12288 hide");
}

// A test double that notes every call and fails where it is told to.
class RecordingTest : public TTestBase
{
public:
    UI16 Run(I32 n) override { return Note("Run " + std::to_string(n), "Run"); }
    UI16 RunAuto(I32 n) override { return Note("RunAuto " + std::to_string(n), "RunAuto"); }
    UI16 Init(I32 n, const char *p) override { return Note("Init " + std::to_string(n) + " " + p, "Init"); }
    UI16 Close() override { return Note("Close", "Close"); }
    UI16 Unused() override { return Note("Unused", "Unused"); }
    UI16 Check(I32 n, const char *p) override { return Note("Check " + std::to_string(n) + " " + p, "Check"); }

    std::string Calls;
    std::string FailAt;
    UI16 FailCode = ZUF_TEST_UNKNOWN;
    bool SawItselfAsCurrent = true;

private:
    UI16 Note(const std::string &s, const char *pOp)
    {
        Calls += (Calls.empty() ? "" : ";") + s;
        SawItselfAsCurrent = SawItselfAsCurrent && gTest == this;
        return FailAt == pOp ? FailCode : 0;
    }
};

TEST(PostUpgradeTest, RunsTheVariantOfTheModeAndStopsAtTheFirstFailure)
{
    struct Case
    {
        UI8 AutoMode;
        const char *FailAt;
        const char *Calls;
        UI16 Result;
    };
    const Case aCases[] = {
        { 0, "", "Init 4 abc;Run 4;Check 4 abc;Close", 0 },
        { 1, "", "Init 4 abc;RunAuto 4;Check 4 abc;Close", 0 },
        { 0, "Init", "Init 4 abc;Close", ZUF_TEST_UNKNOWN },
        { 1, "RunAuto", "Init 4 abc;RunAuto 4;Close", ZUF_TEST_UNKNOWN },
        { 0, "Run", "Init 4 abc;Run 4;Close", ZUF_TEST_UNKNOWN },
        { 0, "Check", "Init 4 abc;Run 4;Check 4 abc;Close", ZUF_TEST_UNKNOWN },
        { 0, "Close", "Init 4 abc;Run 4;Check 4 abc;Close", 0 },   // Close's result is not the test's
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "auto " << (int)c.AutoMode << " fail at " << c.FailAt);
        gAtConfig.Reset();
        gAtConfig.TestNumber = 4;
        snprintf(gAtConfig.TestData, sizeof gAtConfig.TestData, "abc");
        gAtConfig.AutoMode = c.AutoMode;
        RecordingTest test;
        test.FailAt = c.FailAt;
        EXPECT_EQ(RunPostUpgradeTest(test), c.Result);
        EXPECT_EQ(test.Calls, c.Calls);
        EXPECT_TRUE(test.SawItselfAsCurrent);
        EXPECT_EQ(gTest, nullptr);
    }
    gAtConfig.Reset();
}

} // namespace
