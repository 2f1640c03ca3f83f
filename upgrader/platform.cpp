/*
 * Supplies the default host operations for a plain Linux process and the indirection through which
 * the engine reaches whichever TPlatformOps is installed. gpOps starts at gDefaultOps, and
 * PlatformSetOps turns null back into it, so the free forwarders call through it without testing.
 * The defaults use the monotonic clock, nanosleep, stat and uname. They offer no serial port and
 * send trace lines nowhere. The helpers after the forwarders (receiving into a buffer, wrap-aware
 * elapsed time, the port table, trace formatting and finding the upgrade file) cannot be
 * overridden and work the same under every installed host.
 */
#include "platform.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "serialport.h"

namespace {

TPlatformOps gDefaultOps;
TPlatformOps *gpOps = &gDefaultOps;

// Size of TracePrintf's stack buffer. vsnprintf cuts longer lines to 1023 characters.
constexpr size_t TRACE_LINE_SIZE = 1024;

} // namespace

TPlatformOps::~TPlatformOps() {}

bool TPlatformOps::PumpMessages(UI32 nWaitMs)
{
    // No event source of its own: waiting is just a short sleep.
    if (nWaitMs > 0)
        SleepMs(1);
    // The default has no window, so it never reports a close request.
    return false;
}

UI32 TPlatformOps::TickCount()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Milliseconds from a monotonic start, cut to 32 bits, so the count wraps about every 49.7
    // days. For example, 5 s and 250000000 ns give 5250.
    return (UI32)((UI64)ts.tv_sec * 1000u + (UI64)ts.tv_nsec / 1000000u);
}

void TPlatformOps::SleepMs(UI32 nMs)
{
    struct timespec ts;
    ts.tv_sec = nMs / 1000;
    // Splits the count into seconds and nanoseconds; for example, 2500 ms gives tv_sec 2 and
    // tv_nsec 500000000.
    ts.tv_nsec = (long)(nMs % 1000) * 1000000L;
    // On EINTR nanosleep writes the time still left into ts, so the loop resumes with the
    // remainder rather than restarting. Any other error ends the wait early.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR)
    {
    }
}

int TPlatformOps::ProbePort(int)
{
    // Code 3 of the probe list: no port object.
    return 3; // no serial platform: no port object can be made
}

int TPlatformOps::ProbePortWithReason(int nPortNo, std::string &rReason)
{
    // The default knows no reason, so rReason is cleared and only the code is returned.
    rReason.clear();
    return ProbePort(nPortNo);
}

void TPlatformOps::ScanComPorts(UI8 *) {}

TSerialPortBase *TPlatformOps::NewSerialPort(TSerialOnRxData *)
{
    return nullptr;
}

bool TPlatformOps::FileExists(const char *pPath)
{
    struct stat st;
    // False for null, empty, missing and non-regular paths such as directories. stat follows
    // symbolic links, so a link to an ordinary file counts.
    return pPath && *pPath && stat(pPath, &st) == 0 && S_ISREG(st.st_mode);
}

int TPlatformOps::OsVersionCode()
{
    // At least 2, so Init offers the start button rather than the unsupported-system line.
    return 8; // a current system: no warning at start-up
}

const char *TPlatformOps::OsName()
{
    // The returned pointer stays valid after return, but each call rewrites the buffer. A longer
    // name is cut at 159 characters.
    static char saName[160];
    struct utsname un;
    if (uname(&un) != 0)
        return "Unknown";
    snprintf(saName, sizeof saName, "%s %s", un.sysname, un.release);
    return saName;
}

void TPlatformOps::AssertBox(const char *pText)
{
    // Flushed so that the line is out even if the process ends right after.
    fprintf(stderr, "ASSERT/FAIL: %s\n", pText);
    fflush(stderr);
}

bool TPlatformOps::Tracing()
{
    return true;   // a host that drops lines says so itself
}

void TPlatformOps::TraceLine(const char *) {}

void TPlatformOps::EnableTraceWindow() {}

TPlatformOps &Platform()
{
    return *gpOps;
}

TPlatformOps *PlatformSetOps(TPlatformOps *pOps)
{
    TPlatformOps *pOld = gpOps;
    // A null argument restores the default, so gpOps never becomes null.
    gpOps = pOps ? pOps : &gDefaultOps;
    return pOld;
}

bool PumpMessages(UI32 nWaitMs) { return gpOps->PumpMessages(nWaitMs); }
UI32 TickCount() { return gpOps->TickCount(); }
void SleepMs(UI32 nMs) { gpOps->SleepMs(nMs); }
bool FileExists(const char *pPath) { return gpOps->FileExists(pPath); }
int OsVersionCode() { return gpOps->OsVersionCode(); }
const char *OsName() { return gpOps->OsName(); }
void ScanComPorts(UI8 *pTable) { gpOps->ScanComPorts(pTable); }

