// Settings dialog: model, COM port and upgrade file.

#include <cstdio>
#include <string>

#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

#include "atupgradeui.h"
#include "serialporttarget.h"
#include "forms.h"
#include "portaccess.h"
#include "uimessages.h"

namespace {

// Pairs a settings code with the message id shown for it; MessageOfCode takes the first matching
// entry.
struct SCodeMessage
{
    int mnCode;
    int mnMsgId;
};

// Port codes are SETTINGS_BAD_PORT plus a probe code from 1 to 4. Codes 3 and 4 share one message,
// and SettingsErrorText tells them apart by their reason text or the access advice.
const SCodeMessage gaCodeMessages[] = {
    { SETTINGS_BAD_BAUDRATE, UIMSG_INVALID_BAUDRATE },
    { SETTINGS_BAD_DATABITS, UIMSG_INVALID_DATABITS },
    { SETTINGS_BAD_PARITY, UIMSG_INVALID_PARITY },
    { SETTINGS_BAD_STOPBITS, UIMSG_INVALID_STOPBITS },
    { SETTINGS_NO_FILE, UIMSG_FILE_NOT_EXIST },
    { SETTINGS_BAD_PORT, UIMSG_COMPORT_INVALID },
    { SETTINGS_BAD_PORT + 1, UIMSG_COMPORT_NOT_EXIST },
    { SETTINGS_BAD_PORT + 2, UIMSG_COMPORT_ALREADY_OPEN },
    { SETTINGS_BAD_PORT + 3, UIMSG_COMPORT_CANNOT_OPEN },
    { SETTINGS_BAD_PORT + 4, UIMSG_COMPORT_CANNOT_OPEN },
};

// A first snprintf into a null buffer measures the length; the second writes into a string of
// exactly that size. Here size()+1 lets the terminating null land in std::string's own terminator.
// A negative length gives an empty string.
template <typename... TArgs>
std::string Formatted(const char *pFormat, TArgs... args)
{
    int nLen = snprintf(nullptr, 0, pFormat, args...);
    std::string s(nLen > 0 ? (size_t)nLen : 0, '\0');
    snprintf(s.data(), s.size() + 1, pFormat, args...);
    return s;
}

// The label is sized to its text before it moves, so x and y place its top-left corner.
QLabel *NewLabel(QWidget *pParent, const char *pText, int x, int y, bool fBold = true)
{
    QLabel *pLabel = new QLabel(QString::fromLocal8Bit(pText), pParent);
    QFont f = pLabel->font();
    f.setBold(fBold);
    pLabel->setFont(f);
    pLabel->adjustSize();
    pLabel->move(x, y);
    return pLabel;
}

// Each box gets bold blue text and a height of 21. Items keep the given order, so indexes used
// elsewhere follow these lists, such as parity 0..2, or data bits 7 at index 0.
QComboBox *NewCombo(QWidget *pParent, bool fEditable, int x, int y, int w, std::initializer_list<const char *> aItems)
{
    QComboBox *pBox = new QComboBox(pParent);
    pBox->setEditable(fEditable);
    pBox->setGeometry(x, y, w, 21);
    QFont f = pBox->font();
    f.setBold(true);
    pBox->setFont(f);
    QPalette pal = pBox->palette();
    pal.setColor(QPalette::Text, Qt::blue);
    pal.setColor(QPalette::ButtonText, Qt::blue);
    pBox->setPalette(pal);
    for (const char *pItem : aItems)
        pBox->addItem(QString::fromLocal8Bit(pItem));
    return pBox;
}

// A message text with the device path put in.
// Some texts also take the system's reason and the COM number.
std::string WithDevice(int nMsgId, int nPort, const std::string &rReason)
{
    // Without a device path, the port is named as COM plus its number, e.g. COM7 for port 7.
    std::string sDevice = ComPortDevice(nPort);
    if (sDevice.empty())
        sDevice = "COM" + std::to_string(nPort);
    const char *pFormat = UpgradeUI().GetText(nMsgId);
    // The arguments must match each format: not-exist takes the device, then the COM number;
    // cannot-open takes the device, the reason, then the COM number; every other text takes the
    // device alone.
    switch (nMsgId)
    {
    case UIMSG_COMPORT_NOT_EXIST:
        return Formatted(pFormat, sDevice.c_str(), nPort);
    case UIMSG_COMPORT_CANNOT_OPEN:
        return Formatted(pFormat, sDevice.c_str(), rReason.c_str(), nPort);
    default:
        return Formatted(pFormat, sDevice.c_str());
    }
}

} // namespace

