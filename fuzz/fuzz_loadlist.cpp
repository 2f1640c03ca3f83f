// Writes the load list of arbitrary bytes. The first input byte picks the
// bytes per line (as a signed value, so the writer's own limits are
// reached), the second whether a load name is given; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <unistd.h>

#include "coretypes.h"
#include "loadlist.h"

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
    int fd = -1;
    for (const char *pFolder : {"/dev/shm", "/tmp"}) {
        snprintf(gaPath, sizeof(gaPath), "%s/fuzz_loadlist_XXXXXX", pFolder);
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
    if (nSize < 2) {
        return 0;
    }
    I32 nBytesPerLine = (I8)pData[0];
    const char *pLoadName = (pData[1] & 1) != 0 ? "app.zuc" : "";
    FILE *pFile = fopen(gaPath, "wb");
    if (pFile == nullptr) {
        abort();
    }
    if (nSize > 2 && fwrite(pData + 2, 1, nSize - 2, pFile) != nSize - 2) {
        abort();
    }
    fclose(pFile);
    WriteLoadList(gaPath, nBytesPerLine, pLoadName);
    return 0;
}
