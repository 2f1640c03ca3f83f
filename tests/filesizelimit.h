#ifndef FILESIZELIMIT_H
#define FILESIZELIMIT_H

// A file-size limit for a child that runs what is tested.

#include <sys/resource.h>

#include <csignal>

// No file this process writes may grow beyond nBytes. A write past it then
// raises SIGXFSZ with pfOnSignal as its action: SIG_DFL, as a shell leaves
// it, kills a program that does not ignore the signal itself; SIG_IGN lets
// code tested in process see the write fail with EFBIG. False when the
// limit or the action could not be set.
inline bool LimitFileSize(rlim_t nBytes, void (*pfOnSignal)(int) = SIG_DFL)
{
    struct rlimit sLimit = { nBytes, nBytes };
    return signal(SIGXFSZ, pfOnSignal) != SIG_ERR && setrlimit(RLIMIT_FSIZE, &sLimit) == 0;
}

#endif
