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
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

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

// Every message the dialog's box comes to show, in order.
void RecordAnswers(TfrmComParm &rDlg, std::vector<std::string> &raAnswers)
{
    QObject::connect(rDlg.RichEdit->document(), &QTextDocument::contentsChanged, [&rDlg, &raAnswers]() {
        if (!rDlg.RichEdit->toPlainText().isEmpty())
            raAnswers.push_back(rDlg.RichEdit->toPlainText().toStdString());
    });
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
    RecordAnswers(dlg, aAnswers);
    dlg.show();
    pEdit->setFocus();
    PostKey(pEdit, '7');

    const std::string sFresh = "Upgrade File of type specified does not exist";
    EXPECT_TRUE(WaitFor([&]() { return !aAnswers.empty() && aAnswers.back() == sFresh; }, 10000));
    EXPECT_TRUE(fShownWhileProbing);
    ASSERT_NE(tShown, TClock::time_point{});
    auto nLatencyMs = std::chrono::duration_cast<std::chrono::milliseconds>(tShown - tPosted).count();
    EXPECT_LT(nLatencyMs, 300);   // the probe holds its thread for 1000 ms
    EXPECT_EQ(nProbes, 2);
    EXPECT_EQ(aAnswers, std::vector<std::string>{ sFresh });
    EXPECT_EQ(dlg.cmbComPort->currentText(), "71");
    EXPECT_FALSE(dlg.Probing());
}