// n starts at 0, which is the result wherever TextToInt leaves it unset.
int BoxInt(const QString &rText)
{
    int n = 0;
    AtConfigTarget::TextToInt(rText.toLocal8Bit().constData(), &n);
    return n;
}

TfrmComParm::TfrmComParm()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowContextHelpButtonHint),
      Pictures(this), PortTable(), mfFilling(false)
{
    setWindowTitle(QString::fromLocal8Bit(kAppCaption) + QString::fromLocal8Bit(kAppVersion)
                   + QStringLiteral(" : Configuration Options"));
    // Widgets are placed at absolute coordinates inside this fixed size; no layout moves them.
    setFixedSize(522, 303);
    setModal(true);

    NewLabel(this, "Platform", 9, 99);
    cmbPlatform = NewCombo(this, true, 8, 112, 225,
                           { "QA15X", "QA100", "QA120", "QT300(9600)", "QT300", "QA1XX", "VN7XX" });
    // No model is preselected; Run fills this box from gAtConfig.Platform.
    cmbPlatform->setCurrentIndex(-1);
    cmbPlatform->setInsertPolicy(QComboBox::NoInsert);
    NewLabel(this, "COM", 240, 100);
    cmbComPort = NewCombo(this, true, 240, 112, 57, {});
    cmbComPort->setInsertPolicy(QComboBox::NoInsert);
    NewLabel(this, "1..255", 240, 136, false);

    QLabel *pLabel2 = NewLabel(this, "Baud", 304, 99);
    cmbBaudrate = NewCombo(this, true, 304, 112, 81,
                           { "1200", "2400", "4800", "9600", "14400", "28800", "38400", "57600", "115200",
                             "230400", "460800", "921600" });
    QLabel *pLabel3 = NewLabel(this, "Parity", 393, 99);
    cmbParity = NewCombo(this, false, 393, 112, 57, { "None", "Odd", "Even" });
    QLabel *pLabel4 = NewLabel(this, "Stop Bits", 456, 99);
    cmbStopBits = NewCombo(this, false, 456, 112, 57, { "1", "2" });
    QLabel *pLabel5 = NewLabel(this, "Data Bits", 456, 136);
    cmbDataBits = NewCombo(this, false, 456, 148, 57, { "7", "8" });
    // These boxes stay hidden but keep their values, which ReadSettings still reads and the check
    // still validates.
    for (QWidget *pHidden : std::initializer_list<QWidget *>{ pLabel2, cmbBaudrate, pLabel3, cmbParity, pLabel4,
                                                             cmbStopBits, pLabel5, cmbDataBits })
        pHidden->hide();
    // The defaults are parity None, one stop bit and eight data bits (index 1 of "7", "8").
    cmbParity->setCurrentIndex(0);
    cmbStopBits->setCurrentIndex(0);
    cmbDataBits->setCurrentIndex(1);

    NewLabel(this, "Upgrade File", 9, 147);
    txtTlkFile = new QLineEdit(this);
    txtTlkFile->setGeometry(8, 160, 481, 21);
    QPalette pal = txtTlkFile->palette();
    pal.setColor(QPalette::Text, Qt::blue);
    txtTlkFile->setPalette(pal);
    btnFile = new QPushButton(QStringLiteral("..."), this);
    btnFile->setGeometry(493, 160, 20, 21);
    btnFile->setAutoDefault(false);   // Enter in the file box opens no file dialog

    RichEdit = new QTextEdit(this);
    RichEdit->setGeometry(8, 184, 505, 73);
    RichEdit->setReadOnly(true);
    RichEdit->setFocusPolicy(Qt::NoFocus);
    RichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit->setTextColor(Qt::red);
    RichEdit->hide();

    chkInLoaderMode = new QCheckBox(QStringLiteral("Already in Loader Mode"), this);
    chkInLoaderMode->hide();
    chkAutoMode = new QCheckBox(QStringLiteral("Do not ask for confirmation"), this);
    chkAutoMode->hide();

    QFont bold = font();
    bold.setBold(true);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setGeometry(16, 272, 81, 25);
    btnOK->setFont(bold);
    btnOK->setAutoDefault(false);
    btnQuit = new QPushButton(QStringLiteral("Quit"), this);
    btnQuit->setGeometry(424, 272, 81, 25);
    btnQuit->setFont(bold);
    btnQuit->setAutoDefault(false);

    // The check probes the port, which takes up to a second: it runs once
    // the boxes have stopped changing, never on each keystroke.
    tmrCheck = new QTimer(this);
    tmrCheck->setSingleShot(true);
    tmrCheck->setInterval(CHECK_DELAY_MS);
    connect(tmrCheck, &QTimer::timeout, this, [this]() { CheckTimerDone(); });
    // Each change restarts the single-shot timer, so a check runs CHECK_DELAY_MS after the last
    // change. Changes made while mfFilling is set start none.
    auto check = [this]() {
        if (!mfFilling)
            tmrCheck->start();
    };
    connect(cmbComPort, &QComboBox::editTextChanged, this, check);
    connect(cmbBaudrate, &QComboBox::editTextChanged, this, check);
    connect(cmbParity, &QComboBox::currentIndexChanged, this, check);
    connect(cmbStopBits, &QComboBox::currentIndexChanged, this, check);
    connect(cmbDataBits, &QComboBox::currentIndexChanged, this, check);
    // The file box checks also when Run sets it.
    connect(txtTlkFile, &QLineEdit::textChanged, this, [this]() { tmrCheck->start(); });
    connect(btnFile, &QPushButton::clicked, this, [this]() { btnFileClick(); });
    connect(chkAutoMode, &QCheckBox::clicked, this, [this](bool f) { gAtConfig.AutoMode = f ? 1 : 0; });
    connect(chkInLoaderMode, &QCheckBox::clicked, this, [this](bool f) { gAtConfig.InLoader = f ? 1 : 0; });
    connect(btnOK, &QPushButton::clicked, this, [this]() { btnOKClick(); });
    connect(btnQuit, &QPushButton::clicked, this, [this]() { done(QDialog::Rejected); });
    // A check still pending when the dialog ends would probe for no one;
    // the probe's thread is told to stop and has ended when the dialog has.
    connect(this, &QDialog::finished, this, [this]() {
        tmrCheck->stop();
        StopProbe();
        JoinProbe();
    });
    // StartProbe copies Probe into each new thread, so a test's replacement takes effect from the
    // next probe on.
    Probe = HostProbe;

    // The table is cleared and rescanned so that the list shows the ports present now; Run does
    // the same each time.
    ClearComPortTable(PortTable);
    ScanComPorts(PortTable);
    FillComPortList();
}

