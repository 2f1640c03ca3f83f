/*
 * Routes the base UI's output onto Qt widgets that the main form binds after construction: message
 * lines go into the text view, and the button and two progress bars are driven from here. Each
 * method checks its widget pointer first, so calls made before the widgets are bound do nothing.
 * AppendLine colours each line by the current message class and copies failure lines to standard
 * error. There StandardErrorText adds the port name to a failed run's closing line unless an
 * earlier failure line has named it already, and mfPortNamed carries that fact from line to line
 * within a run.
 */
#include "atupgradeuitarget.h"

#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>

#include "atconfig.h"
#include "serialporttarget.h"
#include "uimessages.h"
#include "unattended.h"

namespace {

// The bar is hidden while its range and value change, then shown again at nMin. For example,
// BarStart(bar, 0, -5) gives the range 0..0 at value 0.
void BarStart(QProgressBar *pBar, int nMin, int nMax)
{
    if (!pBar)
        return;
    pBar->hide();
    // Qt wants max >= min; an empty range stays empty.
    pBar->setRange(nMin, nMax < nMin ? nMin : nMax);
    pBar->setValue(nMin);
    pBar->show();
}

} // namespace

AtUpgradeUITarget::AtUpgradeUITarget()
    : Button(nullptr), RichEdit(nullptr), ProgressBar1(nullptr), ProgressBar2(nullptr)
{
}

void AtUpgradeUITarget::Init()
{
    if (RichEdit && Button)
        AtUpgradeUIBase::Init();
}

void AtUpgradeUITarget::ShowButton(int nMsgId, bool fEnabled)
{
    if (!Button)
        return;
    Button->setText(QString::fromLocal8Bit(GetText(nMsgId)));
    Button->setEnabled(fEnabled);
    Button->show();
}

void AtUpgradeUITarget::SetButtonVisible(bool fVisible)
{
    if (Button)
        Button->setVisible(fVisible);
}

void AtUpgradeUITarget::Print(int nMsgId)
{
    if (RichEdit)
        AtUpgradeUIBase::Print(nMsgId);
}

void AtUpgradeUITarget::PrintInt(int nMsgId, int nValue)
{
    if (RichEdit)
        AtUpgradeUIBase::PrintInt(nMsgId, nValue);
}

void AtUpgradeUITarget::PrintArgs(int nMsgId, int n1, int n2, int n3, int n4, int n5)
{
    if (RichEdit)
        AtUpgradeUIBase::PrintArgs(nMsgId, n1, n2, n3, n4, n5);
}

void AtUpgradeUITarget::PrintStr(int nMsgId, const char *pText)
{
    if (RichEdit)
        AtUpgradeUIBase::PrintStr(nMsgId, pText);
}

void AtUpgradeUITarget::Clear()
{
    if (RichEdit)
        RichEdit->clear();
}

void AtUpgradeUITarget::AppendLine(const char *pText)
{
    if (!RichEdit)
        return;
    // A failure line goes to standard error too: a script, a factory line
    // or a window that closes at the end of the run leaves no one to read it
    // here.
    if (UiMessageIsFailure(CurrentMessage()))
        TellStandardError(StandardErrorText(pText ? pText : ""));
    // The class colour is packed as 0xRRGGBB, so 0x3366CC gives red 0x33, green 0x66 and blue
    // 0xCC.
    UI32 nRgb = ColourOfClass(CurrentClass());
    QTextCharFormat fmt;
    fmt.setForeground(QColor((nRgb >> 16) & 0xFF, (nRgb >> 8) & 0xFF, nRgb & 0xFF));
    QTextCursor cursor(RichEdit->document());
    cursor.movePosition(QTextCursor::End);
    // A new block starts only after existing text, so the first line does not follow an empty one.
    if (!RichEdit->document()->isEmpty())
        cursor.insertBlock();
    // Message texts carry their own line ends; each becomes a line of the
    // view. File names in them are in the locale's encoding.
    cursor.insertText(QString::fromLocal8Bit(pText ? pText : ""), fmt);
    cursor.movePosition(QTextCursor::End);
    RichEdit->setTextCursor(cursor);
    RichEdit->ensureCursorVisible();
}

std::string AtUpgradeUITarget::StandardErrorText(const std::string &rText)
{
    // Without a port in 1..255, the text goes out unchanged and mfPortNamed keeps its value.
    int nPort = -1;
    gAtConfig.GetComPort(&nPort);
    if (nPort < 1 || nPort > 255)
        return rText;
    std::string sPort = ComPortName(nPort);
    if (CurrentMessage() != UIMSG_UPGRADE_FAILED)
    {
        // Once any earlier failure line contains the port name, the flag stays set until the
        // closing line.
        mfPortNamed = mfPortNamed || rText.find(sPort) != std::string::npos;
        return rText;
    }
    bool fNamed = mfPortNamed;
    mfPortNamed = false;   // the next run is told of anew
    // For example, if port 3 was never named during the run, the closing line gets " on " and
    // ComPortName(3) appended.
    return fNamed ? rText : rText + " on " + sPort;
}

void AtUpgradeUITarget::Progress1Start(int nMin, int nMax) { BarStart(ProgressBar1, nMin, nMax); }
void AtUpgradeUITarget::Progress1Set(int nPos) { if (ProgressBar1) ProgressBar1->setValue(nPos); }
void AtUpgradeUITarget::Progress1Hide() { if (ProgressBar1) ProgressBar1->hide(); }
void AtUpgradeUITarget::Progress2Start(int nMin, int nMax) { BarStart(ProgressBar2, nMin, nMax); }
void AtUpgradeUITarget::Progress2Set(int nPos) { if (ProgressBar2) ProgressBar2->setValue(nPos); }
void AtUpgradeUITarget::Progress2Hide() { if (ProgressBar2) ProgressBar2->hide(); }

// The bar stays hidden until the next Progress1Start.
void AtUpgradeUITarget::SetProgressBar1(QProgressBar *pBar)
{
    ProgressBar1 = pBar;
    Progress1Hide();
}

void AtUpgradeUITarget::SetProgressBar2(QProgressBar *pBar)
{
    ProgressBar2 = pBar;
    Progress2Hide();
}
