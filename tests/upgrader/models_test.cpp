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

TEST(ModelTest, CtsWaitsRunTheirTimeOnlyWhenTheLineDoesNotMove)
{
    struct Case
    {
        bool Stuck;
        bool Level;
        UI32 MinMs;
        UI32 MaxMs;
    };
    // Fixed waits 500 + 250 + 100; the CTS waits add 2 x 5000 when CTS
    // stays off, 2 x 1000 when it stays on, little when it moves.
    const Case aCases[] = {
        { true, false, 500 + 5000 + 5000 + 250 + 100, 500 + 5000 + 5000 + 250 + 100 + 4000 },
        { true, true, 500 + 1000 + 1000 + 250 + 100, 500 + 1000 + 1000 + 250 + 100 + 4000 },
        { false, true, 500 + 250 + 100, 500 + 250 + 100 + 4000 },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "stuck " << c.Stuck << " level " << c.Level);
        Rig rig{ 0, 0x1000, 4, PLATFORMID_QT300 };
        rig.Module.SetCtsStuck(c.Stuck, c.Level);
        gAtConfig.Virtual = 0;   // leave out the port's settling sleeps
        TBootLdrQT300 ldr;
        ASSERT_EQ(ldr.Open(), 0);   // enters once, and synchronises
        rig.Host.Events.clear();
        UI32 nStart = rig.Host.Now;
        EXPECT_EQ(ldr.EnterLoader(), 0);
        UI32 nTook = rig.Host.Now - nStart;
        EXPECT_GE(nTook, c.MinMs) << "took " << nTook;
        EXPECT_LE(nTook, c.MaxMs);
        EXPECT_EQ(ldr.Sync(), 0);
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
