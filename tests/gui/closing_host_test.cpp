// The host operations once the main window closes: a port let go for the
// close needs no long settling, so a closing run ends soon.

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "glimmetapp.h"
#include "qtapp.h"

namespace {

TEST(ClosingHost, SettlingSleepIsCutShortOnceTheWindowCloses)
{
    TestApp();
    TGlimmetApp app(false);
    QElapsedTimer t;
    t.start();
    app.Ops.SleepMs(100);
    // The sleep still sleeps while the window is open.
    EXPECT_GE(t.elapsed(), 100);
    app.Main.CloseRequested = 1;
    t.restart();
    app.Ops.SleepMs(1000);
    // A few tens of milliseconds, far below the second asked for.
    EXPECT_LT(t.elapsed(), 400);
}

} // namespace
