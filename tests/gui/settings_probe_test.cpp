// The settings dialog's port probe runs away from the GUI thread: typing
// goes on while a probe takes its time, an answer for boxes that changed
// meanwhile is dropped, and no probe outlives the dialog.
//
// The probes here hold their thread until the test has done what the user
// does meanwhile, rather than for a set time: a GUI thread that waits on a
// probe then never gets to what the user does, whatever the machine's load,
// and the probe gives up after a while so that the test fails instead of
// hanging.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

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

// How long a held probe waits for the test before it gives up. What the
// test does while a probe holds takes well under a second even on a loaded
// machine under the sanitizers; a GUI thread that waits on the probe makes
// it give up.
constexpr int kGiveUpMs = 10000;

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

// On a probe's thread: waits until fnDone holds; false when it gave up.
template <typename F>
bool HoldUntil(F fnDone)
{
    TClock::time_point tEnd = TClock::now() + std::chrono::milliseconds(kGiveUpMs);
    while (!fnDone())
    {
        if (TClock::now() >= tEnd)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A probe that holds its thread until the test releases it, as a slow port
// does; one that stops when asked ends sooner once its stop flag is set, as
// the host's does. Once one hold has given up, later ones give up at once,
// so that a frozen GUI thread costs the test one give-up.
class THeldProbe
{
public:
    THeldProbe(int nCode, bool fStopsWhenAsked) : mnCode(nCode), mfStopsWhenAsked(fStopsWhenAsked) {}

    TfrmComParm::TPortProbe Probe()
    {
        return [this](int nPort, const std::atomic<bool> &rfStop, std::string &) { return Hold(nPort, rfStop); };
    }
    void Release() { mfReleased = true; }
    std::vector<int> Ports()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return maPorts;
    }

    std::atomic<int> nProbing{ 0 };
    std::atomic<bool> fGaveUp{ false };

private:
    int Hold(int nPort, const std::atomic<bool> &rfStop)
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            maPorts.push_back(nPort);
        }
        nProbing++;
        if (!fGaveUp && !HoldUntil([&]() { return mfReleased || (mfStopsWhenAsked && rfStop); }))
            fGaveUp = true;
        nProbing--;
        return mnCode;
    }

    const int mnCode;
    const bool mfStopsWhenAsked;
    std::atomic<bool> mfReleased{ false };
    std::mutex mMutex;
    std::vector<int> maPorts;
};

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

// Port 7 is typed and its probe holds until the typing check asks it to
// stop; a key typed meanwhile (posted by the probe itself) shows while it
// holds. The probe of "7" answers "no such port", which is stale by then:
// only the answer for "71" shows.
TEST_F(SettingsProbe, TypingGoesOnWhileAProbeRunsAndOnlyTheFreshAnswerShows)
{
    TfrmComParm dlg;
    QLineEdit *pEdit = dlg.cmbComPort->lineEdit();
    std::atomic<bool> fKeyShown{ false };
    QObject::connect(pEdit, &QLineEdit::textChanged, [&](const QString &s) { fKeyShown = fKeyShown || s == "71"; });
    std::atomic<int> nProbes{ 0 };
    std::atomic<bool> fShownWhileProbing{ false }, fGaveUp{ false };
    dlg.Probe = [&](int nPort, const std::atomic<bool> &rfStop, std::string &) {
        if (nProbes++ == 0)
        {
            PostKey(pEdit, '1');
            fGaveUp = !HoldUntil([&]() { return rfStop.load(); });
            fShownWhileProbing = fKeyShown.load();
        }
        return nPort == 7 ? 1 : 0;
    };
    std::vector<std::string> aAnswers;
    RecordAnswers(dlg, aAnswers);
    dlg.show();
    pEdit->setFocus();
    PostKey(pEdit, '7');

    const std::string sFresh = "Upgrade File of type specified does not exist";
    EXPECT_TRUE(WaitFor([&]() { return !aAnswers.empty() && aAnswers.back() == sFresh; }, 3 * kGiveUpMs));
    EXPECT_FALSE(fGaveUp) << "the key waited for the probe";
    EXPECT_TRUE(fShownWhileProbing);
    EXPECT_EQ(nProbes, 2);
    EXPECT_EQ(aAnswers, std::vector<std::string>{ sFresh });
    EXPECT_EQ(dlg.cmbComPort->currentText(), "71");
    EXPECT_FALSE(dlg.Probing());
}

