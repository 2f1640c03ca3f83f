// Main form: start-up flow, upgrade runs and the exit status.

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

#include "atupgradeuitarget.h"
#include "forms.h"
#include "glimmetapp.h"
#include "unattended.h"
#include "uimessages.h"
#include "zufupgrade.h"

// Title text for the main and usage windows; kAppVersion also goes into the header of the trace
// log.
const char kAppCaption[] = "Corvane - Device Firmware Upgrade ";
const char kAppVersion[] = "(v5.10)";

namespace {

// Makes a bold 100 by 21 pixel button at (x, y), owned by pParent through Qt's parent, so nothing
// else deletes it.
QPushButton *NewButton(QWidget *pParent, int x, int y)
{
    QPushButton *pButton = new QPushButton(pParent);
    pButton->setGeometry(x, y, 100, 21);
    QFont f = pButton->font();
    f.setBold(true);
    pButton->setFont(f);
    return pButton;
}

// Makes a hidden 0 to 100 bar, 209 by 10 pixels at x = 192; the start-up hands it to Ui before any
// run.
QProgressBar *NewBar(QWidget *pParent, int y)
{
    QProgressBar *pBar = new QProgressBar(pParent);
    pBar->setGeometry(192, y, 209, 10);
    pBar->setRange(0, 100);
    pBar->setTextVisible(false);
    pBar->hide();
    return pBar;
}

// "m:ss (min:sec)" of a duration in milliseconds.
void DurationText(char *pOut, size_t nSize, UI32 nMs)
{
    // Whole seconds only, rounded down: 125400 ms gives 125 s and the text "2:05 (min:sec)".
    UI32 nSeconds = nMs / 1000;
    snprintf(pOut, nSize, "%u:%02u (min:sec)", nSeconds / 60, nSeconds % 60);
}

// Shuts the upgrade UI down before asking the event loop to end; exit() returns, so each caller
// must return without doing more start-up work.
void QuitApplication(int nCode)
{
    UpgradeUI().Shutdown();
    QCoreApplication::exit(nCode);
}

// The arguments that the command line rejects, each tried on its own and
// undone again, so that the settings keep what the whole line made them.
std::string RejectedArguments(const std::vector<const char *> &aArgs)
{
    // Index 0 is the program name. Both globals are copied and restored around each parse, so a
    // rejected or accepted argument leaves no trace of itself.
    std::string sRejected;
    for (size_t i = 1; i < aArgs.size(); i++)
    {
        AtConfig cfg = gAtConfig;
        AtConfigTarget target = gAtConfigTarget;
        bool fAccepted = gAtConfigTarget.ParseArgument(aArgs[i]);
        gAtConfig = cfg;
        gAtConfigTarget = target;
        if (!fAccepted)
            sRejected += std::string(sRejected.empty() ? "" : " ") + aArgs[i];
    }
    return sRejected;
}

// Builds the reason given when no user can fix the settings. The setting named goes at the end of
// the first line: for "Bad port\nDetails" with port 3 and a bad-port code, the result is "Bad port
// (COM=3)\nDetails". When there is no newline, find gives npos, the min turns it into the size,
// and the setting goes at the very end.
std::string SettingsReason(int nCode, int nPort)
{
    std::string sText = TfrmComParm::SettingsErrorText(nCode, nPort);
    if (sText.empty())
        sText = "settings code " + std::to_string(nCode);
    // The setting goes with the text's first line, which says what is wrong.
    size_t nFirstEnd = std::min(sText.find('\n'), sText.size());
    if (nCode == SETTINGS_NO_FILE)
        sText.insert(nFirstEnd, " (ZUF=" + gAtConfigTarget.UpgradeFile + ")");
    else if (nCode >= SETTINGS_BAD_PORT)
        sText.insert(nFirstEnd, " (COM=" + std::to_string(nPort) + ")");
    return "no user can answer the settings dialog: " + sText;
}

} // namespace

