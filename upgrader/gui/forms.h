#ifndef GLIMMET_FORMS_H
#define GLIMMET_FORMS_H

// Glimmet's four windows: the main form, the usage window, the settings
// dialog and the trace window.

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include <QDialog>
#include <QFont>
#include <QStringList>
#include <QWidget>

#include "atconfig.h"
#include "atupgradeuitarget.h"
#include "platform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QThread;
class QTimer;

extern const char kAppCaption[];   // "Corvane - Device Firmware Upgrade "
extern const char kAppVersion[];   // "(v5.10)"

// The five module pictures at the top of a window; one shows at a time.
class TModelPictures
{
public:
    enum EPicture { QA100, QT300, VN7XX, None, QA152, NUMOF };

    explicit TModelPictures(QWidget *pParent);
    void ShowOnly(int nPicture);   // -1 hides all
    // The picture of a model number; None for a number that names none.
    static int PictureOfPlatform(TTargetPlatform nPlatform);

    QLabel *Images[NUMOF];
};

class TfrmWarning : public QDialog
{
public:
    TfrmWarning();

    TModelPictures Pictures;
    QPushButton *btnAccept;
    QPlainTextEdit *Memo1;
};

// A text box's font, smaller or narrower where needed, so that each of the
// lines fits the box's width without wrapping: the box's own font when they
// fit, else its family's condensed face, else that at smaller sizes.
void FitBoxFont(QWidget *pBox, const QStringList &rLines);
// rFont, or that at smaller sizes, so that each of the lines fits the box's
// width without wrapping; for text that must keep its face.
QFont FittingFont(QWidget *pBox, const QFont &rFont, const QStringList &rLines);

// A fixed-pitch font of rLike's size and weight, for text whose columns are
// laid out with spaces: rPreferred where it is fixed-pitch, else the font
// matcher's stand-in for it, else the first fixed-pitch family installed.
// Where no family is fixed-pitch, the columns stay ragged.
QFont FixedPitchFont(const QFont &rLike, const QFont &rPreferred);
// The same with the desktop's fixed font preferred.
QFont FixedPitchFont(const QFont &rLike);

// What the settings dialog's boxes say.
struct SDialogSettings
{
    int Port;   // -1 for an empty port box
    TCommSettings Settings;
    std::string UpgradeFile;
};

class TfrmComParm : public QDialog
{
public:
    TfrmComParm();
    ~TfrmComParm() override;

    int Run(int nCode, int nPort, const TCommSettings &rSettings, const std::string &rFileName);
    // rReason: the system's reason for a port that failed to open.
    void ShowSettingsError(int nCode, int nPort, const std::string &rReason = std::string());
    void FillComPortList();
    // Starts the check of the boxes, whose probe runs on its own thread;
    // when its answer is valid (and the boxes still say what they said at
    // OK), the model is stored and the dialog ends with OK, else the
    // answer's message shows.
    void btnOKClick();
    void btnFileClick();
    SDialogSettings ReadSettings() const;

    // Model number of a model box text; 0xFFFF when it names none.
    static TTargetPlatform PlatformOfText(const QString &rText);
    // Model box text of a model number.
    static const char *TextOfPlatform(TTargetPlatform nPlatform);
    // 0, 1, 2 for "None", "Odd", "Even", else -1.
    static int ParityOfText(const QString &rText);
    // Message id shown for a settings code, or -1 for none.
    static int MessageOfCode(int nCode);
    // The dialog's text for a settings code: on Linux a port the user may
    // not open is named with the access it lacks and how to get it; other
    // port texts name the device, and rReason is the system's reason for a
    // port that failed to open.
    static std::string SettingsErrorText(int nCode, int nPort, const std::string &rReason = std::string());

    // A typed box is checked once typing pauses this long. Its port probe
    // then runs on a thread of its own (as OK's does), so that no keystroke
    // waits for the port; an answer for boxes that have changed since is
    // dropped.
    static constexpr int CHECK_DELAY_MS = 300;

    // The probe code of a port number (0 opened and closed, 1 no such port,
    // 2 already open, 3 no port object, 4 any other error), with the
    // system's reason in rReason for a port that failed to open. It runs
    // away from the GUI thread: it touches no window and traces nothing, and
    // it should end soon once rfStop is set. Tests put their own here.
    using TPortProbe = std::function<int(int nPortNo, const std::atomic<bool> &rfStop, std::string &rReason)>;
    TPortProbe Probe;
    // The host's probe, with the settling time of a virtual port.
    static int HostProbe(int nPortNo, const std::atomic<bool> &rfStop, std::string &rReason);
    bool Probing() const { return mpProbe != nullptr; }

