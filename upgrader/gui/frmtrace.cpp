// Trace window and log file.

#include <cerrno>
#include <cstring>

#include <QDateTime>
#include <QLocale>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "forms.h"
#include "unattended.h"

TfrmTrace::TfrmTrace() : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
                         TraceMemo(new QPlainTextEdit(this)), LogFile(nullptr), WindowOn(0)
{
    setWindowTitle(QStringLiteral("Vemark Tollmark: Trace Window"));
    setFixedSize(522, 284);
    TraceMemo->setReadOnly(true);
    TraceMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // One trace line a line, scrolled sideways when long; some lines set
    // their values in a column with spaces.
    TraceMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    TraceMemo->setFont(FixedPitchFont(TraceMemo->font()));
    TraceMemo->setGeometry(0, 0, 522, 284);
    // The window has no close button: it must not keep the program alive
    // once the main window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
}

TfrmTrace::~TfrmTrace()
{
    if (LogFile)
        fclose(LogFile);
    LogFile = nullptr;
}

int TfrmTrace::OpenLog(const char *pFileName)
{
    QDateTime now = QDateTime::currentDateTime();
    QByteArray sDate = QLocale::system().toString(now.date(), QLocale::ShortFormat).toLocal8Bit();
    QByteArray sTime = now.time().toString(QStringLiteral("HH:mm:ss")).toLocal8Bit();
    if (LogFile)
        return 0;   // opened once per process
    LogFile = fopen(pFileName, "a");
    if (!LogFile)
        return 0;
    msLogName = pFileName;
    static const char kStars[] = "***************************************************************************";
    fprintf(LogFile, "\n\r%s", kStars);
    fprintf(LogFile, "\n\rSTART UPGRADE APPLICATION");
    fprintf(LogFile, "\n\rUpgrade App Version %s", kAppVersion);
    fprintf(LogFile, "\n\r%s %s", sDate.constData(), sTime.constData());
    fprintf(LogFile, "\n\r%s", kStars);
    fprintf(LogFile, "\n\r");
    CheckLogWritten();
    return 0;
}

void TfrmTrace::AddLine(const char *pLine)
{
    if (WindowOn)
        TraceMemo->appendPlainText(QString::fromLocal8Bit(pLine));
    if (LogFile)
    {
        fprintf(LogFile, "%s\n", pLine);
        // Each line reaches the disk, so an ended or broken run keeps its log.
        CheckLogWritten();
    }
}

void TfrmTrace::CheckLogWritten()
{
    bool fWritten = fflush(LogFile) == 0 && !ferror(LogFile);
    int nError = errno;
    if (fWritten || mfLogWriteFailed)
        return;
    mfLogWriteFailed = true;
    TellStandardError("the trace log " + msLogName + " could not be written whole: " + strerror(nError));
}