// One probe on its thread. The thread reads only what is set before it
// starts and writes only nCode; the dialog reads nCode after the thread has
// ended.
struct TfrmComParm::SProbeRun
{
    // Matches a queued finished signal to its run, so the signal of a run that has already been
    // joined is ignored.
    unsigned nSerial;
    bool fForOK;   // OK's check: valid settings close the dialog
    // The box texts at start; the answer is shown only if the boxes still match them.
    QStringList aBoxes;
    SDialogSettings settings;
    // Written on the GUI thread and read by the probe while it waits, hence atomic.
    std::atomic<bool> fStop{ false };
    int nCode = 0;
    std::string sReason;
    std::unique_ptr<QThread> pThread;
};

// The probe thread holds a raw pointer into mpProbe, so it must have ended before the run is
// freed.
TfrmComParm::~TfrmComParm()
{
    StopProbe();
    JoinProbe();
}

void TfrmComParm::FillComPortList()
{
    QString sText = cmbComPort->currentText();
    // The previous value is restored rather than false, so a caller that has set mfFilling keeps
    // it.
    bool fOld = mfFilling;
    mfFilling = true;
    cmbComPort->clear();
    // An empty first item lets the port box be emptied, which ReadSettings reads as port -1.
    cmbComPort->addItem(QString());
    for (int n = 1; n < COMPORT_TABLE_SIZE; n++)
    {
        if (PortTable[n])
            cmbComPort->addItem(QString::number(n));
    }
    // The typed text survives the refill even where its port is gone from the table.
    cmbComPort->setEditText(sText);
    mfFilling = fOld;
}

