// Glimmet: writes a ".zuf" upgrade file into a module over a serial port.

#include <QApplication>

#include "glimmetapp.h"
#include "unattended.h"

int main(int argc, char **argv)
{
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
