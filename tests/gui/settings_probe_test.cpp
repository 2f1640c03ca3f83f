// The settings dialog's port probe runs away from the GUI thread: typing
// goes on while a probe takes its second, an answer for boxes that changed
// meanwhile is dropped, and no probe outlives the dialog.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextDocument>
#include <QTextEdit>

#include "forms.h"
#include "qtapp.h"

namespace {

using TClock = std::chrono::steady_clock;

// Processes events until fnDone holds or nMs have passed.
template <typename F>
bool WaitFor(F fnDone, int nMs)
{
    QElapsedTimer t;
    t.start();
    while (!fnDone() && t.elapsed() < nMs)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return fnDone();
}

void PostKey(QWidget *pTo, char c)
{
    QCoreApplication::postEvent(pTo, new QKeyEvent(QEvent::KeyPress, Qt::Key_0 + (c - '0'), Qt::NoModifier,
                                                   QString(QLatin1Char(c))));
}

struct SettingsProbe : ::testing::Test
{
    void SetUp() override
    {
        TestApp();
        gAtConfig.Virtual = 0;
    }
    void TearDown() override { gAtConfig.Virtual = 1; }
};

// Port 7 is typed; its probe takes a second, and a key typed meanwhile
// (posted by the probe itself) shows at once. The probe of "7" answers "no
// such port", which is stale by then: only the answer for "71" shows.
TEST_F(SettingsProbe, TypingGoesOnWhileAProbeRunsAndOnlyTheFreshAnswerShows)
{
    TfrmComParm dlg;
    QLineEdit *pEdit = dlg.cmbComPort->lineEdit();
    std::atomic<int> nProbes{ 0 };
    std::atomic<bool> fProbing{ false };
    TClock::time_point tPosted{};
    dlg.Probe = [&](int nPort, const std::atomic<bool> &, std::string &) {
        fProbing = true;
        if (nProbes++ == 0)
        {
            tPosted = TClock::now();
            PostKey(pEdit, '1');
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        fProbing = false;
        return nPort == 7 ? 1 : 0;
    };
    TClock::time_point tShown{};
    bool fShownWhileProbing = false;
    QObject::connect(pEdit, &QLineEdit::textChanged, [&](const QString &s) {
        if (s == "71")
        {
            tShown = TClock::now();
            fShownWhileProbing = fProbing;
        }
    });
    std::vector<std::string> aAnswers;
    QObject::connect(dlg.RichEdit->document(), &QTextDocument::contentsChanged, [&]() {
        if (!dlg.RichEdit->toPlainText().isEmpty())
            aAnswers.push_back(dlg.RichEdit->toPlainText().toStdString());
    });
    dlg.show();
    pEdit->setFocus();
    PostKey(pEdit, '7');

    const std::string sFresh = "Upgrade File of type specified does not exist";
    EXPECT_TRUE(WaitFor([&]() { return !aAnswers.empty() && aAnswers.back() == sFresh; }, 10000));
    EXPECT_TRUE(fShownWhileProbing);
    ASSERT_NE(tShown, TClock::time_point{});
    auto nLatencyMs = std::chrono::duration_cast<std::chrono::milliseconds>(tShown - tPosted).count();
    EXPECT_LT(nLatencyMs, 50);
    EXPECT_EQ(nProbes, 2);
    EXPECT_EQ(aAnswers, std::vector<std::string>{ sFresh });
    EXPECT_EQ(dlg.cmbComPort->currentText(), "71");
    EXPECT_FALSE(dlg.Probing());
}

// The dialog ends and goes while its probe runs: the probe's thread has
// ended by then, and its answer reaches no one.
TEST_F(SettingsProbe, NoProbeOutlivesTheDialog)
{
    std::atomic<bool> fStarted{ false }, fEnded{ false };
    {
        TfrmComParm dlg;
        dlg.Probe = [&](int, const std::atomic<bool> &, std::string &) {
            fStarted = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            fEnded = true;
            return 0;
        };
        dlg.show();
        dlg.cmbComPort->setEditText("5");
        ASSERT_TRUE(WaitFor([&]() { return fStarted.load(); }, 5000));
        dlg.reject();
    }
    EXPECT_TRUE(fEnded);
    QApplication::processEvents();
}

// The host's probe of a virtual port waits for the port to settle, but
// stops waiting once its answer is no longer wanted: closing the dialog
// mid-probe does not hold the program for that second.
TEST_F(SettingsProbe, HostProbeStopsSettlingWhenAsked)
{
    struct TOpens : TPlatformOps
    {
        int ProbePort(int) override { return 0; }
    } ops;
    TPlatformScope scope(&ops);
    gAtConfig.Virtual = 1;
    std::atomic<bool> fStop{ false };
    std::thread stopper([&]() {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        fStop = true;
    });
    std::string sReason;
    TClock::time_point t0 = TClock::now();
    EXPECT_EQ(TfrmComParm::HostProbe(3, fStop, sReason), 0);
    stopper.join();
    EXPECT_LT(TClock::now() - t0, std::chrono::milliseconds(600));
    fStop = false;
    gAtConfig.Virtual = 0;
    EXPECT_EQ(TfrmComParm::HostProbe(3, fStop, sReason), 0);
}

} // namespace
