#ifndef GLIMMETAPP_H
#define GLIMMETAPP_H

// The program around the forms: its host operations over Qt, its arguments
// and its exit status.

#include <vector>

#include "platform.h"

class TQtPlatformOps : public TPlatformOps
{
public:
    bool PumpMessages(UI32 nWaitMs) override;
    int ProbePort(int nPortNo) override;
    void ScanComPorts(UI8 *pTable) override;
    TSerialPortBase *NewSerialPort(TSerialOnRxData *pHandler) override;
    const char *OsName() override;
    void AssertBox(const char *pText) override;
    void TraceLine(const char *pLine) override;
    void EnableTraceWindow() override;
};

// The program path and the arguments left after Qt took its own.
const std::vector<const char *> &GlimmetArguments();
void SetGlimmetArguments(int argc, char **argv);

// A process status keeps 8 bits: the low byte of the code, and 255 for a
// failure whose low byte would read as success (1000 exits as 232).
int PosixExitCode(int nCode);

#endif
