// Lists arbitrary bytes as a compiled file. The listing's output goes to
// /dev/null; what counts is that no input makes it misbehave.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <unistd.h>

#include "listing.h"
#include "zulpublic.h"

namespace {

// Memory-backed when it can be: a file rewritten on a disk file system for
// every input costs more than the run itself.
char gaPath[64];

void RemoveInputFile()
{
    unlink(gaPath);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (freopen("/dev/null", "w", stdout) == nullptr) {
        abort();
    }
    // The hash check compares with the program's own words.
    ZulPubPreInit();
    int fd = -1;
    for (const char *pFolder : {"/dev/shm", "/tmp"}) {
        snprintf(gaPath, sizeof(gaPath), "%s/fuzz_listing_XXXXXX", pFolder);
        fd = mkstemp(gaPath);
        if (fd >= 0) {
            break;
        }
    }
    if (fd < 0) {
        abort();
    }
    close(fd);
    atexit(RemoveInputFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize)
{
    FILE *pFile = fopen(gaPath, "wb");
    if (pFile == nullptr) {
        abort();
    }
    if (nSize > 0 && fwrite(pData, 1, nSize, pFile) != nSize) {
        abort();
    }
    fclose(pFile);
    ListCompiledFile(gaPath);
    return 0;
}
