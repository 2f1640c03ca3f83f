// The introduction in the main window and the usage text: each line fits
// its box's width as the box lays it out, so none wraps mid-sentence.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include <unistd.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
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

// The font a block is drawn in: its text's own format over the document's
// font.
QFont BlockFont(const QTextBlock &rBlock)
{
    QTextCharFormat format = rBlock.begin().atEnd() ? rBlock.charFormat() : rBlock.begin().fragment().charFormat();
    return format.font().resolve(rBlock.document()->defaultFont());
}

// Every listed line stands in the box as one line of its own that fits the
// viewport less the document's margins, in the font it is drawn in.
std::string LinesThatDoNotFit(QWidget *pBox, QWidget *pViewport, QTextDocument *pDoc, qreal nTabStop,
                              const QStringList &rLines)
{
    std::string sBad;
    int nRoom = pViewport->width() - 2 * int(pDoc->documentMargin());
    for (const QString &rLine : rLines)
    {
        QFont font = pBox->font();
        for (QTextBlock b = pDoc->begin(); b.isValid(); b = b.next())
        {
            if (b.text() == rLine)
                font = BlockFont(b);
        }
        int nWidth = LineWidth(QFontMetrics(font), rLine, nTabStop);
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

// Where, in the font it is drawn in, the second column begins in each line
// that rColumns matches (its first group ends where that column begins).
// Text set in columns lines up when all lines give one x.
std::map<int, QStringList> ColumnStarts(QTextDocument *pDoc, qreal nTabStop, const QRegularExpression &rColumns)
{
    std::map<int, QStringList> aStarts;
    for (QTextBlock b = pDoc->begin(); b.isValid(); b = b.next())
    {
        QRegularExpressionMatch m = rColumns.match(b.text());
        if (m.hasMatch())
            aStarts[LineWidth(QFontMetrics(BlockFont(b)), b.text().left(m.capturedEnd(1)), nTabStop)] << b.text();
    }
    return aStarts;
}

std::string Describe(const std::map<int, QStringList> &raStarts)
{
    std::string sText;
    for (const auto &[nX, aLines] : raStarts)
        sText += "at x " + std::to_string(nX) + ": " + aLines.join(QStringLiteral(" | ")).toStdString() + "\n";
    return sText;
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

// The descriptions of the options form one column: each begins at the same
// x, in a fixed-pitch font; the text around them keeps the box's font.
TEST(TextBoxes, UsageTextOptionsLineUp)
{
    TestApp();
    TfrmWarning warning;
    warning.show();
    QApplication::processEvents();
    QPlainTextEdit *pMemo = warning.Memo1;
    EXPECT_EQ(warning.size(), QSize(522, 340));
    EXPECT_EQ(pMemo->geometry(), QRect(0, 88, 522, 252));
    const QStringList aLines = pMemo->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(aLines.size(), 31);
    for (const char *pLine : { "This application is used to upgrade the firmware of a Corvane Module.",
                               "Command line options are:-",
                               "  ACCEPT             Bypass the Startup screen",
                               "  ZUF=Filename       Filename of module upgrade file (with .zuf extension)",
                               "  DTR                Don't disable DTR when putting target into upgrade mode",
                               "  BAUD=n             [300..921600]  On some hardware limited to 115200",
                               "  TDATA=\"something\"  This is passed to the test routine",
                               "  MULTI              Allow multiple upgrades" })
        EXPECT_TRUE(aLines.contains(QString::fromLatin1(pLine))) << pLine;

    static const QRegularExpression kOption(QStringLiteral("^(  \\S+\\s+)\\S"));
    std::map<int, QStringList> aStarts = ColumnStarts(pMemo->document(), pMemo->tabStopDistance(), kOption);
    EXPECT_EQ(aStarts.size(), 1u) << Describe(aStarts);
    for (QTextBlock b = pMemo->document()->begin(); b.isValid(); b = b.next())
    {
        EXPECT_TRUE(BlockFont(b).bold()) << b.text().toStdString();
        if (b.text().startsWith(QStringLiteral("This application")))
        {
            EXPECT_EQ(BlockFont(b), pMemo->font());
        }
    }
}

// Each trace line stays one line, however long, and the scroll bar reaches
// its end. The values of the settings lines line up.
TEST(TextBoxes, TraceWindowKeepsEachLineWhole)
{
    TestApp();
    TfrmTrace trace;
    trace.WindowOn = 1;
    trace.show();
    const std::string sLong = "###UI### FAIL: " + std::string(40, 'x') + " COM7 (/dev/ttyUSB0) cannot be opened " +
                              std::string(80, 'y') + " END";
    for (const char *pLine : { "Serial Port  = COM7", "Baudrate     = 115200", "Parity       = 0 (0=None, 1=Odd, 2=Even)",
                               "Upgrade File = /tmp/fw.zuf" })
        trace.AddLine(pLine);
    trace.AddLine(sLong.c_str());
    QApplication::processEvents();
    QPlainTextEdit *pMemo = trace.TraceMemo;
    QTextDocument *pDoc = pMemo->document();
    ASSERT_EQ(pDoc->blockCount(), 5);
    for (QTextBlock b = pDoc->begin(); b.isValid(); b = b.next())
    {
        ASSERT_TRUE(b.layout());
        EXPECT_EQ(b.layout()->lineCount(), 1) << b.text().toStdString();
    }

    static const QRegularExpression kSetting(QStringLiteral("^([A-Za-z ]+)= "));
    std::map<int, QStringList> aStarts = ColumnStarts(pDoc, pMemo->tabStopDistance(), kSetting);
    EXPECT_EQ(aStarts.size(), 1u) << Describe(aStarts);

    // Scrolled right to the end, the long line's end is in view.
    QScrollBar *pBar = pMemo->horizontalScrollBar();
    EXPECT_TRUE(pBar->isVisible());
    int nLong = QFontMetrics(BlockFont(pDoc->lastBlock())).horizontalAdvance(QString::fromStdString(sLong));
    int nViewport = pMemo->viewport()->width();
    int nEnd = int(pDoc->documentMargin()) + nLong - pBar->maximum();
    EXPECT_GT(nLong, nViewport);
    EXPECT_LE(nEnd, nViewport) << "a line of " << nLong << " scrolls by " << pBar->maximum();
}

// A box's font, as FitBoxFont leaves it for a line of a given width: its own
// where the line fits, its family's condensed face where that is enough,
// else that face smaller.
TEST(TextBoxes, FitBoxFontChangesTheFontOnlyAsFarAsTheLineNeeds)
{
    TestApp();
    const QFont own(QStringLiteral("DejaVu Sans"), 9);
    QFont condensed = own;
    condensed.setFamily(QFontInfo(own).family() + QStringLiteral(" Condensed"));
    ASSERT_TRUE(QFontDatabase::families().contains(condensed.family()))
        << condensed.family().toStdString() << " is not installed (tools/setup.sh installs it)";
    const QString sLine = QStringLiteral("Attached to comport 7 (/dev/ttyUSB0) at 115200 baud");
    const qreal nOwn = QFontMetricsF(own).horizontalAdvance(sLine);
    const qreal nCondensed = QFontMetricsF(condensed).horizontalAdvance(sLine);
    ASSERT_LT(nCondensed + 4, nOwn);

    const struct
    {
        const char *pCase;
        qreal nRoom;
        QString sFamily;
        bool fSmaller;
    } aCases[] = {
        { "fits its own font", nOwn + 2, own.family(), false },
        { "fits the condensed face", (nOwn + nCondensed) / 2, condensed.family(), false },
        { "fits neither at its size", nCondensed * 0.8, condensed.family(), true },
    };
    for (const auto &rCase : aCases)
    {
        SCOPED_TRACE(rCase.pCase);
        QPlainTextEdit box;
        box.setFont(own);
        box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box.ensurePolished();
        int nChrome = 2 * box.frameWidth() + 2 * int(box.document()->documentMargin()) + 1;
        box.resize(int(std::ceil(rCase.nRoom)) + nChrome, 100);
        FitBoxFont(&box, { sLine });
        EXPECT_EQ(QFontInfo(box.font()).family(), rCase.sFamily);
        if (rCase.fSmaller)
            EXPECT_LT(box.font().pointSizeF(), own.pointSizeF());
        else
            EXPECT_EQ(box.font().pointSizeF(), own.pointSizeF());
        EXPECT_LE(QFontMetricsF(box.font()).horizontalAdvance(sLine), std::ceil(rCase.nRoom));
    }
}

// Where the preferred fixed-pitch family is missing, or is proportional,
// another fixed-pitch font of the same size and weight stands in.
TEST(TextBoxes, FixedPitchFontStandsInForAMissingFamily)
{
    TestApp();
    QFont like(QStringLiteral("DejaVu Sans"), 8);
    like.setBold(true);
    const struct
    {
        const char *pCase;
        QFont preferred;
    } aCases[] = {
        { "the desktop's fixed font", QFontDatabase::systemFont(QFontDatabase::FixedFont) },
        { "a family that is not installed", QFont(QStringLiteral("No Such Mono Family")) },
        { "a proportional family", QFont(QStringLiteral("DejaVu Sans")) },
    };
    for (const auto &rCase : aCases)
    {
        SCOPED_TRACE(rCase.pCase);
        QFont font = FixedPitchFont(like, rCase.preferred);
        EXPECT_TRUE(QFontInfo(font).fixedPitch()) << QFontInfo(font).family().toStdString();
        EXPECT_EQ(font.pointSizeF(), 8.0);
        EXPECT_TRUE(font.bold());
    }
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
