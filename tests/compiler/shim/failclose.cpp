// Loaded into a program under test with LD_PRELOAD: closing a stream whose
// file name holds the text of FAIL_FCLOSE_MATCH still closes it, but then
// reports EIO, as a file system does that finds a write error only at close
// (network and user-space file systems). Making a file whose name holds the
// text of FAIL_CREATE_MATCH fails with EINVAL, as a file system does that
// refuses a name (a FAT one, for a name holding ':').
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int fclose(FILE *pStream)
{
    using FnClose = int (*)(FILE *);
    static FnClose pfnReal = (FnClose)dlsym(RTLD_NEXT, "fclose");
    const char *pMatch = getenv("FAIL_FCLOSE_MATCH");
    bool fFail = false;
    if (pMatch != nullptr && pMatch[0] != '\0' && pStream != nullptr) {
        char aLink[64];
        char aName[4096];
        snprintf(aLink, sizeof(aLink), "/proc/self/fd/%d", fileno(pStream));
        ssize_t n = readlink(aLink, aName, sizeof(aName) - 1);
        if (n > 0) {
            aName[n] = '\0';
            fFail = strstr(aName, pMatch) != nullptr;
        }
    }
    int nResult = pfnReal(pStream);
    if (fFail && nResult == 0) {
        errno = EIO;
        return EOF;
    }
    return nResult;
}

static int OpenUnlessRefused(const char *pSymbol, const char *pName, int nFlags, int nMode)
{
    using FnOpen = int (*)(const char *, int, ...);
    FnOpen pfnReal = (FnOpen)dlsym(RTLD_NEXT, pSymbol);
    const char *pMatch = getenv("FAIL_CREATE_MATCH");
    if ((nFlags & O_CREAT) != 0 && pMatch != nullptr && pMatch[0] != '\0' && strstr(pName, pMatch) != nullptr) {
        errno = EINVAL;
        return -1;
    }
    return pfnReal(pName, nFlags, nMode);
}

static int ModeArgument(int nFlags, va_list ap)
{
    return (nFlags & O_CREAT) != 0 || (nFlags & O_TMPFILE) == O_TMPFILE ? va_arg(ap, int) : 0;
}

extern "C" int open(const char *pName, int nFlags, ...)
{
    va_list ap;
    va_start(ap, nFlags);
    int nMode = ModeArgument(nFlags, ap);
    va_end(ap);
    return OpenUnlessRefused("open", pName, nFlags, nMode);
}

extern "C" int open64(const char *pName, int nFlags, ...)
{
    va_list ap;
    va_start(ap, nFlags);
    int nMode = ModeArgument(nFlags, ap);
    va_end(ap);
    return OpenUnlessRefused("open64", pName, nFlags, nMode);
}
