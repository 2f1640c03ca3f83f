#ifndef GLIMMET_FORMS_H
#define GLIMMET_FORMS_H

// Glimmet's four windows: the main form, the usage window, the settings
// dialog and the trace window.

#include <cstdio>
#include <string>

#include <QDialog>
#include <QWidget>

#include "atconfig.h"
#include "platform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTextEdit;
class AtUpgradeUITarget;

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

class TfrmMain : public QWidget
{
public:
    TfrmMain();
    ~TfrmMain() override;

    void tmrStartupTimer();
    bool RunUpgrade();
    void EditSettings(int nCode);
    void btnOKClick();
    void btnCancelClick();

    // Exit status of the process once the message loop ends.
    int ExitCode;
    UI8 CloseRequested;

    TModelPictures Pictures;
    QTextEdit *RichEdit;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QProgressBar *ProgressBar1;
    QProgressBar *ProgressBar2;

protected:
    void closeEvent(QCloseEvent *pEvent) override;
};

class TfrmWarning : public QDialog
{
public:
    TfrmWarning();

    TModelPictures Pictures;
    QPushButton *btnAccept;
    QPlainTextEdit *Memo1;
};

class TfrmComParm : public QDialog
{
public:
    TfrmComParm();

    int Run(int nCode, int nPort, const TCommSettings &rSettings, const std::string &rFileName);
    int CheckSettings();
    void ShowSettingsError(int nCode);
    void FillComPortList();
    void btnOKClick();
    void btnFileClick();

    // Model number of a model box text; 0xFFFF when it names none.
    static TTargetPlatform PlatformOfText(const QString &rText);
    // Model box text of a model number.
    static const char *TextOfPlatform(TTargetPlatform nPlatform);
    // 0, 1, 2 for "None", "Odd", "Even", else -1.
    static int ParityOfText(const QString &rText);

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
    UI8 PortTable[COMPORT_TABLE_SIZE];

private:
    bool mfFilling;   // controls being set by Run: their changes check nothing
};

class TfrmTrace : public QWidget
{
public:
    TfrmTrace();
    ~TfrmTrace() override;

    int OpenLog(const char *pFileName);
    void AddLine(const char *pLine);
    FILE *GetLogFile() const { return LogFile; }

    QPlainTextEdit *TraceMemo;
    FILE *LogFile;
    UI8 WindowOn;
};

extern TfrmMain *gfrmMain;
extern TfrmWarning *gfrmWarning;
extern TfrmComParm *gfrmComParm;
extern TfrmTrace *gfrmTrace;

// Text as a number, as the settings dialog reads its boxes.
int BoxInt(const QString &rText);

#endif
