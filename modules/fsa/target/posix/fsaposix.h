#ifndef FSAPOSIX_H
#define FSAPOSIX_H

// The POSIX backing's record behind the opaque SFsaFILE handle, and the
// steps its files share. Nothing outside fsa/target/posix/ sees this.

#include <cstdio>

#include "fsaprivate.h"

// In-memory contents of a file open for writing (modes 2 and 3). Writes land
// here and are gathered into one run for the host: [mnDirtyLo, mnDirtyHi).
struct SFsaWRITECACHE {
    UI8 *mpData;
    UI32 mnDataLen;  // file size in bytes
    UI32 mnDataCap;
    UI32 mnPos;      // position of the next read or write
    UI32 mnDirtyLo;
    UI32 mnDirtyHi;
    UI16 mnError;    // first host failure, SUCCESS while none
};

// The host stream and what belongs to it.
struct SFsaPCSCRIPT {
    char baFilename[FSA_HOST_NAME_SIZE];  // host name, zero-terminated
    FILE *fp;                             // open stream; never null when open
    UI8 *pImage;                          // copy made by FsaPubMapToPhysicalAddress
    UI32 nImageSize;
};

struct SFsaFILE {
    UI32 mOpenMode;
    UI32 mMediaType;
    SFsaPCSCRIPT sPcScript;
    SFsaWRITECACHE msCache;  // modes 2 and 3 only
    SFsaFILE *mpNextOpen;    // the exit-flush list
};

inline bool FsaPrvIsCached(const SFsaFILE *psFsaFILE)
{
    return psFsaFILE->mOpenMode == FSA_OPENMODE_WRITE || psFsaFILE->mOpenMode == FSA_OPENMODE_READWRITE;
}

// The write cache (fsawritecache.cpp).
// Takes nBytes at the cache position; returns the bytes taken (all or 0).
UI32 FsaPrvCacheWrite(SFsaFILE *psFsaFILE, const UI8 *pBytes, UI32 nBytes);
// Copies at most nBytes from the cache position; returns the bytes copied.
UI32 FsaPrvCacheRead(SFsaFILE *psFsaFILE, void *pBuf, UI32 nBytes);
// Sends the gathered run to the host stream; a failure is kept.
void FsaPrvCacheWriteBack(SFsaFILE *psFsaFILE);
// Sends the run and flushes the stream; SUCCESS or the first failure kept.
UI16 FsaPrvCacheFlush(SFsaFILE *psFsaFILE);
// Keeps nCode as the file's failure unless an earlier one is kept.
void FsaPrvCacheLatch(SFsaFILE *psFsaFILE, UI16 nCode);
// The store's code for a host write failure with this errno.
UI16 FsaPrvWriteFailCode(int nErrno);
void FsaPrvCacheFree(SFsaFILE *psFsaFILE);

// The exit-flush list (fsaexitflush.cpp): files open for writing, so that an
// exit through a fatal report still leaves on disk what was written.
void FsaPrvTrackOpen(SFsaFILE *psFsaFILE);
void FsaPrvUntrack(SFsaFILE *psFsaFILE);

// Host files by name (fsahostfiles.cpp).
// A regular file opened for reading; null for anything else or a failure.
FILE *FsaPrvOpenRegularForRead(const char *pName);
// Creates or empties a regular file for writing ("wb", or "wb+" with
// fReadBack); null, and the file untouched, when the name is no regular file.
FILE *FsaPrvOpenRegularForWrite(const char *pName, bool fReadBack);

#endif
