#ifndef FUZZINPUTFILE_H
#define FUZZINPUTFILE_H

// The one input file a fuzz target rewrites for every input. It lives in
// memory when it can: a file rewritten on a disk file system for every input
// costs more than the run itself. Standard output goes to /dev/null.
//
// What a target makes on disk is removed however the process ends: at a
// normal exit, and by a watcher process when it ends otherwise (a crash
// report or a timeout leave through _Exit, and a worker of -jobs can be
// killed), so that no run leaves a file or a folder behind.

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

namespace fuzzinput {

// Removes pPath (a file, or a folder with what it holds) once this process
// has ended. The watcher waits for the end of a pipe that only this process
// holds open; it does nothing else, so it is safe to start at any time.
inline void RemoveWhenProcessEnds(const char *pPath)
{
    int aPipe[2];
    if (pipe(aPipe) != 0) {
        abort();
    }
    pid_t pid = fork();
    if (pid < 0) {
        abort();
    }
    if (pid == 0) {
        close(aPipe[1]);
        // A Ctrl-C to the process group must not take the cleaner with it.
        signal(SIGINT, SIG_IGN);
        signal(SIGTERM, SIG_IGN);
        signal(SIGHUP, SIG_IGN);
        char c;
        while (read(aPipe[0], &c, 1) != 0) {
        }
        execl("/bin/rm", "rm", "-rf", "--", pPath, (char *)nullptr);
        _exit(127);
    }
    close(aPipe[0]);
    // The write end stays open in this process only.
    if (fcntl(aPipe[1], F_SETFD, FD_CLOEXEC) != 0) {
        abort();
    }
}

// Folders for temporary files, best first, ending in null; $TMPDIR comes
// first when it is set.
inline const char *const *TempFolders()
{
    static const char *apFolders[4];
    int n = 0;
    const char *pTmp = getenv("TMPDIR");
    if (pTmp != nullptr && pTmp[0] != '\0') {
        apFolders[n++] = pTmp;
    }
    apFolders[n++] = "/dev/shm";
    apFolders[n++] = "/tmp";
    apFolders[n] = nullptr;
    return apFolders;
}

inline char gaPath[256];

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
    for (const char *const *pp = TempFolders(); *pp != nullptr && fd < 0; pp++) {
        snprintf(gaPath, sizeof(gaPath), "%s/%s_XXXXXX", *pp, pTag);
        fd = mkstemp(gaPath);
    }
    if (fd < 0) {
        abort();
    }
    close(fd);
    atexit(Remove);
    RemoveWhenProcessEnds(gaPath);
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
