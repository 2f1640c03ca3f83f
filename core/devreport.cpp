#include "devreport.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "consolekey.h"

unsigned char gfDevAllowIgnore = 0;

const char *DevPathTail(const char *pPath)
{
    const char *pEnd = pPath;
    while (*pEnd != '\0') {
        ++pEnd;
    }
    // Keeps the last four path parts: "/a/b/c/d/e.cpp" returns "/b/c/d/e.cpp"; with fewer than
    // four separators the whole path is returned.
    int nSeparators = 0;
    for (const char *p = pEnd; p > pPath;) {
        --p;
        if (*p == '/' || *p == '\\') {
            if (++nSeparators == 4) {
                return p;
            }
        }
    }
    return pPath;
}

void DevFailExit(int nExitCode)
{
    fflush(stdout);
    exit(nExitCode);
}

void DevReport(const char *pFormat, const char *pText, const char *pPath, int nLine, int nExitCode)
{
    printf(pFormat, pText, DevPathTail(pPath), nLine);
    if (nExitCode == 0) {
        return;
    }
    if (gfDevAllowIgnore != 0) {
        printf("\n\nPress (I) to ignore and continue, any other key to exit application\n");
        fflush(stdout);
        int nKey = ConsoleReadKey();
        if (nKey >= 0 && toupper(nKey) == 'I') {
            return;
        }
    }
    DevFailExit(nExitCode);
}

void DevPrintf(const char *pFormat, ...)
{
    va_list args;
    va_start(args, pFormat);
    vprintf(pFormat, args);
    va_end(args);
}
