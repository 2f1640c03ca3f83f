/*
 * Declares the report functions and wraps them in macros that stamp the call site's file and line.
 * DEVASSERT reports only when its condition is false. DEVMSG passes exit code 0, so DevReport
 * prints and returns.
 */
#ifndef DEVREPORT_H
#define DEVREPORT_H

// Reports of broken invariants, impossible paths and warnings.
// DEVASSERT and DEVFAIL end the program with exit code 1; DEVMSG goes on.

#define DEVREPORT_FMT_ASSERT "\nDEVASSERT>%s\nFile: %s, Line: %d\n"
// The failure text is printed inside double quotes; the assert and message formats print it bare.
#define DEVREPORT_FMT_FAIL "\nDEVFAIL>\"%s\"\nFile: %s, Line: %d\n"
#define DEVREPORT_FMT_MSG "\nDEVMSG>%s\nFile: %s, Line: %d\n"

extern unsigned char gfDevAllowIgnore;

void DevReport(const char *pFormat, const char *pText, const char *pPath, int nLine, int nExitCode);
[[noreturn]] void DevFailExit(int nExitCode);
const char *DevPathTail(const char *pPath);
void DevPrintf(const char *pFormat, ...) __attribute__((format(printf, 1, 2)));

// The condition is printed exactly as written.
#define DEVASSERT(cond)                                                      \
    do {                                                                     \
        if (!(cond)) {                                                       \
            DevReport(DEVREPORT_FMT_ASSERT, #cond, __FILE__, __LINE__, 1);   \
        }                                                                    \
    } while (0)

#define DEVFAIL(msg)                                                         \
    do {                                                                     \
        DevReport(DEVREPORT_FMT_FAIL, msg, __FILE__, __LINE__, 1);           \
        DevFailExit(1);                                                      \
    } while (0)

#define DEVMSG(msg) DevReport(DEVREPORT_FMT_MSG, msg, __FILE__, __LINE__, 0)

#endif
