// The program's own rules: COM numbers and devices, the exit status, the
// settings dialog's texts and its check, the message view of the main form,
// the trace output and the failure box.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "atupgradeuitarget.h"
#include "forms.h"
#include "glimmetapp.h"
#include "portaccess.h"
#include "qtapp.h"
#include "serialporttarget.h"
#include "uimessages.h"
#include "unattended.h"

namespace {

QApplication &App()
{
    return TestApp();
}

// Keeps every trace line.
struct TTraceRecorder : TPlatformOps
{
    std::vector<std::string> aLines;
    void TraceLine(const char *pLine) override { aLines.push_back(pLine); }
};

TEST(ComPortMap, NumbersNameDevicesBothWays)
{
    unsetenv("GLIMMET_COM200");
    const struct { int n; const char *pPath; } aCases[] = {
        { 1, "/dev/ttyS0" }, { 16, "/dev/ttyS15" }, { 17, "/dev/ttyUSB0" }, { 80, "/dev/ttyUSB63" },
        { 81, "/dev/ttyACM0" }, { 144, "/dev/ttyACM63" }, { 145, "/dev/ttyAMA0" }, { 160, "/dev/ttyAMA15" },
    };
    for (const auto &c : aCases)
    {
        EXPECT_EQ(ComPortDevice(c.n), c.pPath) << c.n;
        EXPECT_EQ(ComPortNumberOfDevice(c.pPath), c.n) << c.pPath;
    }
    for (int n : { 0, -1, 161, 255, 256 })
        EXPECT_EQ(ComPortDevice(n), "") << n;
    for (const char *p : { "/dev/ttyS16", "/dev/ttyS", "/dev/ttyS01", "/dev/ttyUSB1x", "/dev/pts/3", "/dev/ttyUSB1234" })
        EXPECT_EQ(ComPortNumberOfDevice(p), 0) << p;

    // The environment links any number to any device, and outranks the map.
    setenv("GLIMMET_COM200", "/tmp/some-pty", 1);
    setenv("GLIMMET_COM17", "/dev/ttyS3", 1);
    EXPECT_EQ(ComPortDevice(200), "/tmp/some-pty");
    EXPECT_EQ(ComPortDevice(17), "/dev/ttyS3");
    unsetenv("GLIMMET_COM200");
    unsetenv("GLIMMET_COM17");
}

TEST(ComPortMap, ProbeAndOpenOfAMissingDevice)
{
    setenv("GLIMMET_COM201", "/nonexistent/tty", 1);
    EXPECT_EQ(ProbeComPort(201), 1);
    EXPECT_EQ(ProbeComPort(161), 1);   // no device for the number
    TSerialPortTarget port(nullptr);
    gAtConfig.Virtual = 0;
    EXPECT_FALSE(port.Open("201", 115200, 5, 1, 8));
    EXPECT_FALSE(port.IsOpen());
    UI8 a[4];
    EXPECT_EQ(port.GetBlock(a, 4), 0);
    EXPECT_EQ(port.PutBlock(a, 4), 4);
    EXPECT_FALSE(port.GetCTS());
    gAtConfig.Virtual = 1;
    unsetenv("GLIMMET_COM201");
}

TEST(ExitStatus, KeepsEightBitsWithoutTurningFailureIntoSuccess)
{
    const struct { int nCode, nStatus; } aCases[] = {
        { 0, 0 }, { 1, 1 }, { 255, 255 }, { 1000, 232 }, { 256, 255 }, { 512, 255 }, { 257, 1 },
    };
    for (const auto &c : aCases)
        EXPECT_EQ(PosixExitCode(c.nCode), c.nStatus) << c.nCode;
}

TEST(SettingsDialog, ModelAndParityTexts)
{
    const struct { const char *pText; TTargetPlatform n; } aModels[] = {
        { "QA100", 0 }, { "QA120", 1 }, { "QT300", 2 }, { "QA1XX", 3 }, { "VN7XX", 4 }, { "QA15X", 5 },
        { "VN7XX_PE", 6 }, { "QT300(9600)", 0xFFFF }, { "Unknown Platform", 0xFFFF }, { "qa100", 0xFFFF },
        { "", 0xFFFF },
    };
    for (const auto &m : aModels)
        EXPECT_EQ(TfrmComParm::PlatformOfText(QString::fromLatin1(m.pText)), m.n) << m.pText;
    EXPECT_STREQ(TfrmComParm::TextOfPlatform(6), "VN7XX_PE");
    EXPECT_STREQ(TfrmComParm::TextOfPlatform(7), "Unknown Platform");
    EXPECT_EQ(TfrmComParm::ParityOfText("None"), 0);
    EXPECT_EQ(TfrmComParm::ParityOfText("Even"), 2);
    EXPECT_EQ(TfrmComParm::ParityOfText("even"), -1);
}

TEST(SettingsDialog, ShowsTheMessageOfEachCode)
{
    App();
    gAtConfig.Virtual = 0;
    TfrmComParm dlg;
    unsetenv("GLIMMET_COM17");
    unsetenv("GLIMMET_COM255");
    setenv("GLIMMET_COM200", "/dev/null", 1);
    // The port texts name the device that the COM number maps to, and how
    // to map it to another; one that fails to open gives the system's reason.
    const struct
    {
        int nCode, nPort;
        const char *pReason;
        const char *pText;
    } aCases[] = {
        { SETTINGS_BAD_PORT + 1, 17, "",
          "COM port does not exist: there is no /dev/ttyUSB0 on this system.\n"
          "GLIMMET_COM17=<device> in the environment maps the number to another device." },
        { SETTINGS_BAD_PORT + 1, 255, "",
          "COM port does not exist: there is no COM255 on this system.\n"
          "GLIMMET_COM255=<device> in the environment maps the number to another device." },
        { SETTINGS_BAD_PORT + 2, 17, "",
          "COM port is already open: another program holds /dev/ttyUSB0.\n"
          "Close that program (usually a modem manager or a terminal program) and try again." },
        { SETTINGS_BAD_PORT + 4, 200, "Inappropriate ioctl for device",
          "COM port cannot be opened: /dev/null: Inappropriate ioctl for device.\n"
          "It may be no serial port, or one with no hardware behind it; GLIMMET_COM200=<device> maps the number "
          "to the module's device." },
        { SETTINGS_BAD_PORT + 4, 17, "",
          "COM port cannot be opened: /dev/ttyUSB0: the system gave no reason.\n"
          "It may be no serial port, or one with no hardware behind it; GLIMMET_COM17=<device> maps the number "
          "to the module's device." },
        { SETTINGS_BAD_PORT + 3, 17, "",
          "COM port cannot be opened: /dev/ttyUSB0: no port object could be made.\n"
          "It may be no serial port, or one with no hardware behind it; GLIMMET_COM17=<device> maps the number "
          "to the module's device." },
        { 77, 255, "", "" },
    };
    for (const auto &c : aCases)
    {
        dlg.ShowSettingsError(c.nCode, c.nPort, c.pReason);
        EXPECT_FALSE(dlg.RichEdit->isHidden()) << c.nCode;
        EXPECT_EQ(dlg.RichEdit->toPlainText().toStdString(), c.pText) << c.nCode;
    }
    unsetenv("GLIMMET_COM200");
    dlg.ShowSettingsError(SETTINGS_OK, 255);
    EXPECT_TRUE(dlg.RichEdit->isHidden());

    // An empty port box is code 256, whatever else holds: OK shows it at
    // once and the dialog stays.
    dlg.cmbComPort->setEditText(QString());
    dlg.btnOKClick();
    EXPECT_EQ(dlg.RichEdit->toPlainText(), "COM port is invalid, should be between 1 and 255");
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_FALSE(dlg.Probing());
    gAtConfig.Virtual = 1;
}

// A message taller than the box opens at its first line, which says what
// is wrong: whether it is set while the dialog shows or before it opens.
TEST(SettingsDialog, MessageShowsFromItsFirstLine)
{
    App();
    // A device named by its stable path is long; its text takes more lines
    // than the box shows.
    const std::string sDevice = "/dev/serial/by-id/usb-Silicon_Labs_CP2102N_USB_to_UART_Bridge_Controller_"
                                "4c2c0bd8a9a8eb11a0b1c1a4b8b4c8f3-if00-port0";
    setenv("GLIMMET_COM200", sDevice.c_str(), 1);
    for (bool fShownFirst : { true, false })
    {
        TfrmComParm dlg;
        if (fShownFirst)
        {
            dlg.show();
            QApplication::processEvents();
        }
        dlg.ShowSettingsError(SETTINGS_OK, 200);
        dlg.ShowSettingsError(SETTINGS_BAD_PORT + 4, 200, "Input/output error");
        dlg.show();
        QApplication::processEvents();
        QScrollBar *pBar = dlg.RichEdit->verticalScrollBar();
        ASSERT_GT(pBar->maximum(), 0) << "the text fits the box: it shows no fault";
        EXPECT_EQ(pBar->value(), 0) << fShownFirst;
        QTextCursor top = dlg.RichEdit->cursorForPosition(QPoint(0, 0));
        EXPECT_EQ(top.blockNumber(), 0) << fShownFirst;
        EXPECT_LT(top.position(), 20) << fShownFirst;
        EXPECT_TRUE(dlg.RichEdit->toPlainText().startsWith(QString::fromStdString("COM port cannot be opened: " + sDevice)));
        dlg.hide();
    }
    unsetenv("GLIMMET_COM200");
}

// The host's probe of what the port box names, as the user meets it: the
// device's text with the system's reason.
TEST(SettingsDialog, HostProbeGivesTheDeviceAndTheSystemsReason)
{
    App();
    TQtPlatformOps ops(true);
    TPlatformScope scope(&ops);
    gAtConfig.Virtual = 0;
    const struct
    {
        const char *pDevice;
        const char *pText;
    } aCases[] = {
        { "/dev/null",
          "COM port cannot be opened: /dev/null: Inappropriate ioctl for device.\nIt may be no serial port, or one "
          "with no hardware behind it; GLIMMET_COM200=<device> maps the number to the module's device." },
        { "/nonexistent/ttyUSB9",
          "COM port does not exist: there is no /nonexistent/ttyUSB9 on this system.\n"
          "GLIMMET_COM200=<device> in the environment maps the number to another device." },
    };
    for (const auto &c : aCases)
    {
        setenv("GLIMMET_COM200", c.pDevice, 1);
        TfrmComParm dlg;
        dlg.show();
        dlg.cmbComPort->setEditText("200");
        QElapsedTimer t;
        t.start();
        while ((dlg.tmrCheck->isActive() || dlg.Probing()) && t.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        EXPECT_EQ(dlg.RichEdit->toPlainText().toStdString(), c.pText) << c.pDevice;
        dlg.hide();
    }
    unsetenv("GLIMMET_COM200");
    gAtConfig.Virtual = 1;
}

// No port text names another operating system's tools or "this PC".
TEST(SettingsDialog, PortTextsAreLinuxTexts)
{
    for (int nCode = SETTINGS_BAD_PORT; nCode <= SETTINGS_BAD_PORT + 4; nCode++)
    {
        std::string s = UpgradeUI().GetText(TfrmComParm::MessageOfCode(nCode));
        for (const char *pWord : { "PC", "Activesync", "Hotsync", "synchronisation" })
            EXPECT_EQ(s.find(pWord), std::string::npos) << nCode << ": " << s;
    }
}

// Joining the device's group is advised only where the group may read and
// write it and is not root's; otherwise the owner and the mode are named
// with what helps.
TEST(SettingsDialog, PermissionAdviceFollowsModeAndGroup)
{
    const std::string sJoinDialout = "Add yourself to that group (sudo usermod -aG dialout $USER), log out and in "
                                     "again, and try again.";
    const std::string sUdev = "Joining its group would not help. A udev rule that gives the device to a group of "
                              "yours does, for example\nKERNEL==\"ttyS0\", GROUP=\"dialout\", MODE=\"0660\" in "
                              "/etc/udev/rules.d/;\nor ask the administrator for access.";
    const struct
    {
        unsigned nMode;
        const char *pGroup;
        unsigned nGid;
        bool fNoRead, fNoWrite;
        const char *pFirstLine;
        const std::string &rAdvice;
    } aCases[] = {
        { S_IFCHR | 0600, "root", 0, true, true,
          "you may not read and write /dev/ttyS0 (owner root, group root, mode crw-------).", sUdev },
        { S_IFCHR | 0660, "dialout", 20, true, true,
          "you may not read and write /dev/ttyS0 (it belongs to the group dialout).", sJoinDialout },
        { S_IFCHR | 0660, "root", 0, true, true,
          "you may not read and write /dev/ttyS0 (owner root, group root, mode crw-rw----).", sUdev },
        { S_IFCHR | 0620, "tty", 5, true, false,
          "you may not read /dev/ttyS0 (owner root, group tty, mode crw--w----).", sUdev },
        { S_IFCHR | 0640, "dialout", 20, false, true,
          "you may not write /dev/ttyS0 (owner root, group dialout, mode crw-r-----).", sUdev },
        { S_IFCHR | 0000, "dialout", 20, true, true,
          "you may not read and write /dev/ttyS0 (owner root, group dialout, mode c---------).", sUdev },
    };
    for (const auto &c : aCases)
    {
        SDeviceAccess access{ "/dev/ttyS0", c.nMode, "root", c.pGroup, c.nGid, c.fNoRead, c.fNoWrite };
        EXPECT_EQ(PortAccessAdvice(access), "COM port cannot be opened: " + std::string(c.pFirstLine) + "\n" + c.rAdvice)
            << std::oct << c.nMode << " " << c.pGroup;
    }
}

// A udev rule matches the device, never a link to it: the example names the
// device that a /dev/serial/by-id link leads to.
TEST(SettingsDialog, PermissionAdviceNamesTheDeviceBehindALink)
{
    char aDir[] = "/tmp/glimmet-link-XXXXXX";
    ASSERT_NE(mkdtemp(aDir), nullptr);
    const std::string sDevice = std::string(aDir) + "/ttyUSB9";
    const std::string sLink = std::string(aDir) + "/usb-Corvane_QA100-if00-port0";
    int fd = open(sDevice.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_EQ(symlink(sDevice.c_str(), sLink.c_str()), 0);
    SDeviceAccess access;
    DeviceAccessOf(sLink, access);
    unlink(sLink.c_str());
    unlink(sDevice.c_str());
    rmdir(aDir);
    EXPECT_EQ(access.Path, sLink);
    EXPECT_EQ(access.KernelName, "ttyUSB9");
    access.Mode = S_IFCHR | 0600;
    access.Gid = 0;
    for (const std::string &sAdvice : { PortAccessAdvice(access), OpenFailureAdvice(access) })
        EXPECT_NE(sAdvice.find("\nKERNEL==\"ttyUSB9\", GROUP="), std::string::npos) << sAdvice;
}

TEST(SettingsDialog, EnterInTheFileBoxOpensNoFileDialog)
{
    App();
    gAtConfig.Virtual = 0;
    TfrmComParm dlg;
    QObject::disconnect(dlg.btnFile, nullptr, nullptr, nullptr);
    bool fClicked = false;
    QObject::connect(dlg.btnFile, &QPushButton::clicked, [&]() { fClicked = true; });
    dlg.show();
    dlg.txtTlkFile->setFocus();
    QApplication::processEvents();
    for (int nKey : { Qt::Key_Return, Qt::Key_Enter })
    {
        QKeyEvent press(QEvent::KeyPress, nKey, Qt::NoModifier);
        QApplication::sendEvent(dlg.txtTlkFile, &press);
    }
    QApplication::processEvents();
    EXPECT_FALSE(fClicked);
    dlg.hide();
    gAtConfig.Virtual = 1;
}

TEST(MainFormUi, LinesInTheirColoursAndBars)
{
    App();
    TTraceRecorder trace;
    TPlatformScope scope(&trace);
    AtUpgradeUITarget ui;
    // Nothing set: nothing is shown, and nothing traced.
    ui.Print(86);
    ui.PrintInt(66, 3);
    ui.PrintStr(86, "x");
    ui.PrintArgs(86, 1, 2, 3, 4, 5);
    EXPECT_TRUE(trace.aLines.empty());
    QTextEdit view;
    QPushButton button;
    QProgressBar bar1, bar2;
    ui.RichEdit = &view;
    ui.Button = &button;
    ui.SetProgressBar1(&bar1);
    ui.SetProgressBar2(&bar2);
    EXPECT_TRUE(bar1.isHidden());

    ui.PrintStr(67, "x");    // maroon
    ui.PrintStr(86, "plain"); // blue
    ui.Print(22);            // red
    ui.Print(87);            // never shown
    ui.PrintInt(100, 1);
    QTextDocument *pDoc = view.document();
    ASSERT_EQ(pDoc->blockCount(), 3);
    EXPECT_EQ(trace.aLines, (std::vector<std::string>{ "###UI### DEBUG: x", "###UI### plain",
                                                        "###UI### Failed to synchronise with the device, retrying..." }));
    const struct { const char *pText; QColor colour; } aLines[] = {
        { "DEBUG: x", QColor(128, 0, 0) },
        { "plain", QColor(0, 0, 255) },
        { "Failed to synchronise with the device, retrying...", QColor(255, 0, 0) },
    };
    for (int i = 0; i < 3; i++)
    {
        QTextBlock b = pDoc->findBlockByNumber(i);
        EXPECT_EQ(b.text(), aLines[i].pText);
        EXPECT_EQ(b.begin().fragment().charFormat().foreground().color(), aLines[i].colour) << i;
    }

    ui.ShowButton(18, false);
    EXPECT_EQ(button.text(), "Start Upgrade");
    EXPECT_FALSE(button.isEnabled());
    ui.ShowButton(99, true);
    EXPECT_EQ(button.text(), "GetText");

    ui.Progress2Start(0, 0);   // an empty upgrade: an empty bar
    EXPECT_EQ(bar2.maximum(), 0);
    ui.Progress2Start(10, 500);
    ui.Progress2Set(40);
    EXPECT_EQ(bar2.value(), 40);
    EXPECT_EQ(bar2.minimum(), 10);
    ui.Progress2Hide();
    EXPECT_TRUE(bar2.isHidden());
}

// Typing into the port box never waits for the port: the check (with its
// probe) runs once, after typing pauses.
TEST(SettingsDialog, ProbesOnceTypingPauses)
{
    App();
    struct TProbeCounter : TPlatformOps
    {
        std::atomic<int> nProbes{ 0 };   // the probe runs on a thread of its own
        int ProbePort(int) override
        {
            nProbes++;
            return 1;
        }
    } ops;
    TPlatformScope scope(&ops);
    gAtConfig.Virtual = 0;
    TfrmComParm dlg;
    dlg.show();
    QLineEdit *pEdit = dlg.cmbComPort->lineEdit();
    pEdit->setFocus();
    for (const char *pKey : { "1", "2", "7" })
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (pKey[0] - '0'), Qt::NoModifier, QString::fromLatin1(pKey));
        QApplication::sendEvent(pEdit, &press);
        QApplication::processEvents();
        EXPECT_EQ(ops.nProbes, 0) << pKey;
    }
    EXPECT_EQ(dlg.cmbComPort->currentText(), "127");
    QElapsedTimer t;
    t.start();
    while (ops.nProbes == 0 && t.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // And only once: no second check is left pending.
    t.restart();
    while (t.elapsed() < 3 * TfrmComParm::CHECK_DELAY_MS)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(ops.nProbes, 1);
    EXPECT_EQ(dlg.RichEdit->toPlainText().toStdString(),
              "COM port does not exist: there is no " + ComPortDevice(127) + " on this system.\n"
              "GLIMMET_COM127=<device> in the environment maps the number to another device.");
    dlg.hide();
    gAtConfig.Virtual = 1;
}

// Nothing traced, nothing formatted: 0. With the trace window on, the
// line's length.
TEST(TraceWindow, TracePrintfGivesZeroWhenNothingIsTraced)
{
    App();
    TQtPlatformOps ops(true);
    TPlatformScope scope(&ops);
    EXPECT_EQ(TracePrintf("no trace form %d", 1), 0);
    TfrmTrace trace;
    ops.Attach(nullptr, &trace);
    EXPECT_EQ(TracePrintf("off %d", 2), 0);
    EXPECT_EQ(trace.TraceMemo->toPlainText(), "");
    trace.WindowOn = 1;
    EXPECT_EQ(TracePrintf("on %d", 3), 4);
    EXPECT_EQ(trace.TraceMemo->toPlainText(), "on 3");
    ops.Attach(nullptr, nullptr);
}

// File names reach the window in the locale's encoding (UTF-8), not byte
// by byte.
TEST(MainFormUi, TextOutsideAsciiShowsAsTyped)
{
    App();
    const char kPath[] = "T\xC3\xA9l\xC3\xA9" "chargements/fw.zuf";
    AtUpgradeUITarget ui;
    QTextEdit view;
    QPushButton button;
    ui.RichEdit = &view;
    ui.Button = &button;
    ui.PrintStr(3, kPath);
    EXPECT_EQ(view.toPlainText().toStdString(), std::string("Upgrade file is: ") + kPath);
    TfrmTrace trace;
    trace.WindowOn = 1;
    trace.AddLine(kPath);
    EXPECT_EQ(trace.TraceMemo->toPlainText().toStdString(), kPath);
}

// Where no user can answer, the failure box ends the program with 232 and
// its text instead of waiting.
TEST(FailureBoxDeathTest, WithoutAUserEndsTheProgramWithItsText)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(10);   // a box that waited after all fails the test, it does not hang it
            TQtPlatformOps ops(false);
            ops.AssertBox("impossible state");
        },
        ::testing::ExitedWithCode(232), "glimmet: no user can answer the failure box: impossible state");
}