TTargetPlatform TfrmComParm::PlatformOfText(const QString &rText)
{
    // Letter case matters here, unlike after TGT=.
    for (const SModelRow &rRow : gaModelRows)
    {
        if (rText == QLatin1String(rRow.mpName))
            return rRow.mnPlatform;
    }
    return 0xFFFF;
}

const char *TfrmComParm::TextOfPlatform(TTargetPlatform nPlatform)
{
    const char *pName = PlatformModelName(nPlatform);
    return pName ? pName : "Unknown Platform";
}

int TfrmComParm::ParityOfText(const QString &rText)
{
    static const char *const aNames[] = { "None", "Odd", "Even" };
    for (int i = 0; i < 3; i++)
    {
        if (rText == QLatin1String(aNames[i]))
            return i;
    }
    return -1;
}

int TfrmComParm::MessageOfCode(int nCode)
{
    for (const SCodeMessage &c : gaCodeMessages)
    {
        if (c.mnCode == nCode)
            return c.mnMsgId;
    }
    return -1;
}

std::string TfrmComParm::SettingsErrorText(int nCode, int nPort, const std::string &rReason)
{
    SDeviceAccess access;
    // For probe code 4, the access advice replaces the message whenever DeviceAccessOf can
    // describe the device.
    if (nCode == SETTINGS_BAD_PORT + 4 && DeviceAccessOf(ComPortDevice(nPort), access))
        return PortAccessAdvice(access);
    int nMsgId = MessageOfCode(nCode);
    if (nMsgId < 0)
        return std::string();
    // Codes not above SETTINGS_BAD_PORT show their message as it stands; only probe codes get the
    // device and reason filled in.
    if (nCode <= SETTINGS_BAD_PORT)
        return UpgradeUI().GetText(nMsgId);
    std::string sReason = rReason;
    if (sReason.empty())
        sReason = nCode == SETTINGS_BAD_PORT + 3 ? "no port object could be made" : "the system gave no reason";
    return WithDevice(nMsgId, nPort, sReason);
}

void TfrmComParm::ShowSettingsError(int nCode, int nPort, const std::string &rReason)
{
    // SETTINGS_OK hides the box. Any other code shows it cleared, even when that code has no text.
    if (nCode == SETTINGS_OK)
    {
        RichEdit->hide();
        return;
    }
    RichEdit->show();
    RichEdit->clear();
    std::string sText = SettingsErrorText(nCode, nPort, rReason);
    if (!sText.empty())
    {
        RichEdit->setTextColor(Qt::red);
        RichEdit->append(QString::fromLocal8Bit(sText.c_str()));
        // append() follows the text to its end; a message is read from its
        // first line, which names what is wrong.
        RichEdit->moveCursor(QTextCursor::Start);
        RichEdit->verticalScrollBar()->setValue(0);
    }
}

SDialogSettings TfrmComParm::ReadSettings() const
{
    SDialogSettings d;
    QString sPort = cmbComPort->currentText();
    // An empty box gives -1, which StartProbe refuses without a probe, as it does any number
    // outside 1..255.
    d.Port = sPort.isEmpty() ? -1 : BoxInt(sPort);
    d.Settings.Baudrate = BoxInt(cmbBaudrate->currentText());
    d.Settings.DataBits = BoxInt(cmbDataBits->currentText());
    d.Settings.StopBits = BoxInt(cmbStopBits->currentText());
    d.Settings.Parity = ParityOfText(cmbParity->currentText());
    d.UpgradeFile = QFile::encodeName(txtTlkFile->text()).toStdString();
    return d;
}

QStringList TfrmComParm::BoxTexts() const
{
    // The model box is not among these texts, so a change of model alone neither starts nor
    // invalidates a check.
    return { cmbComPort->currentText(), cmbBaudrate->currentText(), cmbParity->currentText(),
             cmbStopBits->currentText(), cmbDataBits->currentText(), txtTlkFile->text() };
}

