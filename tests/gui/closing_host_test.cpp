// The host operations once the main window closes: a port let go for the
// close needs no long settling, so a closing run ends soon.

#include <gtest/gtest.h>

#include <vector>

#include <QElapsedTimer>

#include "glimmetapp.h"
#include "qtapp.h"

namespace {

// The host's operations with the sleeps they would take noted, not taken,
// so that a loaded machine cannot stretch what is measured.
struct TSleepNotingOps : TQtPlatformOps
{
    TSleepNotingOps() : TQtPlatformOps(false) {}
    std::vector<UI32> aSleptMs;
    void SleepCutMs(UI32 nMs) override { aSleptMs.push_back(nMs); }
};

TEST(ClosingHost, SettlingSleepIsCutShortOnceTheWindowCloses)
{
    TestApp();
    TGlimmetApp app(false);
    // The host's own sleep sleeps; a loaded machine only makes it longer.
    QElapsedTimer t;
    t.start();
    app.Ops.SleepMs(100);
    EXPECT_GE(t.elapsed(), 100);
    TSleepNotingOps ops;
    ops.Attach(&app.Main, &app.Trace);
    // The sleep sleeps in full while the window is open.
    ops.SleepMs(100);
    app.Main.CloseRequested = 1;
    // Then a second shrinks to a few tens of milliseconds; a shorter sleep
    // stays as asked.
    ops.SleepMs(1000);
    ops.SleepMs(5);
    EXPECT_EQ(ops.aSleptMs, (std::vector<UI32>{ 100, 20, 5 }));
}

} // namespace
