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
#include "uimessages.h"
#include "zufupgrade.h"

const char kAppCaption[] = "Corvane - Device Firmware Upgrade ";
const char kAppVersion[] = "(v5.10)";

TfrmMain *gfrmMain = nullptr;

namespace {

AtUpgradeUITarget *Ui()
{
    return static_cast<AtUpgradeUITarget *>(gUpgradeUI);
}

QPushButton *NewButton(QWidget *pParent, int x, int y)
{
    QPushButton *pButton = new QPushButton(pParent);
    pButton->setGeometry(x, y, 100, 21);
    QFont f = pButton->font();
    f.setBold(true);
    pButton->setFont(f);
    return pButton;
}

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
    UI32 nSeconds = nMs / 1000;
    snprintf(pOut, nSize, "%u:%02u (min:sec)", nSeconds / 60, nSeconds % 60);
}

void QuitApplication()
{
    UpgradeUI().Shutdown();
    QCoreApplication::exit(0);
}

} // namespace

TfrmMain::TfrmMain()
    : QWidget(nullptr, Qt::Dialog), ExitCode(0), CloseRequested(0), Pictures(this)
{
    setWindowTitle(QString::fromLatin1(kAppCaption) + QString::fromLatin1(kAppVersion));
    setFixedSize(522, 284);
    if (QScreen *pScreen = QGuiApplication::primaryScreen())
        move(pScreen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    gfrmMain = this;

    RichEdit = new QTextEdit(this);
    RichEdit->setGeometry(0, 88, 522, 196);
    RichEdit->setReadOnly(true);
    RichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette pal = RichEdit->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::ToolTipBase));
    RichEdit->setPalette(pal);
    btnOK = NewButton(this, 301, 9);
    btnCancel = NewButton(this, 192, 9);
    ProgressBar1 = NewBar(this, 43);
    ProgressBar2 = NewBar(this, 51);
    connect(btnOK, &QPushButton::clicked, this, [this]() { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this]() { btnCancelClick(); });

    AtUpgradeUITarget *pUi = new AtUpgradeUITarget;   // lives to the end of the process
    gUpgradeUI = pUi;
    pUi->RichEdit = RichEdit;
    pUi->Button = btnOK;
    pUi->Init();
    pUi->SetButtonVisible(true);
    btnCancel->setText(QString::fromLatin1(pUi->GetText(UIMSG_QUIT)));
    btnOK->setText(QString::fromLatin1(pUi->GetText(UIMSG_PROCEED)));

    QTimer::singleShot(10, this, [this]() { tmrStartupTimer(); });
}

TfrmMain::~TfrmMain()
{
    if (gfrmMain == this)
        gfrmMain = nullptr;
}

void TfrmMain::closeEvent(QCloseEvent *pEvent)
{
    CloseRequested = 1;
    UpgradeUI().Shutdown();
    pEvent->accept();
}

void TfrmMain::tmrStartupTimer()
{
    AtUpgradeUITarget *pUi = Ui();
    pUi->SetProgressBar1(ProgressBar1);
    pUi->SetProgressBar2(ProgressBar2);

    TModelPictures *aPictures[] = { &Pictures, &gfrmWarning->Pictures, &gfrmComParm->Pictures };
    for (TModelPictures *p : aPictures)
        p->Images[TModelPictures::None]->hide();
    gfrmComParm->cmbPlatform->setEnabled(false);
    pUi->StartDir = QDir::currentPath().toStdString();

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
        gfrmComParm->cmbPlatform->setEnabled(true);
    }

    if (!gAtConfigTarget.ParseCommandLine((int)aArgs.size(), aArgs.data()))
    {
        hide();
        gfrmWarning->exec();
        show();
    }

    int nPort = -1;
    gAtConfig.GetComPort(&nPort);
    int nCode = gAtConfigTarget.ValidateSettings(nPort, false, &gAtConfig.Settings, gAtConfigTarget.UpgradeFile.c_str());
    if (nCode != SETTINGS_OK)
    {
        EditSettings(nCode);
        // Quit in the dialog ends the program here; the rest of the start-up
        // (and an automatic run with settings that did not validate) is skipped.
        if (ExitCode < 0)
        {
            ExitCode = 0;
            QuitApplication();
            return;
        }
    }
    QDir::setCurrent(QString::fromStdString(pUi->StartDir));

    if (gAtConfigTarget.Trace)
        gfrmTrace->OpenLog("GLIMMET.LOG");

    gAtConfig.GetComPort(&nPort);
    const TCommSettings &s = gAtConfig.Settings;
    TracePrintf("Serial Port  = COM%d", nPort);
    TracePrintf("Baudrate     = %d", s.Baudrate);
    TracePrintf("Parity       = %d (0=None, 1=Odd, 2=Even)", s.Parity);
    TracePrintf("DataBits     = %d", s.DataBits);
    TracePrintf("StopBits     = %d", s.StopBits);
    TracePrintf("Upgrade File = %s", gAtConfigTarget.UpgradeFile.c_str());

    if (gfrmTrace->WindowOn)
        gfrmTrace->show();
    QPoint at = pos();
    gfrmTrace->move(std::max(0, at.x() - 250), std::max(0, at.y() + 50));

    pUi->Print(UIMSG_INTRO);
    pUi->PrintStr(UIMSG_UPGRADE_FILE_IS, gAtConfigTarget.UpgradeFile.c_str());
    pUi->PrintInt(UIMSG_ATTACHED_TO_COMPORT, nPort);
    activateWindow();
    setFocus();

    if (gAtConfig.AutoMode)
    {
        bool fOk = RunUpgrade();
        if (gAtConfig.AutoExit)
        {
            ExitCode = fOk ? 0 : 1000;
            QCoreApplication::exit(ExitCode);
        }
    }
}

void TfrmMain::EditSettings(int nCode)
{
    TCommSettings s = gAtConfig.Settings;
    std::string sFile = gAtConfigTarget.UpgradeFile;
    int nPort = -1;
    gAtConfig.GetComPort(&nPort);
    if (sFile.empty())
        sFile = FindSingleUpgradeFile("*.zuf");

    TfrmComParm *pDlg = gfrmComParm;
    do
    {
        hide();
        int nResult = pDlg->Run(nCode, nPort, s, sFile);
        show();
        if (nResult != QDialog::Accepted)
        {
            ExitCode = -1;   // Quit: nothing is stored
            return;
        }
        QString sPort = pDlg->cmbComPort->currentText();
        nPort = BoxInt(sPort);
        s.Baudrate = BoxInt(pDlg->cmbBaudrate->currentText());
        s.DataBits = BoxInt(pDlg->cmbDataBits->currentText());
        s.StopBits = BoxInt(pDlg->cmbStopBits->currentText());
        s.Parity = TfrmComParm::ParityOfText(pDlg->cmbParity->currentText());
        sFile = pDlg->txtTlkFile->text().toLocal8Bit().toStdString();
        nCode = gAtConfigTarget.ValidateSettings(nPort, false, &s, sFile.c_str());
    } while (nCode != SETTINGS_OK);

    gAtConfig.SetComPort(nPort);
    gAtConfig.Settings = s;
    gAtConfigTarget.UpgradeFile = sFile;
}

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
    return fOk && nTest == 0;
}

void TfrmMain::btnOKClick()
{
    bool fOk = RunUpgrade();
    if (gAtConfig.Multi)
        UpgradeUI().ShowButton(UIMSG_START_UPGRADE, true);
    else if (gAtConfig.AutoExit && fOk)
        QuitApplication();
}

void TfrmMain::btnCancelClick()
{
    QuitApplication();
}