int TfrmComParm::HostProbe(int nPortNo, const std::atomic<bool> &rfStop, std::string &rReason)
{
    int nCode = Platform().ProbePortWithReason(nPortNo, rReason);
    // A virtual port settles after it was opened and after it was closed;
    // a probe no longer wanted stops waiting.
    constexpr int kSettleMs = 1000, kStepMs = 10;
    // The wait runs only after a successful open (code 0) with gAtConfig.Virtual set. It lasts up
    // to 1000 ms in 10 ms steps and checks rfStop at each step.
    for (int nWaited = 0; nCode == 0 && gAtConfig.Virtual && nWaited < kSettleMs && !rfStop; nWaited += kStepMs)
        usleep(kStepMs * 1000);
    return nCode;
}

int TfrmComParm::FinishCheck(const SDialogSettings &rSettings, int nProbeCode, const std::string &rReason)
{
    int nCode;
    // A failed probe maps straight to a port code; e.g. probe code 2 gives SETTINGS_BAD_PORT + 2,
    // shown as already open. ValidateSettings is then skipped.
    if (nProbeCode != 0)
    {
        nCode = SETTINGS_BAD_PORT + nProbeCode;
    }
    else
    {
        // The close is traced here, because the probe thread traces nothing.
        AtConfigTarget::TraceProbeClose(rSettings.Port);
        nCode = gAtConfigTarget.ValidateSettings(rSettings.Port, false, &rSettings.Settings,
                                                 rSettings.UpgradeFile.c_str());
    }
    ShowSettingsError(nCode, rSettings.Port, rReason);
    return nCode;
}

void TfrmComParm::AnswerCheck(const SDialogSettings &rSettings, int nProbeCode, const std::string &rReason,
                              bool fForOK)
{
    if (FinishCheck(rSettings, nProbeCode, rReason) != SETTINGS_OK || !fForOK)
        return;
    // The model box is read only here; a text that names no model stores 0xFFFF.
    gAtConfig.Platform = PlatformOfText(cmbPlatform->currentText());
    done(QDialog::Accepted);
}

void TfrmComParm::CheckTimerDone()
{
    if (!mpProbe)
    {
        StartProbe(false);
        return;
    }
    // One probe at a time: the one running is for boxes that have changed
    // (or no longer wanted), so it stops and the check starts again once it
    // has ended.
    if (mpProbe->fStop || mpProbe->aBoxes != BoxTexts())
    {
        // A probe still valid for the current boxes is left to finish and answer.
        mpProbe->fStop = true;
        mfCheckAgain = true;
    }
}

void TfrmComParm::StartProbe(bool fForOK)
{
    SDialogSettings d = ReadSettings();
    // Such a port skips the thread; ValidateSettings, reached with probe code 0, then decides what
    // shows.
    if (d.Port < 1 || d.Port > 255)
    {
        AnswerCheck(d, 0, std::string(), fForOK);   // refused before any probe
        return;
    }
    AtConfigTarget::TraceProbeOpen(d.Port);   // traced on the GUI thread
    // pShared stays valid because mpProbe owns the run until its thread has been waited on.
    auto pRun = std::make_unique<SProbeRun>();
    pRun->nSerial = ++mnProbeSerial;
    pRun->fForOK = fForOK;
    pRun->aBoxes = BoxTexts();
    pRun->settings = d;
    SProbeRun *pShared = pRun.get();
    // The port object is made, used and freed on this thread.
    pRun->pThread.reset(QThread::create([pShared, probe = Probe]() {
        pShared->nCode = probe(pShared->settings.Port, pShared->fStop, pShared->sReason);
    }));
    unsigned nSerial = pRun->nSerial;
    // Queued, so ProbeDone runs on the dialog's thread.
    connect(pRun->pThread.get(), &QThread::finished, this, [this, nSerial]() { ProbeDone(nSerial); },
            Qt::QueuedConnection);
    mpProbe = std::move(pRun);
    mpProbe->pThread->start();
}

