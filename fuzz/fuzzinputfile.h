#ifndef FUZZINPUTFILE_H
#define FUZZINPUTFILE_H

// The one input file a fuzz target rewrites for every input. It lives in
// memory when it can: a file rewritten on a disk file system for every input
// costs more than the run itself. Standard output goes to /dev/null.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <unistd.h>

namespace fuzzinput {

inline char gaPath[64];

inline void Remove()
{
    unlink(gaPath);
}

// Makes the file, named after the target; aborts when no folder takes it.
inline void Init(const char *pTag)
{
    if (freopen("/dev/null", "w", stdout) == nullptr) {
        abort();
    }
    int fd = -1;
    for (const char *pFolder : {"/dev/shm", "/tmp"}) {
        snprintf(gaPath, sizeof(gaPath), "%s/%s_XXXXXX", pFolder, pTag);
        fd = mkstemp(gaPath);
        if (fd >= 0) {
            break;
        }
    }
    if (fd < 0) {
        abort();
    }
    close(fd);
    atexit(Remove);
}

// Replaces the file's bytes and returns its path.
inline const char *Write(const uint8_t *pData, size_t nSize)
{
    FILE *pFile = fopen(gaPath, "wb");
    if (pFile == nullptr) {
        abort();
    }
    if (nSize > 0 && fwrite(pData, 1, nSize, pFile) != nSize) {
        abort();
    }
    fclose(pFile);
    return gaPath;
}

} // namespace fuzzinput

#endif