// The trace window has no close button: shown or not, it must not keep the
// program running once the main window has closed.
TEST(TraceWindow, DoesNotOutliveTheMainWindow)
{
    QApplication &app = App();
    QWidget main;
    TfrmTrace trace;
    trace.WindowOn = 1;
    main.show();
    trace.show();
    QTimer::singleShot(0, &main, [&]() { main.close(); });
    QTimer::singleShot(10000, &main, []() { QCoreApplication::exit(7); });
    EXPECT_EQ(app.exec(), 0);
    trace.AddLine("after");
    EXPECT_EQ(trace.TraceMemo->toPlainText(), "after");
}

// On standard error a failed run's closing line names the port, where no
// failure line of the run has named it already; the window keeps the line
// as it is.
TEST(MainFormUi, ClosingLineOfAFailedRunNamesItsPortOnStandardError)
{
    App();
    const AtConfig saved = gAtConfig;
    setenv("GLIMMET_COM7", "/dev/ttyUSB9", 1);
    gAtConfig.SetComPort(7);
    AtUpgradeUITarget ui;
    QTextEdit view;
    QPushButton button;
    ui.RichEdit = &view;
    ui.Button = &button;
    // Two runs, as MULTI makes them: the first tells of its port in a
    // failure line, the second does not.
    testing::internal::CaptureStderr();
    ui.PrintStr(UIMSG_FAIL, "COM7 (/dev/ttyUSB9): the line was lost (hang-up or device removed)");
    ui.PrintStr(UIMSG_UPGRADE_FAILED, "ZUF_COMPORT_OPENFAIL");
    ui.Print(UIMSG_UNEXPECTED_NACK);
    ui.PrintStr(UIMSG_UPGRADE_FAILED, "ZUF_NOT_ACK");
    std::string sStderr = testing::internal::GetCapturedStderr();
    unsetenv("GLIMMET_COM7");
    gAtConfig = saved;

    EXPECT_EQ(sStderr, "glimmet: FAIL: COM7 (/dev/ttyUSB9): the line was lost (hang-up or device removed)\n"
                       "glimmet: ERROR: Failed to upgrade with resultcode ZUF_COMPORT_OPENFAIL\n"
                       "glimmet: Unexpected NACK\n"
                       "glimmet: ERROR: Failed to upgrade with resultcode ZUF_NOT_ACK on COM7 (/dev/ttyUSB9)\n");
    EXPECT_EQ(view.toPlainText().toStdString(),
              "FAIL: COM7 (/dev/ttyUSB9): the line was lost (hang-up or device removed)\n"
              "ERROR: Failed to upgrade with resultcode ZUF_COMPORT_OPENFAIL\n"
              "Unexpected NACK\n"
              "ERROR: Failed to upgrade with resultcode ZUF_NOT_ACK");
}

// A text of several lines reaches standard error as one "glimmet: " line
// for each of its lines, none empty and none running into the next.
TEST(StandardError, EachLineOfATextIsALineOfItsOwn)
{
    const struct { const char *pText, *pStderr; } aCases[] = {
        { "one", "glimmet: one\n" },
        { "one\ntwo", "glimmet: one\nglimmet: two\n" },
        { "\none\n\n\ntwo\n", "glimmet: one\nglimmet: two\n" },
        { "", "" },
    };
    for (const auto &c : aCases)
    {
        testing::internal::CaptureStderr();
        TellStandardError(c.pText);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.pStderr) << c.pText;
    }
}

} // namespace