// CloseRequested starts at 0; it is read after each modal dialog returns, to see whether the
// window was closed meanwhile.
TfrmMain::TfrmMain(TfrmWarning &rWarning, TfrmComParm &rComParm, TfrmTrace &rTrace, bool fUserPresent)
    : QWidget(nullptr, Qt::Dialog), CloseRequested(0), Pictures(this), mrWarning(rWarning), mrComParm(rComParm),
      mrTrace(rTrace), mfUserPresent(fUserPresent)
{
    setWindowTitle(QString::fromLocal8Bit(kAppCaption) + QString::fromLocal8Bit(kAppVersion));
    setFixedSize(522, 284);
    // The window is centred on the primary screen's free area; with no screen it keeps Qt's
    // placement.
    if (QScreen *pScreen = QGuiApplication::primaryScreen())
        move(pScreen->availableGeometry().center() - QPoint(width() / 2, height() / 2));

    RichEdit = new QTextEdit(this);
    RichEdit->setGeometry(0, 88, 522, 196);
    RichEdit->setReadOnly(true);
    RichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette pal = RichEdit->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::ToolTipBase));
    RichEdit->setPalette(pal);
    // The box font is sized to the intro text's lines, the widest text the box shows at start.
    FitBoxFont(RichEdit, QString::fromLocal8Bit(Ui.GetText(UIMSG_INTRO)).split(QLatin1Char('\n')));
    btnOK = NewButton(this, 301, 9);
    btnCancel = NewButton(this, 192, 9);
    // The bars must not overlap: a repaint of one would paint the other's
    // strip and leave that bar believing itself drawn.
    ProgressBar1 = NewBar(this, 43);
    // The second bar starts at 53, just where the first one's 10 pixels end.
    ProgressBar2 = NewBar(this, 53);
    connect(btnOK, &QPushButton::clicked, this, [this]() { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this]() { btnCancelClick(); });

    // Ui needs its widgets before Init runs.
    Ui.RichEdit = RichEdit;
    Ui.Button = btnOK;
    Ui.Init();
    Ui.SetButtonVisible(true);
    btnCancel->setText(QString::fromLocal8Bit(Ui.GetText(UIMSG_QUIT)));
    btnOK->setText(QString::fromLocal8Bit(Ui.GetText(UIMSG_PROCEED)));

    // The start-up flow runs from the event loop, after the window has been shown, so that its
    // modal dialogs and quits work inside exec().
    QTimer::singleShot(10, this, [this]() { tmrStartupTimer(); });
}

// Marks the close so start-up code waiting on a dialog stops. A failing quit status is passed to
// the event loop; with status 0 the close is simply accepted.
void TfrmMain::closeEvent(QCloseEvent *pEvent)
{
    CloseRequested = 1;
    UpgradeUI().Shutdown();
    if (QuitStatus() != 0)
        QuitApplication(QuitStatus());
    pEvent->accept();
}

void TfrmMain::EndWithoutUser(int nCode, const std::string &rReason)
{
    ReportNoUser(rReason);
    QuitApplication(nCode);
}

void TfrmMain::QuitStartup()
{
    QuitApplication(QuitStatus());
}

// The same picture is shown on all three forms. Only a program name that fixes the platform locks
// the platform choice; otherwise the neutral picture shows and the user picks.
void TfrmMain::ShowModelPictures()
{
    TModelPictures *aPictures[] = { &Pictures, &mrWarning.Pictures, &mrComParm.Pictures };
    for (TModelPictures *p : aPictures)
        p->Images[TModelPictures::None]->hide();
    mrComParm.cmbPlatform->setEnabled(false);
    const std::vector<const char *> &aArgs = GlimmetArguments();
    if (AtConfigTarget::PlatformFromProgramName(aArgs.empty() ? nullptr : aArgs[0]))
    {
        for (TModelPictures *p : aPictures)
            p->ShowOnly(TModelPictures::PictureOfPlatform(gAtConfig.Platform));
    }
    else
    {
        for (TModelPictures *p : aPictures)
            p->ShowOnly(TModelPictures::None);
        mrComParm.cmbPlatform->setEnabled(true);
    }
}

