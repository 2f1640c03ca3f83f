// Glimmet: writes a ".zuf" upgrade file into a module over a serial port.

#include <QApplication>

#include "forms.h"
#include "glimmetapp.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Qt has taken its own options (-platform and the like) out of argv.
    SetGlimmetArguments(argc, argv);

    TQtPlatformOps ops;
    TPlatformScope scope(&ops);

    int nResult;
    {
        TfrmMain frmMain;
        TfrmWarning frmWarning;
        TfrmComParm frmComParm;
        TfrmTrace frmTrace;
        frmMain.show();
        nResult = app.exec();
    }
    return PosixExitCode(nResult);
}