// The box changes just before the probe answers, too soon for the paused
// typing to have asked the probe to stop: the answer, for boxes that have
// changed since, is still dropped, and the check of the new boxes follows.
TEST_F(SettingsProbe, AnAnswerForBoxesChangedJustBeforeItIsDropped)
{
    TfrmComParm dlg;
    QLineEdit *pEdit = dlg.cmbComPort->lineEdit();
    std::atomic<int> nProbes{ 0 };
    std::atomic<bool> fKeyShown{ false };
    QObject::connect(pEdit, &QLineEdit::textChanged, [&](const QString &s) { fKeyShown = fKeyShown || s == "71"; });
    std::atomic<bool> fAskedToStop{ false };
    dlg.Probe = [&](int nPort, const std::atomic<bool> &rfStop, std::string &) {
        if (nProbes++ == 0)
        {
            PostKey(pEdit, '1');
            for (int i = 0; i < 5000 && !fKeyShown; i++)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            fAskedToStop = rfStop.load();
        }
        return nPort == 7 ? 1 : 0;
    };
    std::vector<std::string> aAnswers;
    RecordAnswers(dlg, aAnswers);
    dlg.show();
    pEdit->setFocus();
    PostKey(pEdit, '7');

    EXPECT_TRUE(WaitFor([&]() { return nProbes == 2 && !dlg.Probing(); }, 10000));
    EXPECT_FALSE(fAskedToStop) << "the stop flag alone drops this answer: the order of events shows no fault";
    EXPECT_EQ(aAnswers, std::vector<std::string>{ "Upgrade File of type specified does not exist" });
    EXPECT_EQ(dlg.cmbComPort->currentText(), "71");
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

// OK's check while the user goes on: the probe takes a second (it stops
// early when asked, as the host's does), and what the user does 100 ms
// after OK runs at once. The outcome is the check's, for the boxes as they
// are: valid settings close the dialog, invalid ones show their message,
// and a box changed after OK withdraws it.
TEST_F(SettingsProbe, OkChecksOffTheGuiThreadWhileTheUserGoesOn)
{
    enum EAction { TAB, DIGIT, SECOND_OK, QUIT };
    const struct
    {
        const char *pName;
        int nProbeCode;
        bool fStopsWhenAsked;            // else it takes its second regardless
        std::vector<EAction> aActions;   // 100 ms apart, the first 100 ms after OK
        int nResult;                     // -1: the dialog stays open
        int nProbes;
        const char *pPort;
        const char *pMessage;            // of the box, once all is done
    } aCases[] = {
        { "tab", 0, true, { TAB }, QDialog::Accepted, 1, "1", "" },
        { "tab, invalid", 1, true, { TAB }, -1, 1, "1", "COM port does not exist" },
        { "key", 0, true, { DIGIT }, -1, 2, "11", "" },
        { "second OK", 0, true, { SECOND_OK }, QDialog::Accepted, 1, "1", "" },
        { "key, then OK", 0, true, { DIGIT, SECOND_OK }, QDialog::Accepted, 2, "11", "" },
        // The first probe is still ending when the box changes again: the
        // second OK stood for "11" only.
        { "key, OK, key", 0, false, { DIGIT, SECOND_OK, DIGIT }, -1, 2, "111", "" },
        { "quit", 0, true, { QUIT }, QDialog::Rejected, 1, "1", "" },
    };
    char aTemplate[] = "/tmp/glimmet_ok_XXXXXX.zuf";
    int fd = mkstemps(aTemplate, 4);
    ASSERT_GE(fd, 0);
    close(fd);
    for (const auto &c : aCases)
    {
        TfrmComParm dlg;
        std::atomic<int> nProbes{ 0 }, nProbing{ 0 };
        dlg.Probe = [&](int, const std::atomic<bool> &rfStop, std::string &) {
            nProbes++;
            nProbing++;
            for (int i = 0; i < 100 && !(rfStop && c.fStopsWhenAsked); i++)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            nProbing--;
            return c.nProbeCode;
        };
        int nFinished = 0;
        QObject::connect(&dlg, &QDialog::finished, [&]() {
            nFinished++;
            EXPECT_EQ(nProbing, 0) << c.pName << ": a probe runs on after the dialog has ended";
        });
        dlg.show();
        QLineEdit *pEdit = dlg.cmbComPort->lineEdit();
        pEdit->setFocus();
        dlg.cmbPlatform->setEditText("QA120");
        dlg.txtTlkFile->setText(aTemplate);
        dlg.cmbComPort->setEditText("1");
        gAtConfig.Platform = 0;

        // The user, on a thread of its own, so that a busy GUI thread does
        // not hold it up; each action notes how long it waited to run and
        // how long it took.
        std::vector<long> aWaitedMs, aTookMs;
        auto Act = [&](EAction nAction) {
            switch (nAction)
            {
            case TAB: {
                QKeyEvent key(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
                QApplication::sendEvent(pEdit, &key);
                EXPECT_NE(dlg.focusWidget(), pEdit) << c.pName;
                break;
            }
            case DIGIT: {
                QKeyEvent key(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
                QApplication::sendEvent(pEdit, &key);
                EXPECT_TRUE(pEdit->text().endsWith("1")) << c.pName;
                break;
            }
            case SECOND_OK:
                dlg.btnOK->click();
                break;
            case QUIT:
                dlg.btnQuit->click();
                EXPECT_EQ(nFinished, 1) << c.pName;
                break;
            }
        };
        std::thread user([&]() {
            for (EAction nAction : c.aActions)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                TClock::time_point tPosted = TClock::now();
                QMetaObject::invokeMethod(&dlg, [&, nAction, tPosted]() {
                    TClock::time_point tRan = TClock::now();
                    Act(nAction);
                    aWaitedMs.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(tRan - tPosted).count());
                    aTookMs.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - tRan).count());
                }, Qt::QueuedConnection);
            }
        });
        dlg.btnOK->click();
        EXPECT_TRUE(WaitFor([&]() { return aWaitedMs.size() == c.aActions.size(); }, 10000)) << c.pName;
        user.join();
        // Past OK's check and any check that typing started.
        EXPECT_TRUE(WaitFor([&]() { return !dlg.Probing() && !dlg.tmrCheck->isActive(); }, 10000)) << c.pName;
        for (size_t i = 0; i < aWaitedMs.size(); i++)
        {
            EXPECT_LT(aWaitedMs[i], 100) << c.pName << " " << i;
            EXPECT_LT(aTookMs[i], 100) << c.pName << " " << i;
        }
        EXPECT_EQ(nFinished, c.nResult < 0 ? 0 : 1) << c.pName;
        EXPECT_EQ(dlg.isVisible(), c.nResult < 0) << c.pName;
        if (c.nResult >= 0)
        {
            EXPECT_EQ(dlg.result(), c.nResult) << c.pName;
        }
        EXPECT_EQ(gAtConfig.Platform, c.nResult == QDialog::Accepted ? 1 : 0) << c.pName;
        EXPECT_EQ(nProbes, c.nProbes) << c.pName;
        EXPECT_FALSE(dlg.Probing()) << c.pName;
        EXPECT_EQ(dlg.cmbComPort->currentText(), c.pPort) << c.pName;
        EXPECT_TRUE(dlg.RichEdit->toPlainText().startsWith(c.pMessage)) << c.pName;
    }
    unlink(aTemplate);
}

} // namespace