// Returns false once an exit has been asked for. With no user present, any refused command line
// ends the program with failure.
bool TfrmMain::ReadCommandLine()
{
    const std::vector<const char *> &aArgs = GlimmetArguments();
    bool fAccepted = gAtConfigTarget.ParseCommandLine((int)aArgs.size(), aArgs.data());
    // The log opens before anything can fail, so that every ending is in it.
    if (gAtConfigTarget.Trace)
        mrTrace.OpenLog("GLIMMET.LOG");
    // A window was asked for and cannot be shown: that comes before all else.
    std::string sNoWindow = WindowPlatformFailure();
    if (!sNoWindow.empty())
    {
        EndWithoutUser(GLIMMET_FAILURE_EXIT, sNoWindow);
        return false;
    }
    if (fAccepted)
        return true;
    // The usage window does not say which argument it refused.
    std::string sRejected = RejectedArguments(aArgs);
    if (!sRejected.empty())
    {
        std::string sLine = "argument not accepted: " + sRejected;
        TracePrintf("%s", sLine.c_str());
        TellStandardError(sLine);
    }
    if (!mfUserPresent)
    {
        EndWithoutUser(GLIMMET_FAILURE_EXIT, sRejected.empty() ? "no user can answer the usage window: no arguments given"
                                                               : "no user can answer the usage window");
        return false;
    }
    // The main window is hidden while the usage window runs modally.
    hide();
    mrWarning.exec();
    show();
    if (CloseRequested)
    {
        QuitStartup();
        return false;
    }
    return true;
}

bool TfrmMain::SettingsReady()
{
    int nPort = -1;
    gAtConfig.GetComPort(&nPort);
    // A nonzero code names what is wrong; SettingsReason and the dialog both use it.
    int nCode = gAtConfigTarget.ValidateSettings(nPort, false, &gAtConfig.Settings, gAtConfigTarget.UpgradeFile.c_str());
    if (nCode == SETTINGS_OK)
        return true;
    if (!mfUserPresent)
    {
        EndWithoutUser(GLIMMET_FAILURE_EXIT, SettingsReason(nCode, nPort));
        return false;
    }
    // After Quit the rest of the start-up (and an automatic run with
    // settings that did not validate) is skipped.
    if (!EditSettings(nCode) || CloseRequested)
    {
        QuitStartup();
        return false;
    }
    return true;
}

void TfrmMain::tmrStartupTimer()
{
    Ui.SetProgressBar1(ProgressBar1);
    Ui.SetProgressBar2(ProgressBar2);
    ShowModelPictures();
    // The start directory is saved here and restored after the settings steps.
    Ui.StartDir = QDir::currentPath().toLocal8Bit().toStdString();
    if (!ReadCommandLine() || !SettingsReady())
        return;
    QDir::setCurrent(QString::fromLocal8Bit(Ui.StartDir.c_str()));

    int nPort = -1;
    gAtConfig.GetComPort(&nPort);
    const TCommSettings &s = gAtConfig.Settings;
    TracePrintf("Serial Port  = COM%d", nPort);
    TracePrintf("Baudrate     = %d", s.Baudrate);
    TracePrintf("Parity       = %d (0=None, 1=Odd, 2=Even)", s.Parity);
    TracePrintf("DataBits     = %d", s.DataBits);
    TracePrintf("StopBits     = %d", s.StopBits);
    TracePrintf("Upgrade File = %s", gAtConfigTarget.UpgradeFile.c_str());

    if (mrTrace.WindowOn)
        mrTrace.show();
    QPoint at = pos();
    // The trace window sits 250 pixels left of and 50 below the main window, kept on screen at 0.
    mrTrace.move(std::max(0, at.x() - 250), std::max(0, at.y() + 50));

    Ui.Print(UIMSG_INTRO);
    Ui.PrintStr(UIMSG_UPGRADE_FILE_IS, gAtConfigTarget.UpgradeFile.c_str());
    Ui.PrintInt(UIMSG_ATTACHED_TO_COMPORT, nPort);
    activateWindow();
    setFocus();

    // Without AUTOMODE, the upgrade waits for the OK button, which cannot happen with no user
    // present.
    if (!gAtConfig.AutoMode)
    {
        if (!mfUserPresent)
            EndWithoutUser(GLIMMET_FAILURE_EXIT, "no user can press the start button (AUTOMODE starts the upgrade)");
        return;
    }
    bool fOk = RunUpgrade();
    // AUTOEXIT always quits with the run's status. With no user present, a good run only writes to
    // the log, while a failed run is reported as well. With a user present and no AUTOEXIT, the
    // window stays open.
    int nExit = fOk ? 0 : GLIMMET_FAILURE_EXIT;
    if (gAtConfig.AutoExit)
        QuitApplication(nExit);
    else if (!mfUserPresent && fOk)
    {
        // A good run says nothing on standard error; the log tells why it ended.
        TraceNoUser("upgrade done; no user can close the window (AUTOEXIT closes it)");
        QuitApplication(nExit);
    }
    else if (!mfUserPresent)
        EndWithoutUser(nExit, "upgrade failed; no user can close the window (AUTOEXIT closes it)");
}