// The box changes just before the probe answers, too soon for the paused
// typing to have asked the probe to stop: the answer, for boxes that have
// changed since, is still dropped, and the check of the new boxes follows.
// The GUI thread is held from the key's change until the probe has
// answered, so that no typing check can ask it to stop first.
TEST_F(SettingsProbe, AnAnswerForBoxesChangedJustBeforeItIsDropped)
{
    TfrmComParm dlg;
    QLineEdit *pEdit = dlg.cmbComPort->lineEdit();
    std::atomic<int> nProbes{ 0 };
    std::atomic<bool> fKeyShown{ false }, fKeyShownInTime{ false }, fAnswered{ false }, fAskedToStop{ false };
    QObject::connect(pEdit, &QLineEdit::textChanged, [&](const QString &s) {
        if (s != "71")
            return;
        fKeyShown = true;
        HoldUntil([&]() { return fAnswered.load(); });
    });
    dlg.Probe = [&](int nPort, const std::atomic<bool> &rfStop, std::string &) {
        if (nProbes++ == 0)
        {
            PostKey(pEdit, '1');
            fKeyShownInTime = HoldUntil([&]() { return fKeyShown.load(); });
            fAskedToStop = rfStop.load();
            fAnswered = true;
        }
        return nPort == 7 ? 1 : 0;
    };
    std::vector<std::string> aAnswers;
    RecordAnswers(dlg, aAnswers);
    dlg.show();
    pEdit->setFocus();
    PostKey(pEdit, '7');

    EXPECT_TRUE(WaitFor([&]() { return nProbes == 2 && !dlg.Probing(); }, 3 * kGiveUpMs));
    EXPECT_TRUE(fKeyShownInTime) << "the key waited for the probe";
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
// mid-probe does not hold the program for that second. The stop comes
// 50 ms into the settling; the probe ends a step after it, where a probe
// that missed it would go on for most of the second.
TEST_F(SettingsProbe, HostProbeStopsSettlingWhenAsked)
{
    struct TOpens : TPlatformOps
    {
        std::atomic<bool> fOpened{ false };
        int ProbePort(int) override
        {
            fOpened = true;
            return 0;
        }
    } ops;
    TPlatformScope scope(&ops);
    gAtConfig.Virtual = 1;
    std::atomic<bool> fStop{ false };
    TClock::time_point tStop{};
    std::thread stopper([&]() {
        HoldUntil([&]() { return ops.fOpened.load(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        tStop = TClock::now();
        fStop = true;
    });
    std::string sReason;
    EXPECT_EQ(TfrmComParm::HostProbe(3, fStop, sReason), 0);
    TClock::time_point tEnd = TClock::now();
    stopper.join();
    EXPECT_GE(tEnd, tStop) << "the probe did not settle";
    EXPECT_LT(tEnd - tStop, std::chrono::milliseconds(500));
    fStop = false;
    gAtConfig.Virtual = 0;
    EXPECT_EQ(TfrmComParm::HostProbe(3, fStop, sReason), 0);
}

// OK's check while the user goes on. Each probe holds until the user is
// done (one that stops when asked ends sooner, as the host's does), and
// what the user does after the first step runs while a probe holds. The
// outcome is the check's, for the boxes as they are: valid settings close
// the dialog, invalid ones show their message, and a box changed after OK
// withdraws it.
TEST_F(SettingsProbe, OkChecksOffTheGuiThreadWhileTheUserGoesOn)
{
    enum EAction { OK, TAB, DIGIT, QUIT, TYPING_CHECK };   // TYPING_CHECK: wait until the typing check probes
    const struct
    {
        const char *pName;
        int nProbeCode;
        bool fStopsWhenAsked;            // else it holds until released regardless
        std::vector<EAction> aActions;   // with the events that are due run between them
        int nResult;                     // -1: the dialog stays open
        std::vector<int> aProbedPorts;
        const char *pPort;
        const char *pMessage;            // of the box, once all is done
    } aCases[] = {
        { "tab", 0, true, { OK, TAB }, QDialog::Accepted, { 1 }, "1", "" },
        { "tab, invalid", 1, true, { OK, TAB }, -1, { 1 }, "1", "COM port does not exist" },
        { "key", 0, true, { OK, DIGIT }, -1, { 1, 11 }, "11", "" },
        { "second OK", 0, true, { OK, OK }, QDialog::Accepted, { 1 }, "1", "" },
        { "key, then OK", 0, true, { OK, DIGIT, OK }, QDialog::Accepted, { 1, 11 }, "11", "" },
        // The first probe is still holding when the box changes again: the
        // second OK stood for "11" only.
        { "key, OK, key", 0, false, { OK, DIGIT, OK, DIGIT }, -1, { 1, 111 }, "111", "" },
        { "quit", 0, true, { OK, QUIT }, QDialog::Rejected, { 1 }, "1", "" },
        // OK while the check that typing started probes the same boxes: it
        // is not OK's, so OK's check follows it, whether or not the typing
        // check stops when asked.
        { "OK during the typing check", 0, true, { TYPING_CHECK, OK }, QDialog::Accepted, { 1, 1 }, "1", "" },
        { "OK during a typing check that holds", 0, false, { TYPING_CHECK, OK }, QDialog::Accepted, { 1, 1 }, "1",
          "" },
        // The boxes change while the typing check runs: OK stands for them
        // as they now are.
        { "key during the typing check, then OK", 0, false, { TYPING_CHECK, DIGIT, OK }, QDialog::Accepted,
          { 1, 11 }, "11", "" },
    };
    char aTemplate[] = "/tmp/glimmet_ok_XXXXXX.zuf";
    int fd = mkstemps(aTemplate, 4);
    ASSERT_GE(fd, 0);
    close(fd);
    for (const auto &c : aCases)
    {
        TfrmComParm dlg;
        THeldProbe probe(c.nProbeCode, c.fStopsWhenAsked);
        dlg.Probe = probe.Probe();
        int nFinished = 0;
        QObject::connect(&dlg, &QDialog::finished, [&]() {
            nFinished++;
            EXPECT_EQ(probe.nProbing, 0) << c.pName << ": a probe runs on after the dialog has ended";
        });
        dlg.show();
        QLineEdit *pEdit = dlg.cmbComPort->lineEdit();
        pEdit->setFocus();
        dlg.cmbPlatform->setEditText("QA120");
        dlg.txtTlkFile->setText(aTemplate);
        dlg.cmbComPort->setEditText("1");
        gAtConfig.Platform = 0;

        for (size_t i = 0; i < c.aActions.size(); i++)
        {
            if (i > 0)
            {
                // A GUI thread held by the probe gets here only once the
                // probe has given up.
                EXPECT_FALSE(probe.fGaveUp) << c.pName << " " << i << ": the user waited for the probe";
                EXPECT_TRUE(dlg.Probing()) << c.pName << " " << i;
            }
            switch (c.aActions[i])
            {
            case OK:
                dlg.btnOK->click();
                break;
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
            case QUIT:
                dlg.btnQuit->click();
                EXPECT_EQ(nFinished, 1) << c.pName;
                break;
            case TYPING_CHECK:
                EXPECT_TRUE(WaitFor([&]() { return probe.nProbing > 0 || probe.fGaveUp; }, 3 * kGiveUpMs))
                    << c.pName;
                break;
            }
            QApplication::processEvents();
        }
        // A check that the last key started runs while the probe holds too.
        EXPECT_TRUE(WaitFor([&]() { return !dlg.tmrCheck->isActive(); }, 3 * kGiveUpMs)) << c.pName;
        probe.Release();
        EXPECT_TRUE(WaitFor([&]() { return !dlg.Probing() && !dlg.tmrCheck->isActive(); }, 3 * kGiveUpMs))
            << c.pName;
        // The rest of the table would only wait out a give-up each.
        ASSERT_FALSE(probe.fGaveUp) << c.pName << ": the GUI thread waited for the probe";
        EXPECT_EQ(nFinished, c.nResult < 0 ? 0 : 1) << c.pName;
        EXPECT_EQ(dlg.isVisible(), c.nResult < 0) << c.pName;
        if (c.nResult >= 0)
        {
            EXPECT_EQ(dlg.result(), c.nResult) << c.pName;
        }
        EXPECT_EQ(gAtConfig.Platform, c.nResult == QDialog::Accepted ? 1 : 0) << c.pName;
        EXPECT_EQ(probe.Ports(), c.aProbedPorts) << c.pName;
        EXPECT_EQ(dlg.cmbComPort->currentText(), c.pPort) << c.pName;
        EXPECT_TRUE(dlg.RichEdit->toPlainText().startsWith(c.pMessage)) << c.pName;
    }
    unlink(aTemplate);
}

} // namespace
