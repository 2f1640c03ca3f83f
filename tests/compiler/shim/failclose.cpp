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

extern "C" int open(const char *pName, int nFlags, ...)
{
    using FnOpen = int (*)(const char *, int, ...);
    static FnOpen pfnReal = (FnOpen)dlsym(RTLD_NEXT, "open");
    int nMode = 0;
    if ((nFlags & O_CREAT) != 0 || (nFlags & O_TMPFILE) == O_TMPFILE) {
        va_list ap;
        va_start(ap, nFlags);
        nMode = va_arg(ap, int);
        va_end(ap);
    }
    const char *pMatch = getenv("FAIL_CREATE_MATCH");
    if ((nFlags & O_CREAT) != 0 && pMatch != nullptr && pMatch[0] != '\0' && strstr(pName, pMatch) != nullptr) {
        errno = EINVAL;
        return -1;
    }
    return pfnReal(pName, nFlags, nMode);
}