// Reopens the dialog until the entries validate, starting each round from the last entries. The
// globals change only once the entries are valid; Quit returns false and leaves them as they were.
bool TfrmMain::EditSettings(int nCode)
{
    SDialogSettings d;
    d.Settings = gAtConfig.Settings;
    d.UpgradeFile = gAtConfigTarget.UpgradeFile;
    gAtConfig.GetComPort(&d.Port);
    // With no file given, a single .zuf file found by the search is offered.
    if (d.UpgradeFile.empty())
        d.UpgradeFile = FindSingleUpgradeFile("*.zuf");

    do
    {
        hide();
        int nResult = mrComParm.Run(nCode, d.Port, d.Settings, d.UpgradeFile);
        show();
        if (nResult != QDialog::Accepted)
            return false;   // Quit: nothing is stored
        d = mrComParm.ReadSettings();
        nCode = gAtConfigTarget.ValidateSettings(d.Port, false, &d.Settings, d.UpgradeFile.c_str());
    } while (nCode != SETTINGS_OK);

    gAtConfig.SetComPort(d.Port);
    gAtConfig.Settings = d.Settings;
    gAtConfigTarget.UpgradeFile = d.UpgradeFile;
    return true;
}

// Both buttons are hidden during the run, and only Cancel comes back afterwards. OK reappears only
// through the MULTI branch of btnOKClick.
bool TfrmMain::RunUpgrade()
{
    AtUpgradeUI &ui = UpgradeUI();
    char aText[64];
    UI32 nStart = TickCount();
    RichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RichEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    btnOK->hide();
    btnCancel->hide();

    bool fOk = gZufUpgrade.Run(gAtConfigTarget.UpgradeFile.c_str());

    btnCancel->show();
    RichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DurationText(aText, sizeof aText, ui.Elapsed(nStart));
    ui.PrintStr(UIMSG_DOWNLOAD_TIME, aText);

    UI16 nTest = 0;
    if (fOk && gAtConfig.TestNumber >= 0)
    {
        UI32 nTestStart = TickCount();
        // snprintf returns the full length. When that is 64 or more, the buffer holds 63
        // characters, and index 62 is the last, so the text still ends in ">".
        int nLen = snprintf(aText, sizeof aText, "%d with data <%s>", (int)gAtConfig.TestNumber, gAtConfig.TestData);
        // A long test text is cut to fit the line; the bracket still closes it.
        if (nLen >= (int)sizeof aText)
            aText[sizeof aText - 2] = '>';
        ui.PrintStr(UIMSG_TEST_INFO, aText);
        nTest = RunPostUpgradeTest();
        if (nTest == 0)
        {
            ui.Print(UIMSG_TEST_PASS);
        }
        else
        {
            snprintf(aText, sizeof aText, "resultcode=%s", ResultCodeName(nTest));
            ui.PrintStr(UIMSG_TEST_FAIL, aText);
        }
        DurationText(aText, sizeof aText, ui.Elapsed(nTestStart));
        ui.PrintStr(UIMSG_TEST_TIME, aText);
    }
    // nTest stays 0 when no test runs, so an upgrade without a test counts as passed.
    bool fPassed = fOk && nTest == 0;
    // Once set, the flag stays true across MULTI runs; QuitStatus reads it.
    mfUpgraded = mfUpgraded || fPassed;
    return fPassed;
}

void TfrmMain::btnOKClick()
{
    bool fOk = RunUpgrade();
    // Under MULTI the start button is offered again and the program does not exit; otherwise only
    // a good run under AUTOEXIT quits.
    if (gAtConfig.Multi)
        UpgradeUI().ShowButton(UIMSG_START_UPGRADE, true);
    else if (gAtConfig.AutoExit && fOk)
        QuitApplication(0);
}

void TfrmMain::btnCancelClick()
{
    // Cancel exits with the same status as closing the window.
    QuitApplication(QuitStatus());
}

// Example: with AUTOEXIT, a failed run followed by Cancel gives GLIMMET_FAILURE_EXIT; one passed
// run earlier gives 0.
int TfrmMain::QuitStatus() const
{
    // Under AUTOEXIT the caller reads the exit status: leaving before any run
    // succeeded is no success.
    return gAtConfig.AutoExit && !mfUpgraded ? GLIMMET_FAILURE_EXIT : 0;
}
