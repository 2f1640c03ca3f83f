// The main form's two progress bars during a run against the simulated
// module: each shows its own value over its whole height, both as the form
// paints itself from scratch and as the run's repaints leave it on the
// screen.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <QTextEdit>

#include "bootldrmodels.h"
#include "fakes.h"
#include "forms.h"
#include "glimmetapp.h"
#include "qtapp.h"
#include "zufbuilder.h"

namespace {

// Per row of a rectangle of the image: how many pixels show a bar's fill
// (the style's highlight blue; the empty groove is grey and white).
std::vector<int> RowFills(const QImage &rImage, const QRect &rRect)
{
    std::vector<int> aFills;
    for (int y = rRect.top(); y <= rRect.bottom(); y++)
    {
        int n = 0;
        for (int x = rRect.left(); x <= rRect.right(); x++)
        {
            QColor c = rImage.pixelColor(x, y);
            n += c.blue() - c.red() > 40;
        }
        aFills.push_back(n);
    }
    return aFills;
}

// The rows of a bar of the same size, range and value drawn on its own.
std::vector<int> ExpectedFills(const QProgressBar &rBar)
{
    QProgressBar ref;
    ref.setTextVisible(false);
    ref.setRange(rBar.minimum(), rBar.maximum());
    ref.setValue(rBar.value());
    ref.resize(rBar.size());
    return RowFills(ref.grab().toImage(), QRect(QPoint(0, 0), rBar.size()));
}

// A bar repaints once its value has moved by a chunk of the style, so the
// screen may lag that far behind; a form painted afresh may not lag at all.
int AllowedLag(QProgressBar &rBar, bool fScreen)
{
    if (!fScreen)
        return 1;
    QStyleOptionProgressBar opt;
    opt.initFrom(&rBar);
    return rBar.style()->pixelMetric(QStyle::PM_ProgressBarChunkWidth, &opt, &rBar) + 2;
}

std::string RowsText(const std::vector<int> &a)
{
    std::string s;
    for (int n : a)
        s += std::to_string(n) + " ";
    return s;
}

// The fake module's host, which also lets the window repaint at each pump
// (as the program's own pump does) and looks at the bars whenever bar 2
// has moved. Looking with QWidget::grab() paints the bars itself, so one
// run looks one way only.
struct TBarHost : FakeHost
{
    TBarHost(SimModule &module, bool fScreen) : FakeHost(module), fScreen(fScreen) {}

    bool fScreen;
    TfrmMain *pMain = nullptr;
    int nLastBar2 = -1;
    int nLooks = 0;
    std::vector<std::string> aWrong;

    bool PumpMessages(UI32 nWaitMs) override
    {
        bool fClosing = FakeHost::PumpMessages(nWaitMs);
        QCoreApplication::processEvents();
        if (pMain)
            Look();
        return fClosing;
    }

    void Look()
    {
        QProgressBar *p1 = pMain->ProgressBar1, *p2 = pMain->ProgressBar2;
        if (!p1->isVisible() || !p2->isVisible() || p2->value() == nLastBar2 || p2->value() <= p2->minimum())
            return;
        nLastBar2 = p2->value();
        nLooks++;
        QImage shown = fScreen ? pMain->screen()->grabWindow(pMain->winId()).toImage() : pMain->grab().toImage();
        for (QProgressBar *pBar : { p1, p2 })
        {
            std::vector<int> aShown = RowFills(shown, pBar->geometry());
            std::vector<int> aExpected = ExpectedFills(*pBar);
            int nLag = AllowedLag(*pBar, fScreen);
            bool fRight = aShown.size() == aExpected.size();
            for (size_t i = 0; fRight && i < aShown.size(); i++)
                fRight = aShown[i] <= aExpected[i] + 1 && aShown[i] >= aExpected[i] - nLag;
            if (!fRight && aWrong.size() < 5)
                aWrong.push_back(std::string(pBar == p1 ? "bar 1" : "bar 2") + " at " + std::to_string(pBar->value())
                                 + "/" + std::to_string(pBar->maximum()) + ": rows " + RowsText(aShown) + "instead of "
                                 + RowsText(aExpected));
        }
    }
};

// One write record of 64 KiB: bar 2 moves in small steps while bar 1
// repaints often. Neither bar may show the other's value, and bar 2 must
// not stay blank on the screen.
TEST(ProgressBars, EachShowsItsValueOverItsWholeHeight)
{
    TestApp();
    std::string sZuf = testing::TempDir() + "bars_" + std::to_string(getpid()) + ".zuf";
    ZufBuilder zuf;
    zuf.Platform(PLATFORMID_QA100).Bank(0, 0x80000, 1, 0x20000).SectorMap({ { 32, 0x1000 } })
        .Erase(0, 0x10000).Write(0, ZufBuilder::Pattern(65536));
    ASSERT_TRUE(zuf.WriteFile(sZuf));
    std::vector<std::string> aArgText = { "glimmet", "COM=1", "ZUF=" + sZuf, "TGT=QA100" };
    std::vector<char *> aArgv;
    for (std::string &s : aArgText)
        aArgv.push_back(s.data());

    for (bool fScreen : { false, true })
    {
        gAtConfig.Reset();
        gAtConfigTarget.Reset();
        SetGlimmetArguments((int)aArgv.size(), aArgv.data());
        SimModule module(0x80000, 0x1000, 32, PLATFORMID_QA100);
        TBarHost host(module, fScreen);
        TPlatformScope scope(&host);
        AtUpgradeUI *pOldUi = gUpgradeUI;
        {
            TfrmTrace trace;
            TfrmWarning warning;
            TfrmComParm comParm;
            TfrmMain main(warning, comParm, trace, true);
            gUpgradeUI = &main.Ui;
            main.show();
            // The start-up runs from its timer and waits for the start button.
            QElapsedTimer t;
            t.start();
            while (!main.RichEdit->toPlainText().contains("Attached to comport") && t.elapsed() < 10000)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
            host.pMain = &main;
            EXPECT_TRUE(main.RunUpgrade()) << main.RichEdit->toPlainText().toStdString();
            host.pMain = nullptr;
            gUpgradeUI = pOldUi;
        }
        EXPECT_GT(host.nLooks, 10) << fScreen;
        std::string sWrong;
        for (const std::string &s : host.aWrong)
            sWrong += s + "\n";
        EXPECT_EQ(sWrong, "") << (fScreen ? "on the screen" : "painted afresh");
    }
    SetGlimmetArguments(0, nullptr);
    remove(sZuf.c_str());
    gAtConfig.Reset();
    gAtConfigTarget.Reset();
}

} // namespace