    TModelPictures Pictures;
    QComboBox *cmbPlatform;
    QComboBox *cmbComPort;
    QComboBox *cmbBaudrate;
    QComboBox *cmbParity;
    QComboBox *cmbStopBits;
    QComboBox *cmbDataBits;
    QLineEdit *txtTlkFile;
    QPushButton *btnFile;
    QTextEdit *RichEdit;
    QCheckBox *chkInLoaderMode;
    QCheckBox *chkAutoMode;
    QPushButton *btnOK;
    QPushButton *btnQuit;
    QTimer *tmrCheck;
    UI8 PortTable[COMPORT_TABLE_SIZE];

private:
    struct SProbeRun;
    // The boxes' texts, which an answer must still match to be shown.
    QStringList BoxTexts() const;
    void CheckTimerDone();
    void StartProbe(bool fForOK);
    void ProbeDone(unsigned nSerial);
    // The check's end once the probe code of the boxes' port is known.
    int FinishCheck(const SDialogSettings &rSettings, int nProbeCode, const std::string &rReason);
    // FinishCheck, and for OK's check with valid settings the dialog's end.
    void AnswerCheck(const SDialogSettings &rSettings, int nProbeCode, const std::string &rReason, bool fForOK);
    // Asks a running probe to stop; its answer is dropped.
    void StopProbe();
    // Waits until no probe thread runs.
    void JoinProbe();

    bool mfFilling;   // controls being set by Run: their changes check nothing
    std::unique_ptr<SProbeRun> mpProbe;   // the probe running now, if any
    unsigned mnProbeSerial = 0;
    bool mfCheckAgain = false;   // boxes changed while a probe ran
    QStringList maOKBoxes;   // OK pressed on these boxes while another probe ended
};

class TfrmTrace : public QWidget
{
public:
    TfrmTrace();
    ~TfrmTrace() override;

    int OpenLog(const char *pFileName);
    void AddLine(const char *pLine);
    // Whether a trace line goes anywhere: the window or the log.
    bool Tracing() const { return WindowOn || LogFile; }
    FILE *GetLogFile() const { return LogFile; }
    // A write to the log failed: the log is not whole.
    bool LogWriteFailed() const { return mfLogWriteFailed; }

    QPlainTextEdit *TraceMemo;
    FILE *LogFile;
    UI8 WindowOn;

private:
    // Flushes the log; the first failure is told on standard error.
    void CheckLogWritten();

    std::string msLogName;
    bool mfLogWriteFailed = false;
};

class TfrmMain : public QWidget
{
public:
    // The start-up flow shows the other three windows. Without a user
    // (fUserPresent false) no window waits: the program ends and says why.
    TfrmMain(TfrmWarning &rWarning, TfrmComParm &rComParm, TfrmTrace &rTrace, bool fUserPresent);

    void tmrStartupTimer();
    bool RunUpgrade();
    // The settings loop: true when the dialog's settings were stored, false
    // when the user quit.
    bool EditSettings(int nCode);
    void btnOKClick();
    void btnCancelClick();

    UI8 CloseRequested;

    AtUpgradeUITarget Ui;
    TModelPictures Pictures;
    QTextEdit *RichEdit;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QProgressBar *ProgressBar1;
    QProgressBar *ProgressBar2;

protected:
    void closeEvent(QCloseEvent *pEvent) override;

private:
    // Start-up steps; false when the start-up ends there.
    void ShowModelPictures();
    bool ReadCommandLine();
    bool SettingsReady();
    // Ends the program with nCode where no user can answer what would wait.
    void EndWithoutUser(int nCode, const std::string &rReason);
    // Ends the start-up before any run: after Quit, or on a close request.
    void QuitStartup();
    // The exit status of leaving by Quit or by closing the window.
    int QuitStatus() const;

    TfrmWarning &mrWarning;
    TfrmComParm &mrComParm;
    TfrmTrace &mrTrace;
    bool mfUpgraded = false;   // a run (with its test) has succeeded
    bool mfUserPresent;
};

// Text as a number, as the settings dialog reads its boxes.
int BoxInt(const QString &rText);

#endif
