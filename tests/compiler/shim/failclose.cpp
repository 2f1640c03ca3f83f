// Loaded into a program under test with LD_PRELOAD: closing a stream whose
// file name holds the text of FAIL_FCLOSE_MATCH still closes it, but then
// reports EIO, as a file system does that finds a write error only at close
// (network and user-space file systems).
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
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
