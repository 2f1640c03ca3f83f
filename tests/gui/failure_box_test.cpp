// The failure box where a user can answer it: the window shows the text,
// and standard error gets it as Glimmet's lines, each with its prefix.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

#include "../testfiles.h"
#include "glimmetapp.h"
#include "qtapp.h"

namespace {

// Standard error into a file while it lives; Qt's own messages are held
// back, so that the file has only what the program writes.
struct SStderrCapture
{
    std::string sPath = testing::TempDir() + "failure_box_stderr_" + std::to_string(getpid());
    int nSaved = -1;
    QtMessageHandler pOldHandler = nullptr;

    SStderrCapture()
    {
        fflush(stderr);
        nSaved = dup(2);
        int nFile = open(sPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(nFile, 0);
        EXPECT_GE(dup2(nFile, 2), 0);
        close(nFile);
        pOldHandler = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    }
    std::string Text()
    {
        fflush(stderr);
        return ReadWholeFile(sPath);
    }
    ~SStderrCapture()
    {
        qInstallMessageHandler(pOldHandler);
        fflush(stderr);
        dup2(nSaved, 2);
        close(nSaved);
        unlink(sPath.c_str());
    }
};

TEST(FailureBox, WithAUserPutsEachLineOnStandardErrorWithThePrefix)
{
    TestApp();
    // The user answers the box as soon as it is up.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, []() {
        if (QWidget *pBox = QApplication::activeModalWidget())
            pBox->close();
    });
    answer.start(20);
    SStderrCapture capture;
    TQtPlatformOps ops(true);
    ops.AssertBox("impossible state\nin two lines");
    EXPECT_EQ(capture.Text(), "glimmet: ASSERT/FAIL: impossible state\nglimmet: in two lines\n");
}

} // namespace