void TfrmComParm::ProbeDone(unsigned nSerial)
{
    if (!mpProbe || mpProbe->nSerial != nSerial)
        return;   // already joined by a check or the dialog's end
    // finished is emitted from the thread before it has wholly ended; wait() ensures it has ended
    // before the run is freed.
    mpProbe->pThread->wait();
    std::unique_ptr<SProbeRun> pRun = std::move(mpProbe);
    // Only an unstopped run on unchanged boxes is answered. A stale run may start one new check,
    // and that check is OK's only if OK was pressed on the boxes as they are now.
    bool fCurrent = !pRun->fStop && pRun->aBoxes == BoxTexts();
    bool fCheckAgain = mfCheckAgain;
    // OK stands only for the boxes that it was pressed on.
    bool fOKAgain = !maOKBoxes.isEmpty() && maOKBoxes == BoxTexts();
    mfCheckAgain = false;
    maOKBoxes.clear();
    if (fCurrent)
        AnswerCheck(pRun->settings, pRun->nCode, pRun->sReason, pRun->fForOK);
    else if (fCheckAgain)
        StartProbe(fOKAgain);
}

void TfrmComParm::StopProbe()
{
    // Pending restarts are cancelled, so the stopped run's end starts nothing.
    mfCheckAgain = false;
    maOKBoxes.clear();
    if (mpProbe)
        mpProbe->fStop = true;
}

void TfrmComParm::JoinProbe()
{
    if (!mpProbe)
        return;
    // This blocks until the probe returns; a stopped HostProbe leaves its settle wait within one
    // step.
    mpProbe->pThread->wait();
    mpProbe.reset();
}

int TfrmComParm::Run(int nCode, int nPort, const TCommSettings &rSettings, const std::string &rFileName)
{
    ShowSettingsError(nCode, nPort);
    ClearComPortTable(PortTable);
    ScanComPorts(PortTable);
    FillComPortList();

    // The combo boxes are filled with checks suppressed; the file box is set after mfFilling
    // clears, so setting it can start a check of the filled boxes.
    mfFilling = true;
    cmbPlatform->setEditText(QString::fromLocal8Bit(TextOfPlatform(gAtConfig.Platform)));
    if (nPort >= 1 && nPort <= 255)
        cmbComPort->setEditText(QString::number(nPort));
    // A baud rate below 110 becomes 115200, a parity outside 0..2 becomes None, data bits other
    // than 7 become 8, and stop bits other than 2 become 1.
    cmbBaudrate->setEditText(QString::number(rSettings.Baudrate >= 110 ? rSettings.Baudrate : 115200));
    cmbParity->setCurrentIndex(rSettings.Parity >= 0 && rSettings.Parity <= 2 ? rSettings.Parity : 0);
    cmbDataBits->setCurrentIndex(rSettings.DataBits == 7 ? 0 : 1);
    cmbStopBits->setCurrentIndex(rSettings.StopBits == 2 ? 1 : 0);
    mfFilling = false;
    txtTlkFile->setText(QFile::decodeName(rFileName.c_str()));

    // The dialog returns once AnswerCheck accepts or Quit rejects; the finished handler has then
    // stopped and joined any probe.
    return exec();
}

void TfrmComParm::btnOKClick()
{
    // A pending timed check is dropped.
    tmrCheck->stop();   // OK's check covers the boxes as they are
    if (!mpProbe)
    {
        StartProbe(true);
        return;
    }
    // A second OK on the same boxes waits for the first one's check.
    if (mpProbe->fForOK && !mpProbe->fStop && mpProbe->aBoxes == BoxTexts())
        return;
    // Any other probe is not OK's check: it stops, and OK's check starts
    // once its thread has ended.
    mpProbe->fStop = true;
    // ProbeDone starts OK's check only if the boxes still equal maOKBoxes when the stopped run
    // ends.
    mfCheckAgain = true;
    maOKBoxes = BoxTexts();
}

void TfrmComParm::btnFileClick()
{
    // A cancelled file dialog gives an empty name, which leaves the box as it was.
    QString sName = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("Zu Upgrade Files (*.zuf)"));
    if (!sName.isEmpty())
        txtTlkFile->setText(sName);
}
