// Model classes: the entry into the boot loader, platform ids, the
// entry-failure message.

#include <gtest/gtest.h>

#include <memory>

#include "atconfig.h"
#include "bootldrmodels.h"
#include "fakes.h"

namespace {

struct ModelCase
{
    UI16 Platform;
    UI32 PlatformId;
    int FupBaud;          // the model's speed for "AT+FUP\r"
    bool DropsDtr;
    bool CtsTimed;
    const char *FailText; // entry-failure message
};

const ModelCase kModels[] = {
    { PLATFORM_QA100, PLATFORMID_QA100, 9600, false, false, "Module failed to enter program flash mode" },
    { PLATFORM_QA120, PLATFORMID_QA120, 9600, false, false, "Module failed to enter program flash mode" },
    { PLATFORM_QT300, PLATFORMID_QT300, 115200, true, true, "Module failed to enter program flash mode" },
    { PLATFORM_QA1XX, PLATFORMID_QA1XX, 9600, true, false, "Module failed to enter program flash mode" },
    { PLATFORM_VN7XX, PLATFORMID_VN7XX, 115200, true, true, "Module failed to enter program flash mode" },
    { PLATFORM_QA15X, PLATFORMID_QA15X, 115200, true, false, "Module failed to enter program flash mode" },
    { PLATFORM_VN7XX_PE, PLATFORMID_VN7XX_PE, 115200, true, true, "Module failed to enter program flash mode" },
};

std::unique_ptr<TBootLdrAtmel91> Make(UI16 nPlatform)
{
    return std::unique_ptr<TBootLdrAtmel91>(NewModelBootLoader(nPlatform));
}

TEST(ModelTest, EachModelEntersTheLoaderItsWay)
{
    for (const ModelCase &m : kModels)
    {
        for (int nDtr = 0; nDtr < 2; nDtr++)
        {
            SCOPED_TRACE(testing::Message() << "platform " << m.Platform << " dtr " << nDtr);
            Rig rig{ 0, 0x1000, 4, m.PlatformId };
            // The module only understands the request at the model's speed.
            rig.Module.SetFirmwareBaud(m.FupBaud);
            gAtConfig.Settings.Baudrate = 57600;
            gAtConfig.Dtr = (UI8)nDtr;
            auto ldr = Make(m.Platform);
            ASSERT_TRUE(ldr);
            EXPECT_EQ(ldr->Open(), 0);
            EXPECT_EQ(rig.Module.FupBauds(), std::vector<int>{ m.FupBaud });
            EXPECT_TRUE(rig.Ui.Has("\nAttempting to convert module to flash upload mode"));

            std::string sExpected = "open 57600;";
            if (m.DropsDtr && nDtr)
                sExpected += "dtroff;";
            sExpected += "break;unbreak;close;open " + std::to_string(m.FupBaud) + ";put "
                + std::to_string(m.FupBaud) + " FUP;close;open 115200;";
            EXPECT_EQ(rig.Host.EventText(), sExpected);
            EXPECT_EQ(FrameSummary(rig.Module.Frames()), "s a");
        }
    }
}

TEST(ModelTest, CheckPlatformSendsOnlyTheModelsOwnId)
{
    for (const ModelCase &m : kModels)
    {
        SCOPED_TRACE(testing::Message() << "platform " << m.Platform);
        Rig rig{ 0, 0x1000, 4, m.PlatformId };
        auto ldr = Make(m.Platform);
        ASSERT_EQ(ldr->Open(), 0);
        rig.Module.ClearFrames();
        UI32 nOther = m.Platform == PLATFORM_QA100 ? PLATFORMID_QA120 : PLATFORMID_QA100;
        EXPECT_FALSE(ldr->CheckPlatform(nOther));
        EXPECT_TRUE(rig.Module.Frames().empty());
        EXPECT_TRUE(ldr->CheckPlatform(m.PlatformId));
        ASSERT_EQ(rig.Module.Frames().size(), 1u);
        const std::vector<uint8_t> &f = rig.Module.Frames()[0].Bytes;
        std::vector<uint8_t> expect = { 'p', (uint8_t)m.PlatformId, (uint8_t)(m.PlatformId >> 8),
                                        (uint8_t)(m.PlatformId >> 16), (uint8_t)(m.PlatformId >> 24) };
        EXPECT_EQ(f, expect);
    }
}

TEST(ModelTest, ModuleThatRefusesThePlatform)
{
    Rig rig{ 0, 0x1000, 4, 0x12345 };
    TBootLdrQA100 ldr;
    ASSERT_EQ(ldr.Open(), 0);
    EXPECT_FALSE(ldr.CheckPlatform(PLATFORMID_QA100));
    EXPECT_EQ(rig.Ui.Lines.back().Text, "BOOT LOADER ERROR: Platform ID mismatch");
}

TEST(ModelTest, PortThatWillNotReopenFailsTheEntryThreeTimes)
{
    for (const ModelCase &m : kModels)
    {
        SCOPED_TRACE(testing::Message() << "platform " << m.Platform);
        Rig rig{ 0, 0x1000, 4, m.PlatformId };
        rig.Host.OpensLeft = 1;   // only the first opening works
        auto ldr = Make(m.Platform);
        EXPECT_EQ(ldr->Open(), ZUF_COMPORT_OPENFAIL);
        EXPECT_EQ(rig.Ui.CountOf("Failed to enter device into programming mode, retrying..."), 3);
        EXPECT_EQ(rig.Ui.CountOf("Failed to synchronise with the device, retrying..."), 0);
        ASSERT_GE(rig.Ui.Lines.size(), 2u);
        EXPECT_EQ(rig.Ui.Lines[rig.Ui.Lines.size() - 2].Text, "Failed to initiate flash program mode");
        EXPECT_EQ(rig.Ui.Lines.back().Text, m.FailText);
        EXPECT_FALSE(ldr->Port && ldr->Port->IsOpen());
    }
}

// A port that fails a try of the entry tells why once the entry gives up,
// once however often the tries met it; when a later try works, the run has
// no failure to tell.
TEST(ModelTest, PortFailureOfAnEntryIsToldOnlyWhenTheEntryGivesUp)
{
    const std::string sFail = "FAIL: COM7 (fake) cannot be opened: No such file or directory";
    const std::string sAttempt = "\nAttempting to convert module to flash upload mode";
    const std::string sRetry = "Failed to enter device into programming mode, retrying...";
    const struct
    {
        const char *pName;
        int nRefusals;   // opens refused after the first, -1: all
        UI16 nResult;
        std::vector<std::string> aLines;
    } aCases[] = {
        { "never back", -1, ZUF_COMPORT_OPENFAIL,
          { sAttempt, sRetry, sAttempt, sRetry, sAttempt, sRetry, sFail, "Failed to initiate flash program mode",
            "Module failed to enter program flash mode" } },
        // Five refusals: all that the first try's re-opening makes.
        { "back for the second try", 5, 0,
          { sAttempt, sRetry, sAttempt, "Synchonised with device (Bootloader Version 3.7 or newer)" } },
    };
    for (const auto &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        Rig rig{ 0, 0x1000, 4, PLATFORMID_QA100 };
        gAtConfig.Virtual = 0;
        rig.Host.OpensLeft = 1;
        rig.Host.RefusalsAfterOpensLeft = c.nRefusals;
        rig.Host.OpenFailureText = sFail.substr(6);
        TBootLdrQA100 ldr;
        EXPECT_EQ(ldr.Open(), c.nResult);
        std::vector<std::string> aLines;
        for (const RecordingUI::Line &l : rig.Ui.Lines)
            aLines.push_back(l.Text);
        EXPECT_EQ(aLines, c.aLines);
    }
}

// The line events since a tick, each as "<ms after it> <event>".
std::vector<std::string> EventsSince(const FakeHost &host, UI32 nStart)
{
    std::vector<std::string> a;
    for (const std::string &e : host.Timeline)
    {
        std::string sWhat = e.substr(e.find(' ') + 1);
        if (sWhat.rfind("send ", 0) != 0)
            a.push_back(std::to_string((UI32)std::stoul(e) - nStart) + " " + sWhat);
    }
    return a;
}

TEST(ModelTest, CtsWaitsRunTheirTimeOnlyWhenTheLineDoesNotMove)
{
    struct Case
    {
        bool Stuck;
        bool Level;
        std::vector<std::string> Events;
        UI32 TookMs;
    };
    // Around the fixed waits of 500, 250 and 100 ms: a wait for CTS to drop
    // runs 1000 ms when it stays on, a wait for it to rise 5000 ms when it
    // stays off; a line that moves ends each wait after a few looks.
    const Case aCases[] = {
        { true, false,
          { "500 break", "500 unbreak", "5500 close", "5500 open 115200", "5500 put 115200 FUP", "10500 close",
            "10750 open 115200" },
          10850 },
        { true, true,
          { "500 break", "1500 unbreak", "1500 close", "1500 open 115200", "1500 put 115200 FUP", "2500 close",
            "2750 open 115200" },
          2850 },
        { false, true,
          { "500 break", "500 unbreak", "700 close", "700 open 115200", "700 put 115200 FUP", "800 close",
            "1050 open 115200" },
          1150 },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "stuck " << c.Stuck << " level " << c.Level);
        Rig rig{ 0, 0x1000, 4, PLATFORMID_QT300 };
        rig.Module.SetCtsStuck(c.Stuck, c.Level);
        gAtConfig.Virtual = 0;   // leave out the port's settling sleeps
        TBootLdrQT300 ldr;
        ASSERT_EQ(ldr.Open(), 0);   // enters once, and synchronises
        rig.Host.Timeline.clear();
        UI32 nStart = rig.Host.Now;
        EXPECT_EQ(ldr.EnterLoader(), 0);
        EXPECT_EQ(EventsSince(rig.Host, nStart), c.Events);
        EXPECT_EQ(rig.Host.Now - nStart, c.TookMs);
        EXPECT_EQ(ldr.Sync(), 0);
    }
}

