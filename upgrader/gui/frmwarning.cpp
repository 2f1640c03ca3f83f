// Usage window: the command-line help.

#include <algorithm>

#include <QFont>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>

#include "forms.h"

namespace {

const char *const gaUsageText[] = {
    "This application is used to upgrade the firmware of a Corvane Module.",
    "",
    "Command line options are:-",
    "",
    "  ACCEPT             Bypass the Startup screen",
    "  AUTOMODE           Fully automatic mode",
    "  AUTOEXIT           On completion, close application if success",
    "  COM=n               [1..255] specifies a comport number",
    "  ZUF=Filename    Filename of module upgrade file (with .zuf extension)",
    "  TGT=type           Target Type=(QA100,QA120,QA1XX,QA15X,QT300,VN7XX)",
    "  VIRTUAL            The serial port is a virtual serial port",
    "  DTR                   Don't disable DTR when putting target into upgrade mode",
    "", "", "", "", "", "", "", "",
    "  BAUD=n             [300..921600]  On some hardware limited to 115200",
    "  PAR=n               [0=None,1=Odd,2=Even]",
    "  STOP=n             [1..2] Stop Bits",
    "",
    "  AUTOMODE       No User Confirmation required to upgrade",
    "  AUTOBAUD        Try other comms parameters",
    "",
    "  TEST=nn            Test number to run after successful upgrade",
    "  TDATA=\"something\"  This is passed to the test routine",
    "",
    "  MULTI\t             Allow multiple upgrades",
};

// An option line: two spaces, the option, then its description after a
// run of spaces or a tab.
const QRegularExpression &OptionLine()
{
    static const QRegularExpression kOption(QStringLiteral("^  (\\S+)\\s+(\\S.*)$"));
    return kOption;
}

// The usage text with the descriptions in one column, two spaces past the
// longest option, so that a fixed-pitch font lines them up. The text's own
// spacing was set by eye for another font.
QStringList LaidOutUsageText()
{
    qsizetype nLongest = 0;
    for (const char *pLine : gaUsageText)
    {
        QRegularExpressionMatch m = OptionLine().match(QString::fromLocal8Bit(pLine));
        if (m.hasMatch())
            nLongest = std::max(nLongest, m.capturedLength(1));
    }
    QStringList aLines;
    for (const char *pLine : gaUsageText)
    {
        QString sLine = QString::fromLocal8Bit(pLine);
        QRegularExpressionMatch m = OptionLine().match(sLine);
        if (m.hasMatch())
            sLine = QStringLiteral("  ") + m.captured(1).leftJustified(nLongest + 2) + m.captured(2);
        aLines << sLine;
    }
    return aLines;
}

} // namespace

TfrmWarning::TfrmWarning()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), Pictures(this),
      btnAccept(new QPushButton(QStringLiteral("OK"), this)), Memo1(new QPlainTextEdit(this))
{
    setWindowTitle(QString::fromLocal8Bit(kAppCaption) + QString::fromLocal8Bit(kAppVersion) + QStringLiteral(" : Usage"));
    setFixedSize(522, 340);
    setModal(true);

    QFont bold = font();
    bold.setBold(true);
    btnAccept->setGeometry(302, 13, 100, 23);
    btnAccept->setFont(bold);
    btnAccept->raise();
    connect(btnAccept, &QPushButton::clicked, this, [this]() { done(QDialog::Accepted); });

    Memo1->setGeometry(0, 88, 522, 252);
    Memo1->setReadOnly(true);
    Memo1->setFont(bold);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette pal = Memo1->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::ToolTipBase));
    Memo1->setPalette(pal);
    // The prose keeps the box's font; the option lines, in columns, take a
    // fixed-pitch one, each sized so that no line wraps.
    const QStringList aLines = LaidOutUsageText();
    QStringList aProse, aOptions;
    for (const QString &rLine : aLines)
        (OptionLine().match(rLine).hasMatch() ? aOptions : aProse) << rLine;
    FitBoxFont(Memo1, aProse);
    QTextCharFormat columns;
    columns.setFont(FittingFont(Memo1, FixedPitchFont(Memo1->font()), aOptions));
    Memo1->setPlainText(aLines.join(QLatin1Char('\n')));
    for (QTextBlock b = Memo1->document()->begin(); b.isValid(); b = b.next())
    {
        if (!OptionLine().match(b.text()).hasMatch())
            continue;
        QTextCursor c(b);
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        c.setCharFormat(columns);
    }
}
