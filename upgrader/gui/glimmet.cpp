// Glimmet: writes a ".zuf" upgrade file into a module over a serial port.

#include <csignal>

#include <QApplication>

#include "glimmetapp.h"
#include "unattended.h"

int main(int argc, char **argv)
{
    // A log write past a file-size limit then fails with EFBIG and is told
    // as a failed write, instead of killing the program in mid-upgrade.
    signal(SIGXFSZ, SIG_IGN);
    QuietQtMessages();
    ChooseQtPlatform(argc, argv);
    QApplication app(argc, argv);
    // Qt has taken its own options (-platform and the like) out of argv.
    SetGlimmetArguments(argc, argv);

    int nResult;
    {
        TGlimmetApp glimmet(UserCanAnswer());
        nResult = glimmet.Run();
    }
    return PosixExitCode(nResult);
}
