// Glimmet's start-up with a user at the screen, in process: the test plays
// the user on a timer (clicks, typing), bounded in time.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include "bootldrmodels.h"
#include "glimmetapp.h"
#include "qtapp.h"
#include "zufbuilder.h"

namespace {

using TStep = std::function<bool()>;   // true once done

struct StartupFlow : ::testing::Test
{
    std::string sDir;
    std::string sOldDir;
    int nMaster = -1;
    int nSlave = -1;
    std::vector<std::string> aArgText;
    std::vector<char *> aArgv;
    bool fTimedOut = false;

    void SetUp() override
    {
        TestApp();
        char aTemplate[] = "/tmp/glimmet_flow_XXXXXX";
        ASSERT_NE(mkdtemp(aTemplate), nullptr);
        sDir = aTemplate;
        char aCwd[4096];
        ASSERT_NE(getcwd(aCwd, sizeof aCwd), nullptr);
        sOldDir = aCwd;
        ASSERT_EQ(chdir(sDir.c_str()), 0);
        // COM7 is a pseudo-terminal, so that the dialog's probe finds it.
        nMaster = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(nMaster, 0);
        ASSERT_EQ(grantpt(nMaster), 0);
        ASSERT_EQ(unlockpt(nMaster), 0);
        nSlave = open(ptsname(nMaster), O_RDWR | O_NOCTTY);
        ASSERT_GE(nSlave, 0);
        setenv("GLIMMET_COM7", ptsname(nMaster), 1);
        gAtConfig.Reset();
        gAtConfigTarget.Reset();
    }

    void TearDown() override
    {
        unsetenv("GLIMMET_COM7");
        close(nSlave);
        close(nMaster);
        gAtConfig.Reset();
        gAtConfigTarget.Reset();
        SetGlimmetArguments(0, nullptr);
        (void)!chdir(sOldDir.c_str());
        std::string sCmd = "rm -rf '" + sDir + "'";
        (void)!system(sCmd.c_str());
    }

