#ifndef PLATFORM_H
#define PLATFORM_H

// The few plain operations through which Glimmet's engine reaches its host:
// the message pump with the close request, the port list and probe, file
// tests, the tick count, sleeping, the operating-system name, the failure box
// and the trace output. TPlatformOps carries a working default for a plain
// Linux process; a GUI or a test derives from it, overrides what it needs and
// installs the object with PlatformSetOps (or a TPlatformScope).

#include <string>

#include "hookscope.h"
#include "zufresult.h"

class TSerialPortBase;
class TSerialOnRxData;

class TPlatformOps
{
public:
    virtual ~TPlatformOps();

    // Lets pending events run (received serial data among them) and says
    // whether the main window is being closed. nWaitMs > 0 lets it block for
    // at most that long when nothing is pending; 0 never blocks.
    virtual bool PumpMessages(UI32 nWaitMs);
    // Millisecond counter, unsigned 32-bit, wrapping.
    virtual UI32 TickCount();
    virtual void SleepMs(UI32 nMs);

    // Probe code of a serial port: 0 opened and closed, 1 no such port,
    // 2 already open, 3 no port object, 4 any other error.
    virtual int ProbePort(int nPortNo);
    // ProbePort, and for a port that fails to open the system's reason in
    // rReason (left empty where the host knows none, as by default).
    virtual int ProbePortWithReason(int nPortNo, std::string &rReason);
    // Marks table[n] = 1 for every serial port n (1..255) the host lists.
    virtual void ScanComPorts(UI8 *pTable);
    // A new port object bound to the receive handler, or null when this
    // host has no serial platform (the default).
    virtual TSerialPortBase *NewSerialPort(TSerialOnRxData *pHandler);

    virtual bool FileExists(const char *pPath);
    // Small integer naming the host system; below 2 means unsupported.
    virtual int OsVersionCode();
    virtual const char *OsName();

    // Modal failure box; returns once the user has seen it.
    virtual void AssertBox(const char *pText);
    // Whether a trace line reaches anything (a window or a log); when not,
    // TracePrintf formats nothing.
    virtual bool Tracing();
    // One finished trace line (no line end).
    virtual void TraceLine(const char *pLine);
    // TRACEV: the trace window is wanted.
    virtual void EnableTraceWindow();
};

// The installed operations (the built-in default when none was set).
TPlatformOps &Platform();
// Installs pOps (null restores the default) and returns the previous one.
TPlatformOps *PlatformSetOps(TPlatformOps *pOps);

// Installs an object for the lifetime of the scope.
using TPlatformScope = THookScope<TPlatformOps *, PlatformSetOps>;

// Plain forwarders used throughout the engine.
bool PumpMessages(UI32 nWaitMs = 0);
UI32 TickCount();
void SleepMs(UI32 nMs);
bool FileExists(const char *pPath);
int OsVersionCode();
const char *OsName();
void AssertBox(const char *pText);

// Milliseconds from nStart to nNow on the wrapping counter.
UI32 ElapsedTicks(UI32 nStart, UI32 nNow);

// Port table: 256 bytes, nonzero where the host lists the port.
constexpr int COMPORT_TABLE_SIZE = 256;
void ClearComPortTable(UI8 *pTable);
void ScanComPorts(UI8 *pTable);
// Marks the port named by a "COMn" text when 1 <= n <= 255.
void MarkComPort(UI8 *pTable, const char *pValue);

// Trace output: formats into a 1024-byte line (longer lines are cut) and
// hands it to TraceLine. Returns the formatted length (uncut), or 0 when
// nothing is traced.
int TracePrintf(const char *pFormat, ...) __attribute__((format(printf, 1, 2)));
// Traces a user-interface line as "###UI### %s".
void TraceUiLine(const char *pText);

// The one file of pFolder whose name matches pattern (a shell pattern,
// letter case ignored, so "*.zuf" also finds "FW.ZUF"); empty when none or
// several match. Only ordinary files count.
std::string FindSingleUpgradeFile(const char *pPattern, const char *pFolder = ".");

#endif
