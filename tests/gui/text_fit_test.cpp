// The introduction in the main window and the usage text: each line fits
// its box's width as the box lays it out, so none wraps mid-sentence.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <unistd.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include "forms.h"
#include "glimmetapp.h"
#include "qtapp.h"
#include "uimessages.h"

namespace {

// A line's width in the box's font, tabs at the box's stops.
int LineWidth(const QFontMetrics &rMetrics, const QString &rLine, qreal nTabStop)
{
    qreal nWidth = 0;
    const QStringList aParts = rLine.split(QLatin1Char('\t'));
    for (int i = 0; i < aParts.size(); i++)
    {
        if (i > 0)
            nWidth = (int(nWidth / nTabStop) + 1) * nTabStop;
        nWidth += rMetrics.horizontalAdvance(aParts[i]);
    }
    return int(nWidth + 0.999);
}

// Every listed line stands in the box as one line of its own that fits the
// viewport less the document's margins.
std::string LinesThatDoNotFit(QWidget *pBox, QWidget *pViewport, QTextDocument *pDoc, qreal nTabStop,
                              const QStringList &rLines)
{
    std::string sBad;
    QFontMetrics metrics(pBox->font());
    int nRoom = pViewport->width() - 2 * int(pDoc->documentMargin());
    for (const QString &rLine : rLines)
    {
        int nWidth = LineWidth(metrics, rLine, nTabStop);
        if (nWidth > nRoom)
            sBad += rLine.toStdString() + " (" + std::to_string(nWidth) + " > " + std::to_string(nRoom) + ")\n";
    }
    for (QTextBlock b = pDoc->begin(); b.isValid(); b = b.next())
    {
        if (rLines.contains(b.text()) && b.layout() && b.layout()->lineCount() != 1)
            sBad += b.text().toStdString() + " (wraps into " + std::to_string(b.layout()->lineCount()) + " lines)\n";
    }
    return sBad;
}

TEST(TextBoxes, UsageTextLinesFitTheUsageWindow)
{
    TestApp();
    TfrmWarning warning;
    warning.show();
    QApplication::processEvents();
    QPlainTextEdit *pMemo = warning.Memo1;
    QStringList aLines = pMemo->toPlainText().split(QLatin1Char('\n'));
    ASSERT_TRUE(aLines.contains("  TGT=type           Target Type=(QA100,QA120,QA1XX,QA15X,QT300,VN7XX)"));
    EXPECT_EQ(LinesThatDoNotFit(pMemo, pMemo->viewport(), pMemo->document(), pMemo->tabStopDistance(), aLines), "");
    EXPECT_TRUE(pMemo->font().bold());
}

TEST(TextBoxes, IntroductionLinesFitTheMainWindow)
{
    TestApp();
    gAtConfig.Reset();
    gAtConfigTarget.Reset();
    std::string sZuf = testing::TempDir() + "intro_" + std::to_string(getpid()) + ".zuf";
    FILE *f = fopen(sZuf.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fclose(f), 0);
    std::vector<std::string> aArgText = { "glimmet", "COM=1", "ZUF=" + sZuf, "TGT=QA100" };
    std::vector<char *> aArgv;
    for (std::string &s : aArgText)
        aArgv.push_back(s.data());
    SetGlimmetArguments((int)aArgv.size(), aArgv.data());
    {
        TGlimmetApp app(true);
        app.Main.show();
        // The start-up prints the introduction and waits for the start button.
        QElapsedTimer t;
        t.start();
        while (!app.Main.RichEdit->toPlainText().contains("Attached to comport") && t.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        QTextEdit *pView = app.Main.RichEdit;
        QStringList aLines = QString::fromLatin1(UiMessageText(UIMSG_INTRO)).split(QLatin1Char('\n'));
        for (const QString &rLine : aLines)
            ASSERT_TRUE(pView->toPlainText().contains(rLine)) << rLine.toStdString();
        EXPECT_EQ(LinesThatDoNotFit(pView, pView->viewport(), pView->document(), pView->tabStopDistance(), aLines), "");
        app.Main.close();
    }
    SetGlimmetArguments(0, nullptr);
    remove(sZuf.c_str());
    gAtConfig.Reset();
    gAtConfigTarget.Reset();
}

} // namespace