void AssertBox(const char *pText)
{
    // The text goes to the trace before the box, so the trace holds it while the box waits.
    TraceUiLine(pText);
    gpOps->AssertBox(pText);
}

TSerialPortBase *NewSerialPortTarget(TSerialOnRxData *pRxHandler)
{
    return gpOps->NewSerialPort(pRxHandler);
}

void SerialReceiveInto(TSerialPortBase *pPort, UI8 *pBuffer, UI32 nSize, UI32 *pnCount, UI32 nAvail)
{
    if (!pPort)
        return;
    while (nAvail > 0)
    {
        // nRoom is 0 once the buffer holds nSize bytes, or if *pnCount already exceeds nSize.
        UI32 nRoom = *pnCount < nSize ? nSize - *pnCount : 0;
        UI32 nChunk = nAvail;
        UI8 *pDest;
        if (nRoom == 0)
        {
            // Nothing awaited is this long.
            static UI8 aDrop[1024];
            // Overflow is read into a shared scratch buffer in chunks of at most 1024 bytes. For
            // example, with nSize 100, *pnCount 90 and nAvail 30, the first pass stores 10 bytes
            // and the count becomes 100; the second pass reads 20 bytes here and the count stays
            // at 100.
            pDest = aDrop;
            if (nChunk > sizeof aDrop)
                nChunk = sizeof aDrop;
        }
        else
        {
            pDest = pBuffer + *pnCount;
            if (nChunk > nRoom)
                nChunk = nRoom;
        }
        int nGot = pPort->GetBlock(pDest, (int)nChunk);
        // A read that yields nothing or fails ends the loop; announced bytes not yet read stay in
        // the port.
        if (nGot <= 0)
            return;
        if ((UI32)nGot < nChunk)
            nChunk = (UI32)nGot;
        if (nRoom != 0)
            *pnCount += nChunk;
        nAvail -= nChunk;
    }
}

UI32 ElapsedTicks(UI32 nStart, UI32 nNow)
{
    // After a wrap the counter's own rule counts one less.
    if (nStart <= nNow)
        return nNow - nStart;
    // For example, nStart 0xFFFFFFF0 and nNow 0x10 give an unsigned difference of 32, so the
    // result is 31.
    return (UI32)(nNow - nStart) - 1u;
}

void ClearComPortTable(UI8 *pTable)
{
    memset(pTable, 0, COMPORT_TABLE_SIZE);
}

void MarkComPort(UI8 *pTable, const char *pValue)
{
    // Requires at least four characters. The number is read from the fourth character onward, and
    // the first three are not checked. "COM12" marks entry 12; "COM0", "COM300" and "COMx" (strtol
    // gives 0) mark nothing.
    if (!pValue || strnlen(pValue, 4) < 4)
        return;
    long n = strtol(pValue + 3, nullptr, 10);
    if (n >= 1 && n <= 255)
        pTable[n] = 1;
}

int TracePrintf(const char *pFormat, ...)
{
    // When the host says nothing is traced, nothing is formatted and 0 is returned.
    if (!gpOps->Tracing())
        return 0;
    char aLine[TRACE_LINE_SIZE];
    va_list args;
    va_start(args, pFormat);
    int nLen = vsnprintf(aLine, sizeof aLine, pFormat, args);
    va_end(args);
    // A formatting error returns 0 and traces nothing.
    if (nLen < 0)
        return 0;
    gpOps->TraceLine(aLine);
    return nLen;
}

void TraceUiLine(const char *pText)
{
    TracePrintf("###UI### %s", pText ? pText : "");
}

std::string FindSingleUpgradeFile(const char *pPattern, const char *pFolder)
{
    std::string sFirst;
    // A null or empty folder means the current directory, here and when building each path below.
    DIR *pDir = opendir(pFolder && *pFolder ? pFolder : ".");
    if (!pDir)
        return sFirst;
    int nMatches = 0;
    while (struct dirent *pEntry = readdir(pDir))
    {
        // FNM_CASEFOLD ignores letter case. FNM_PERIOD makes a leading dot match only a literal
        // dot, so "*.zuf" skips hidden files.
        if (fnmatch(pPattern, pEntry->d_name, FNM_CASEFOLD | FNM_PERIOD) != 0)
            continue;
        std::string sPath = std::string(pFolder && *pFolder ? pFolder : ".") + "/" + pEntry->d_name;
        struct stat st;
        if (stat(sPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        // Every match is counted but only the first name is kept. The result is a bare name
        // without the folder, and two or more matches give an empty string.
        if (nMatches++ == 0)
            sFirst = pEntry->d_name;
    }
    closedir(pDir);
    return nMatches == 1 ? sFirst : std::string();
}
