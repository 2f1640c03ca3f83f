#ifndef GLIMMETAPP_H
#define GLIMMETAPP_H

// The program around the forms: its host operations over Qt, the windows
// it owns, its arguments and its exit status.

#include <vector>

#include "closesignal.h"
#include "forms.h"
#include "platform.h"

class TQtPlatformOps : public TPlatformOps
{
public:
    // fUserPresent false: the failure box waits for no one; the program
    // ends with its text.
    explicit TQtPlatformOps(bool fUserPresent);

    bool PumpMessages(UI32 nWaitMs) override;
    void SleepMs(UI32 nMs) override;
    int ProbePort(int nPortNo) override;
    int ProbePortWithReason(int nPortNo, std::string &rReason) override;
    void ScanComPorts(UI8 *pTable) override;
    TSerialPortBase *NewSerialPort(TSerialOnRxData *pHandler) override;
    const char *OsName() override;
    void AssertBox(const char *pText) override;
    bool Tracing() override;
    void TraceLine(const char *pLine) override;
    void EnableTraceWindow() override;

    // The windows whose state the operations read; until then no close
    // request is seen and nothing is traced.
    void Attach(TfrmMain *pMain, TfrmTrace *pTrace);

protected:
    // The sleep itself, once SleepMs has cut it for a closing window; a
    // test notes here what was asked instead of timing it.
    virtual void SleepCutMs(UI32 nMs);

private:
    bool Closing() const;

    bool mfUserPresent;
    TfrmMain *mpMain;
    TfrmTrace *mpTrace;
};

// Glimmet's application: its host operations, installed before any window
// is built, and its four windows. The main form's user interface is the
// process's one (gUpgradeUI) while the application lives.
class TGlimmetApp
{
public:
    explicit TGlimmetApp(bool fUserPresent);
    ~TGlimmetApp();
    TGlimmetApp(const TGlimmetApp &) = delete;
    TGlimmetApp &operator=(const TGlimmetApp &) = delete;

    // Shows the main window and runs the message loop; the exit code (a
    // failure when the log could not be written whole).
    int Run();

    TQtPlatformOps Ops;

private:
    TPlatformScope mOpsScope;

public:
    TfrmTrace Trace;
    TfrmWarning Warning;
    TfrmComParm ComParm;
    TfrmMain Main;

private:
    TCloseOnSignal mCloseOnSignal;
};

// The program path and the arguments left after Qt took its own.
const std::vector<const char *> &GlimmetArguments();
void SetGlimmetArguments(int argc, char **argv);

// Exit code of a run that failed or was cut short, and of a start-up that
// ended before any run under AUTOEXIT or without a user.
constexpr int GLIMMET_FAILURE_EXIT = 1000;

// A process status keeps 8 bits: the low byte of the code, and 255 for a
// failure whose low byte would read as success (1000 exits as 232).
int PosixExitCode(int nCode);

#endif
