// The window closes while the loader entry waits on a line where nothing
// answers: on the host's clock the run ends after the closing line break
// alone, with ZUF_USER_CLOSE and without a retry.

#include <gtest/gtest.h>

#include <string>

#include "atconfig.h"
#include "bootldrmodels.h"
#include "fakes.h"
#include "zufbuilder.h"
#include "zufresult.h"
#include "zufupgrade.h"

namespace {

// Closes the window nAfterMs after the entry's first line shows, and pulls
// the adapter then.
struct TClosingDuringEntry : FakeHost
{
    TClosingDuringEntry(SimModule &module, RecordingUI &ui, UI32 nAfterMs) : FakeHost(module), mrUi(ui), mnAfterMs(nAfterMs)
    {
    }
    bool PumpMessages(UI32 nWaitMs) override
    {
        if (CloseAt == 0)
        {
            for (const RecordingUI::Line &l : mrUi.Lines)
            {
                if (l.Text.find("Attempting to convert module") != std::string::npos)
                    CloseAt = Now + mnAfterMs;
            }
        }
        // The adapter is pulled as well: no re-open can succeed.
        if (CloseAt != 0 && Now >= CloseAt)
            OpensLeft = 0;
        return FakeHost::PumpMessages(nWaitMs);
    }
    RecordingUI &mrUi;
    UI32 mnAfterMs;
};

TEST(CloseDuringEntry, EndsTheRunAfterTheClosingBreakWithoutARetry)
{
    std::string sPath = testing::TempDir() + "close_entry_" + std::to_string(getpid()) + ".zuf";
    ASSERT_TRUE(ZufBuilder::Small(PLATFORMID_QA100, ZufBuilder::Pattern(100)).WriteFile(sPath));
    // Before the line break, in the break, and after it.
    for (UI32 nAfterMs : { 200u, 700u, 1600u })
    {
        SCOPED_TRACE(nAfterMs);
        Rig rig{ 0x80000, 0x1000, 32, PLATFORMID_QA100 };
        rig.Module.SetFault(SimFault::Silent, 0x80);
        // A port with no settling sleeps: the host's own shortening of them
        // on close is the Qt layer's.
        gAtConfig.Virtual = 0;
        TClosingDuringEntry host(rig.Module, rig.Ui, nAfterMs);
        TPlatformScope scope(&host);
        EXPECT_FALSE(gZufUpgrade.Run(sPath.c_str()));
        EXPECT_EQ(gZufUpgrade.LastStatus(), ZUF_USER_CLOSE);
        ASSERT_NE(host.CloseAt, 0u);
        // The module sees the closing break in full (500 + 1000 ms); no
        // fixed wait of the entry, no re-open try and no settling sleep
        // runs out after the close.
        EXPECT_LE(host.Now - host.CloseAt, 1500u + 100u);
        for (const RecordingUI::Line &l : rig.Ui.Lines)
            EXPECT_EQ(l.Text.find("retrying"), std::string::npos) << l.Text;
    }
    remove(sPath.c_str());
}

} // namespace
