// The application: host operations, the four windows, arguments, exit status.

#include "glimmetapp.h"

#include <QApplication>

TGlimmetApp::TGlimmetApp(bool fUserPresent)
    : Ops(fUserPresent), mOpsScope(&Ops), Main(Warning, ComParm, Trace, fUserPresent), mCloseOnSignal([this]() {
          // A modal window in front ends first, so that the start-up goes no further.
          if (QWidget *pModal = QApplication::activeModalWidget())
              pModal->close();
          Main.close();
      })
{
    Ops.Attach(&Main, &Trace);
    gUpgradeUI = &Main.Ui;
}

TGlimmetApp::~TGlimmetApp()
{
    if (gUpgradeUI == &Main.Ui)
        gUpgradeUI = nullptr;
    Ops.Attach(nullptr, nullptr);
}

int TGlimmetApp::Run()
{
    Main.show();
    int nResult = QApplication::exec();
    // A log that is not whole is no success, whatever the run did.
    return nResult == 0 && Trace.LogWriteFailed() ? GLIMMET_FAILURE_EXIT : nResult;
}

namespace {

std::vector<const char *> gaArguments;

} // namespace

const std::vector<const char *> &GlimmetArguments()
{
    return gaArguments;
}

void SetGlimmetArguments(int argc, char **argv)
{
    gaArguments.assign(argv, argv + argc);
}

int PosixExitCode(int nCode)
{
    int nLow = nCode & 0xFF;
    return nCode != 0 && nLow == 0 ? 255 : nLow;
}