    void WriteFile(const std::string &sPath)
    {
        FILE *f = fopen(sPath.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fputs("?", f);   // the reader refuses it: a run ends in its dry run
        ASSERT_EQ(fclose(f), 0);
    }

    // Runs the application on the arguments while the steps play the user.
    int Run(const std::vector<std::string> &aArgs, std::vector<TStep> aSteps)
    {
        aArgText = aArgs;
        aArgText.insert(aArgText.begin(), "glimmet");
        aArgv.clear();
        for (std::string &s : aArgText)
            aArgv.push_back(&s[0]);
        SetGlimmetArguments((int)aArgv.size(), aArgv.data());

        TGlimmetApp app(true);
        // Probes without the settling sleeps of a virtual port.
        gAtConfig.Virtual = 0;
        size_t nStep = 0;
        auto tLimit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        QTimer driver;
        driver.setInterval(20);
        QObject::connect(&driver, &QTimer::timeout, [&]() {
            if (nStep < aSteps.size() && aSteps[nStep]())
                nStep++;
            if (std::chrono::steady_clock::now() > tLimit)
            {
                fTimedOut = true;
                driver.stop();
                if (QWidget *pModal = QApplication::activeModalWidget())
                    pModal->close();
                app.Main.close();
                QCoreApplication::exit(-99);
            }
        });
        driver.start();
        pApp = &app;
        int nResult = app.Run();
        sLastMainText = app.Main.RichEdit->toPlainText();
        pApp = nullptr;
        EXPECT_FALSE(fTimedOut) << "stuck at step " << nStep;
        EXPECT_EQ(nStep, aSteps.size());
        return nResult;
    }

    TGlimmetApp *pApp = nullptr;
    QString sLastMainText;   // the main window's lines when the program ended

    TStep Click(std::function<QPushButton *()> fnButton, std::function<bool()> fnWhen)
    {
        return [=]() {
            if (!fnWhen())
                return false;
            fnButton()->click();
            return true;
        };
    }
    std::function<bool()> Shown(std::function<QWidget *()> fnWindow)
    {
        return [=]() { return fnWindow()->isVisible(); };
    }
    TStep CloseMain()
    {
        return [this]() {
            if (!pApp->Main.isVisible())
                return false;
            pApp->Main.close();
            return true;
        };
    }
    QString MainText() const { return pApp ? pApp->Main.RichEdit->toPlainText() : QString(); }
};

// A bad key shows the usage window; then, with no port, the settings
// dialog; Quit there ends the program with nothing run, and under AUTOEXIT
// with the failure status: nothing was upgraded.
TEST_F(StartupFlow, UsageWindowThenSettingsDialogThenQuit)
{
    const struct { std::vector<std::string> aArgs; int nExit; } aCases[] = {
        { { "AUTOBAUD" }, 0 },
        { { "AUTOBAUD", "AUTOEXIT" }, 1000 },
    };
    for (const auto &c : aCases)
    {
        gAtConfig.Reset();
        gAtConfigTarget.Reset();
        QString sDialogMessage, sMainText;
        int nExit = Run(c.aArgs, {
            Click([this]() { return pApp->Warning.btnAccept; }, Shown([this]() { return &pApp->Warning; })),
            Click([this]() { return pApp->ComParm.btnQuit; },
                  [&]() {
                      if (!pApp->ComParm.isVisible())
                          return false;
                      sDialogMessage = pApp->ComParm.RichEdit->toPlainText();
                      sMainText = MainText();
                      return true;
                  }),
        });
        EXPECT_EQ(nExit, c.nExit) << c.aArgs.size();
        EXPECT_EQ(sDialogMessage, "COM port is invalid, should be between 1 and 255");
        EXPECT_FALSE(sMainText.contains("Download time")) << sMainText.toStdString();
    }
}

// What the user types into the dialog is what the run uses, and a file
// name outside ASCII shows as typed.
TEST_F(StartupFlow, SettingsDialogStoresWhatTheUserTyped)
{
    std::string sFolder = sDir + "/T\xC3\xA9l\xC3\xA9" "chargements";
    ASSERT_EQ(mkdir(sFolder.c_str(), 0755), 0);
    std::string sFile = sFolder + "/fw.zuf";
    WriteFile(sFile);
    QString sShown;
    int nExit = Run({ "ACCEPT" }, {
        [&]() {
            if (!pApp->ComParm.isVisible())
                return false;
            pApp->ComParm.cmbComPort->setEditText("7");
            pApp->ComParm.txtTlkFile->setText(QString::fromUtf8(sFile.c_str()));
            pApp->ComParm.btnOK->click();
            return true;
        },
        [&]() {
            sShown = MainText();
            return pApp->Main.isVisible() && sShown.contains("Attached to comport");
        },
        CloseMain(),
    });
    EXPECT_EQ(nExit, 0);
    int nPort = -1;
    gAtConfig.GetComPort(&nPort);
    EXPECT_EQ(nPort, 7);
    EXPECT_EQ(gAtConfigTarget.UpgradeFile, sFile);
    EXPECT_TRUE(sShown.contains(QString::fromUtf8(("Upgrade file is: " + sFile).c_str()))) << sShown.toStdString();
}

// After a run started by the button (here one that fails in its dry run),
// MULTI offers the button again as
// "Start Upgrade"; without MULTI only Quit is left.
TEST_F(StartupFlow, MultiOffersTheStartButtonAgain)
{
    WriteFile(sDir + "/bad.zuf");
    for (bool fMulti : { true, false })
    {
        gAtConfig.Reset();
        gAtConfigTarget.Reset();
        std::vector<std::string> aArgs = { "COM=7", "ZUF=bad.zuf", "TGT=QA100" };
        if (fMulti)
            aArgs.push_back("MULTI");
        bool fVisible = !fMulti;
        QString sCaption, sText;
        int nExit = Run(aArgs, {
            Click([this]() { return pApp->Main.btnOK; },
                  [this]() { return pApp->Main.btnOK->isVisible() && MainText().contains("Attached to comport"); }),
            [&]() {
                sText = MainText();
                if (!sText.contains("Download time"))
                    return false;
                fVisible = pApp->Main.btnOK->isVisible();
                sCaption = pApp->Main.btnOK->text();
                return true;
            },
            CloseMain(),
        });
        EXPECT_EQ(nExit, 0);
        EXPECT_EQ(fVisible, fMulti) << sText.toStdString();
        if (fMulti)
        {
            EXPECT_EQ(sCaption, "Start Upgrade");
        }
    }
}

// Leaving the main window after a run that failed: under AUTOEXIT the
// caller must read the failure, by the Quit button or by closing the window.
TEST_F(StartupFlow, LeavingAfterAFailedRunUnderAutoExitIsAFailure)
{
    WriteFile(sDir + "/bad.zuf");
    const struct { bool fAutoExit; bool fQuitButton; int nExit; } aCases[] = {
        { false, true, 0 }, { true, true, 1000 }, { false, false, 0 }, { true, false, 1000 },
    };
    for (const auto &c : aCases)
    {
        gAtConfig.Reset();
        gAtConfigTarget.Reset();
        std::vector<std::string> aArgs = { "COM=7", "ZUF=bad.zuf", "TGT=QA100" };
        if (c.fAutoExit)
            aArgs.push_back("AUTOEXIT");
        TStep leave = c.fQuitButton
            ? Click([this]() { return pApp->Main.btnCancel; },
                    [this]() { return pApp->Main.btnCancel->isVisible(); })
            : CloseMain();
        int nExit = Run(aArgs, {
            Click([this]() { return pApp->Main.btnOK; },
                  [this]() { return pApp->Main.btnOK->isVisible() && MainText().contains("Attached to comport"); }),
            [&]() { return MainText().contains("Download time"); },
            leave,
        });
        EXPECT_EQ(nExit, c.nExit) << c.fAutoExit << c.fQuitButton;
    }
}

// Closing the window while the run tries to reach a module that never
// answers ends the run with ZUF_USER_CLOSE at once, without the retries, and
// AUTOEXIT reports the failure.
TEST_F(StartupFlow, ClosingTheWindowMidRunEndsTheRun)
{
    ZufBuilder zuf = ZufBuilder::Small(PLATFORMID_QA100, ZufBuilder::Pattern(100));
    ASSERT_TRUE(zuf.WriteFile(sDir + "/fw.zuf"));
    int nExit = Run({ "COM=7", "ZUF=fw.zuf", "TGT=QA100", "AUTOMODE", "AUTOEXIT" }, {
        [&]() {
            if (!MainText().contains("Attempting to convert module"))
                return false;
            pApp->Main.close();
            return true;
        },
    });
    const QString &sText = sLastMainText;
    EXPECT_EQ(nExit, 1000);
    EXPECT_TRUE(sText.contains("ERROR: Failed to upgrade with resultcode ZUF_USER_CLOSE")) << sText.toStdString();
    EXPECT_FALSE(sText.contains("retrying")) << sText.toStdString();
}

} // namespace