// The adapter is pulled during the wait before the break: the port closed
// itself, so no CTS wait has a line to watch, and the entry goes straight on
// to re-opening, which fails within its own allowance.
TEST(ModelTest, LineLostBeforeTheBreakEndsTheEntryWithoutWaitingForCts)
{
    for (const ModelCase &m : kModels)
    {
        if (!m.CtsTimed)
            continue;
        SCOPED_TRACE(testing::Message() << "platform " << m.Platform);
        Rig rig{ 0, 0x1000, 4, m.PlatformId };
        gAtConfig.Virtual = 0;
        auto ldr = Make(m.Platform);
        ASSERT_EQ(ldr->Open(), 0);
        rig.Host.Timeline.clear();
        UI32 nStart = rig.Host.Now;
        rig.Host.HangUpAt = nStart + 100;
        rig.Host.OpensLeft = 0;   // the device is gone
        EXPECT_EQ(ldr->EnterLoader(), ZUF_COMPORT_OPENFAIL);
        std::vector<std::string> aEvents = EventsSince(rig.Host, nStart);
        ASSERT_GE(aEvents.size(), 2u);
        EXPECT_EQ(aEvents[0], "100 hangup");
        EXPECT_EQ(aEvents[1], "500 openfail");   // right after the fixed wait
        EXPECT_LE(rig.Host.Now - nStart, 500u + PORT_REOPEN_TIMEOUT_MS);
        EXPECT_FALSE(ldr->Port && ldr->Port->IsOpen());
    }
}

TEST(ModelTest, CtsWaitWithoutAPortJustWaits)
{
    Rig rig{ 0, 0x1000, 4, PLATFORMID_VN7XX };
    TBootLdrVN7XX ldr;
    UI32 nStart = rig.Host.Now;
    ldr.WaitCTS(1000, true);
    EXPECT_GE(rig.Host.Now - nStart, 1000u);
    EXPECT_FALSE(ldr.GetCTS());
}

} // namespace
