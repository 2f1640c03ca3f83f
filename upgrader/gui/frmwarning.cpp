// Usage window: the command-line help.

#include <QFont>
#include <QPlainTextEdit>
#include <QPushButton>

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
    QStringList aLines;
    for (const char *pLine : gaUsageText)
        aLines << QString::fromLocal8Bit(pLine);
    FitBoxFont(Memo1, aLines);
    Memo1->setPlainText(aLines.join(QLatin1Char('\n')));
}
