// Host backing of the file store: POSIX stdio streams over host files.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "devreport.h"
#include "fsaprivate.h"
#include "mscutils.h"
#include "fsapublic.h"
#include "resultcodes.h"
#include "zugpublic.h"

// Writes are gathered in memory and go to the host as one contiguous run
// once the run passes this span, at flush and close, and at process exit.
// The compiler patches words behind the end all the time; a host seek and
// write for each patch would cost more than the compile itself.
#define FSA_WRITEBACK_SPAN 0x4000u

// Declared ahead because FsaPubOpen, FsaPubFlush and FsaPubClose use the exit-flush list and the
// write-back, which are defined further down.
static void FsaPrvTrackOpen(SFsaFILE *psFsaFILE);
static void FsaPrvUntrack(SFsaFILE *psFsaFILE);
static void FsaPrvWriteBack(SFsaFILE *psFsaFILE);

static inline bool FsaPrvIsCached(const SFsaFILE *psFsaFILE)
{
    return psFsaFILE->mOpenMode == FSA_OPENMODE_WRITE || psFsaFILE->mOpenMode == FSA_OPENMODE_READWRITE;
}

static inline bool FsaPrvIsUsable(const SFsaFILE *psFsaFILE)
{
    return psFsaFILE != nullptr && psFsaFILE->mMediaType >= FSA_MEDIA_FIRST &&
           psFsaFILE->mMediaType <= FSA_MEDIA_LAST && psFsaFILE->sPcScript.fp != nullptr;
}

static UI16 FsaPrvWriteFailCode(int nErrno)
{
    if (nErrno == ENOSPC || nErrno == EDQUOT || nErrno == EFBIG) {
        return FSA_MEDIA_FULL;
    }
    return FSA_FILE_CORRUPT;
}

// Opens a regular file for reading. A FIFO or a device would block or never
// end, and a folder is no file, so only regular files are taken.
static FILE *FsaPrvOpenRegularForRead(const char *pName)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO with no writer. It is cleared again once
    // the file is known to be regular, so later reads block as usual.
    int fd = open(pName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat sStat;
    // A folder, FIFO or device at the name is closed here and reported as a failed open.
    if (fstat(fd, &sStat) != 0 || !S_ISREG(sStat.st_mode)) {
        close(fd);
        return nullptr;
    }
    int nFlags = fcntl(fd, F_GETFL);
    if (nFlags >= 0) {
        fcntl(fd, F_SETFL, nFlags & ~O_NONBLOCK);
    }
    // When fdopen fails no stream owns the descriptor, so it is closed here.
    FILE *fp = fdopen(fd, "rb");
    if (fp == nullptr) {
        close(fd);
    }
    return fp;
}

SFsaFILE *FsaPubOpen(I32 mediaType, const SRbfRINGBUF *pName, UI32 nOpenMode, UI32 nSizeHint,
                     UI16 *pResultCode)
{
    (void)nSizeHint;
    *pResultCode = SUCCESS;
    if (mediaType < FSA_MEDIA_FIRST || mediaType > FSA_MEDIA_LAST) {
        DEVFAIL("Code to be written in FsaPubOpen()");
    }
    char baName[FSA_HOST_NAME_SIZE];
    // The name is converted and checked before any allocation, so a bad name costs nothing and
    // returns its own code.
    UI16 nResult = FsaPrvNameToHost(pName, baName, sizeof baName);
    if (nResult != SUCCESS) {
        *pResultCode = nResult;
        return nullptr;
    }
    *pResultCode = MALLOC_FAIL;
    // A null from ZugPubMalloc reaches the caller as MALLOC_FAIL, the code set just before.
    SFsaFILE *psFsaFILE = (SFsaFILE *)ZugPubMalloc(sizeof(SFsaFILE));
    if (psFsaFILE == nullptr) {
        return nullptr;
    }
    *pResultCode = SUCCESS;
    // Zeroing leaves the cache empty: no data block, with length, capacity, position and run all
    // 0. Writes then build the file from offset 0.
    std::memset(psFsaFILE, 0, sizeof(SFsaFILE));
    psFsaFILE->sPcScript.pImage = nullptr;
    // Kept for FsaPubGetFileSize, which opens the host file again by name.
    std::memcpy(psFsaFILE->sPcScript.baFilename, baName, std::strlen(baName) + 1);

    FILE *fp = nullptr;
    switch (nOpenMode) {
    case FSA_OPENMODE_READ:
        fp = FsaPrvOpenRegularForRead(baName);
        break;
    case FSA_OPENMODE_WRITE:
        // fopen with "wb" creates the file or empties it. The host file then starts empty, as the
        // memory copy does, so the copy always holds the whole file from offset 0.
        fp = fopen(baName, "wb");
        break;
    case FSA_OPENMODE_READWRITE:
        fp = fopen(baName, "wb+");
        break;
    default:
        ZugPubFree(&psFsaFILE);
        *pResultCode = FSA_OPENMODE_NOTALLOWED;
        return nullptr;
    }
    if (fp == nullptr) {
        ZugPubFree(&psFsaFILE);
        *pResultCode = FSA_OPEN_FAIL;
        return nullptr;
    }
    psFsaFILE->sPcScript.fp = fp;
    // Cleared before any write, because FsaPrvLatch keeps a code only while this is SUCCESS.
    psFsaFILE->sPcScript.mnError = SUCCESS;
    psFsaFILE->mMediaType = (UI32)mediaType;
    psFsaFILE->mOpenMode = nOpenMode;
    // Only modes 2 and 3 can hold bytes the host has not seen, so only they join the exit-flush
    // list.
    if (FsaPrvIsCached(psFsaFILE)) {
        FsaPrvTrackOpen(psFsaFILE);
    }
    return psFsaFILE;
}

// Keeps the first host failure of a file open for writing.
static void FsaPrvLatch(SFsaFILE *psFsaFILE, UI16 nCode)
{
    // Later failures are dropped, so FsaPubFlush and FsaPubClose return the first one.
    if (psFsaFILE->sPcScript.mnError == SUCCESS) {
        psFsaFILE->sPcScript.mnError = nCode;
    }
}

UI16 FsaPubFlush(SFsaFILE *psFsaFILE)
{
    if (!FsaPrvIsUsable(psFsaFILE) || !FsaPrvIsCached(psFsaFILE)) {
        return SUCCESS;
    }
    // The run goes out first so that fflush then pushes it with the rest of the stream's buffer.
    // Once a failure is kept the stream is not flushed, and that failure is returned.
    FsaPrvWriteBack(psFsaFILE);
    if (psFsaFILE->sPcScript.mnError == SUCCESS && fflush(psFsaFILE->sPcScript.fp) != 0) {
        FsaPrvLatch(psFsaFILE, FsaPrvWriteFailCode(errno));
    }
    return psFsaFILE->sPcScript.mnError;
}

UI16 FsaPubGetError(const SFsaFILE *psFsaFILE)
{
    return psFsaFILE ? psFsaFILE->sPcScript.mnError : SUCCESS;
}

UI16 FsaPubClose(SFsaFILE **ppFile)
{
    if (ppFile == nullptr || *ppFile == nullptr) {
        return SUCCESS;
    }
    SFsaFILE *psFsaFILE = *ppFile;
    UI16 nResult = SUCCESS;
    if (psFsaFILE->sPcScript.fp != nullptr) {
        if (FsaPrvIsCached(psFsaFILE)) {
            nResult = FsaPubFlush(psFsaFILE);
            // Off the list before fclose, so the exit handler never reaches a closed stream.
            FsaPrvUntrack(psFsaFILE);
            // A failure from fclose counts only when the flush had none.
            if (fclose(psFsaFILE->sPcScript.fp) != 0 && nResult == SUCCESS) {
                nResult = FsaPrvWriteFailCode(errno);
            }
        } else {
            fclose(psFsaFILE->sPcScript.fp);
        }
        psFsaFILE->sPcScript.fp = nullptr;
    }
    ZugPubFree(&psFsaFILE->sPcScript.pImage);
    // The memory copy of the file goes with the handle; anything not yet written back was pushed
    // by the flush above.
    ZugPubFree(&psFsaFILE->sPcScript.mpData);
    ZugPubFree(ppFile);
    return nResult;
}

// Room in memory for nEnd bytes; the gap from the old end is zero-filled.
static bool FsaPrvReserve(SFsaFILE *psFsaFILE, UI32 nEnd)
{
    SFsaPCSCRIPT *pScript = &psFsaFILE->sPcScript;
    if (nEnd > pScript->mnDataCap) {
        // Capacity starts at 0x1000 and doubles until nEnd fits; for nEnd 0x1801 on an empty cache
        // it becomes 0x2000. From 0x80000000 on, doubling would overflow, so the capacity becomes
        // exactly nEnd.
        UI32 nCap = pScript->mnDataCap ? pScript->mnDataCap : 0x1000u;
        while (nCap < nEnd) {
            if (nCap >= 0x80000000u) {
                nCap = nEnd;
                break;
            }
            nCap *= 2;
        }
        // A new block is taken and the old bytes copied across. If the allocation fails, the old
        // data stays as it was and the write is refused.
        UI8 *pNew = (UI8 *)ZugPubMalloc(nCap);
        if (pNew == nullptr) {
            return false;
        }
        if (pScript->mnDataLen > 0) {
            std::memcpy(pNew, pScript->mpData, pScript->mnDataLen);
        }
        ZugPubFree(&pScript->mpData);
        pScript->mpData = pNew;
        pScript->mnDataCap = nCap;
    }
    // Only a position past the current length leaves a gap. With length 10 and position 20, bytes
    // 10 to 19 become zero before the write lands at 20.
    if (nEnd > pScript->mnDataLen && pScript->mnPos > pScript->mnDataLen) {
        std::memset(pScript->mpData + pScript->mnDataLen, 0, pScript->mnPos - pScript->mnDataLen);
    }
    return true;
}

// Files open for writing, so that an exit through a fatal report still
// leaves on disk what was written.
static SFsaFILE *gpFsaOpenForWrite = nullptr;
// Set once atexit has taken the handler; a failed registration is tried again at the next open.
static bool gfFsaExitFlushSet = false;

// Sends the gathered run to the host; the first failure is kept.
static void FsaPrvWriteBack(SFsaFILE *psFsaFILE)
{
    SFsaPCSCRIPT *pScript = &psFsaFILE->sPcScript;
    // An empty run has nothing to send.
    if (pScript->mnDirtyHi <= pScript->mnDirtyLo) {
        return;
    }
    UI32 nLo = pScript->mnDirtyLo;
    UI32 nLen = pScript->mnDirtyHi - nLo;
    // The run is cleared before the error check. Once a failure is kept, later runs are dropped,
    // not held for a retry.
    pScript->mnDirtyLo = pScript->mnDirtyHi = 0;
    if (pScript->mnError != SUCCESS) {
        return;
    }
    // Offsets in memory equal offsets in the host file, so the run goes to nLo in the host file.
    if (fseeko(pScript->fp, (off_t)nLo, SEEK_SET) != 0) {
        FsaPrvLatch(psFsaFILE, FSA_SEEK_ERROR);
        return;
    }
    // A short fwrite is kept as the file's failure, with errno mapped to FSA_MEDIA_FULL or
    // FSA_FILE_CORRUPT.
    if (fwrite(pScript->mpData + nLo, 1, nLen, pScript->fp) < nLen) {
        FsaPrvLatch(psFsaFILE, FsaPrvWriteFailCode(errno));
    }
}

static void FsaPrvFlushAllAtExit()
{
    // Runs at process exit for each file still on the list. The results of the write-back and
    // fflush are not checked here, since no caller is left to see them.
    for (SFsaFILE *p = gpFsaOpenForWrite; p != nullptr; p = (SFsaFILE *)p->sPcScript.mpNextOpen) {
        FsaPrvWriteBack(p);
        fflush(p->sPcScript.fp);
    }
}

static void FsaPrvTrackOpen(SFsaFILE *psFsaFILE)
{
    if (!gfFsaExitFlushSet) {
        // atexit is tried until it succeeds, so the handler is registered at most once.
        gfFsaExitFlushSet = atexit(FsaPrvFlushAllAtExit) == 0;
    }
    // New files go to the head of the list, so the list holds the newest file first.
    psFsaFILE->sPcScript.mpNextOpen = gpFsaOpenForWrite;
    gpFsaOpenForWrite = psFsaFILE;
}

static void FsaPrvUntrack(SFsaFILE *psFsaFILE)
{
    // Walking by the address of each link unlinks the head like any other entry. A file not on the
    // list leaves it as it is.
    for (SFsaFILE **pp = &gpFsaOpenForWrite; *pp != nullptr; pp = (SFsaFILE **)&(*pp)->sPcScript.mpNextOpen) {
        if (*pp == psFsaFILE) {
            *pp = (SFsaFILE *)psFsaFILE->sPcScript.mpNextOpen;
            return;
        }
    }
}

// Writes into memory and gathers the bytes for the host; returns the bytes taken.
static UI32 FsaPrvCachedWrite(SFsaFILE *psFsaFILE, const UI8 *pBytes, UI32 nBytes)
{
    SFsaPCSCRIPT *pScript = &psFsaFILE->sPcScript;
    // Once a failure is kept every later write is refused and returns 0, since its bytes would
    // never reach the host.
    if (pScript->mnError != SUCCESS || nBytes == 0) {
        return 0;
    }
    // The end is computed in 64 bits, so a position near 0xFFFFFFFF cannot wrap around to a small
    // end.
    if ((unsigned long long)pScript->mnPos + nBytes > 0xFFFFFFFFull) {
        return 0;
    }
    UI32 nEnd = pScript->mnPos + nBytes;
    if (!FsaPrvReserve(psFsaFILE, nEnd)) {
        return 0;
    }
    // A gap left by a seek past the end is written as the zeros it holds.
    UI32 nFrom = pScript->mnPos < pScript->mnDataLen ? pScript->mnPos : pScript->mnDataLen;
    // FsaPrvReserve made room up to nEnd, so the copy fits even when the position is past the old
    // length.
    std::memcpy(pScript->mpData + pScript->mnPos, pBytes, nBytes);
    pScript->mnPos = nEnd;
    if (nEnd > pScript->mnDataLen) {
        pScript->mnDataLen = nEnd;
    }
    // An empty run starts fresh. Otherwise the run grows to cover both, so writes at 100 and at
    // 5000 make one run from 100 onward that also rewrites the unchanged bytes between them from
    // memory.
    if (pScript->mnDirtyHi <= pScript->mnDirtyLo) {
        pScript->mnDirtyLo = nFrom;
        pScript->mnDirtyHi = nEnd;
    } else {
        if (nFrom < pScript->mnDirtyLo) {
            pScript->mnDirtyLo = nFrom;
        }
        if (nEnd > pScript->mnDirtyHi) {
            pScript->mnDirtyHi = nEnd;
        }
    }
    // Once the run spans 0x4000 bytes it goes out. A run [0, 0x3000) joined by 0x1000 bytes at
    // 0x3000 reaches the span and is sent.
    if (pScript->mnDirtyHi - pScript->mnDirtyLo >= FSA_WRITEBACK_SPAN) {
        FsaPrvWriteBack(psFsaFILE);
    }
    // All bytes or none are taken, so FsaPubWrite returns nCount or 0.
    return nBytes;
}

UI16 FsaPubRead(SFsaFILE *psFsaFILE, void *pBuf, UI16 nCount, UI16 nItemSize)
{
    if (!FsaPrvIsUsable(psFsaFILE) || pBuf == nullptr || nItemSize == 0) {
        return 0;
    }
    UI32 nWanted = (UI32)nCount * nItemSize;
    if (!FsaPrvIsCached(psFsaFILE)) {
        return (UI16)fread(pBuf, nItemSize, nCount, psFsaFILE->sPcScript.fp);
    }
    if (psFsaFILE->mOpenMode == FSA_OPENMODE_WRITE) {
        return 0;  // the host stream is write-only
    }
    SFsaPCSCRIPT *pScript = &psFsaFILE->sPcScript;
    // At or past the end, after a seek beyond the length, nothing is read.
    if (pScript->mnPos >= pScript->mnDataLen) {
        return 0;
    }
    // Like a stream: a partial item at the end is taken too but not counted.
    UI32 nAvail = pScript->mnDataLen - pScript->mnPos;
    // With length 10 and position 7, 2 items of 2 bytes want 4 bytes. 3 are copied and the
    // position becomes 10, but only 1 item is counted.
    UI32 nTake = nWanted < nAvail ? nWanted : nAvail;
    std::memcpy(pBuf, pScript->mpData + pScript->mnPos, nTake);
    pScript->mnPos += nTake;
    return (UI16)(nTake / nItemSize);
}

UI16 FsaPubWrite(SFsaFILE *psFsaFILE, const void *pBuf, UI16 nCount, UI16 nItemSize)
{
    if (!FsaPrvIsUsable(psFsaFILE) || pBuf == nullptr || nItemSize == 0) {
        return 0;
    }
    if (!FsaPrvIsCached(psFsaFILE)) {
        return (UI16)fwrite(pBuf, nItemSize, nCount, psFsaFILE->sPcScript.fp);
    }
    // nCount × nItemSize fits a UI32, at most 65535 × 65535, and the cache takes all of it or
    // none.
    UI32 nDone = FsaPrvCachedWrite(psFsaFILE, (const UI8 *)pBuf, (UI32)nCount * nItemSize);
    return (UI16)(nDone / nItemSize);
}

UI16 FsaPubWriteErased(SFsaFILE *psFsaFILE, UI16 nCount, UI16 nItemSize)
{
    if (nItemSize == 0) {
        return 0;
    }
    UI8 baErased[256];
    std::memset(baErased, 0xFF, sizeof baErased);
    UI32 nLeft = (UI32)nCount * nItemSize;
    UI32 nBytesWritten = 0;
    while (nLeft > 0) {
        // The chunk is at most 256, so it fits a UI16 and the 0xFF buffer.
        UI16 nChunk = (UI16)(nLeft < sizeof baErased ? nLeft : sizeof baErased);
        UI16 nDone = FsaPubWrite(psFsaFILE, baErased, nChunk, 1);
        nBytesWritten += nDone;
        if (nDone < nChunk) {
            break;
        }
        nLeft -= nChunk;
    }
    nBytesWritten /= nItemSize;  // now whole items
    // Whole items cannot pass nCount, so the count fits a UI16.
    DEVASSERT(nBytesWritten < 0x10000);
    return (UI16)nBytesWritten;
}

bool FsaPubSeek(SFsaFILE *psFsaFILE, I32 nOffset)
{
    DEVASSERT(psFsaFILE);
    if (psFsaFILE == nullptr || psFsaFILE->sPcScript.fp == nullptr) {
        return false;
    }
    if (!FsaPrvIsCached(psFsaFILE)) {
        return fseek(psFsaFILE->sPcScript.fp, (long)nOffset, SEEK_SET) == 0;
    }
    if (nOffset < 0) {
        // The cached position is unsigned, so a negative offset is refused.
        return false;
    }
    // Only the position moves. A position past the end is allowed, and the next write zero-fills
    // the gap.
    psFsaFILE->sPcScript.mnPos = (UI32)nOffset;
    return true;
}

bool FsaPubTell(SFsaFILE *psFsaFILE, UI32 *pnPosition)
{
    if (psFsaFILE == nullptr || psFsaFILE->sPcScript.fp == nullptr || pnPosition == nullptr) {
        return false;
    }
    if (FsaPrvIsCached(psFsaFILE)) {
        *pnPosition = psFsaFILE->sPcScript.mnPos;
        return true;
    }
    off_t nPos = ftello(psFsaFILE->sPcScript.fp);
    // Positions below 0 or above 0xFFFFFFFE are refused rather than cut to 32 bits.
    if (nPos < 0 || nPos > (off_t)0xFFFFFFFEu) {
        return false;
    }
    *pnPosition = (UI32)nPos;
    return true;
}

UI32 FsaPubGetFileSize(SFsaFILE *psFsaFILE)
{
    if (psFsaFILE == nullptr) {
        return 0;
    }
    // The name is opened afresh, so for modes 2 and 3 the size shows only what has reached the
    // host. O_NONBLOCK keeps a FIFO at the name from stalling the open.
    int fd = open(psFsaFILE->sPcScript.baFilename, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    struct stat sStat;
    UI32 nSize = 0;
    if (fstat(fd, &sStat) == 0 && S_ISREG(sStat.st_mode)) {
        // Anything but a regular file reports 0, and larger sizes are held at 0xFFFFFFFF.
        nSize = sStat.st_size > (off_t)0xFFFFFFFFu ? 0xFFFFFFFFu : (UI32)sStat.st_size;
    }
    close(fd);
    return nSize;
}

bool FsaPubFileExists(I32 mediaType, const SRbfRINGBUF *pName)
{
    (void)mediaType;
    char baName[FSA_HOST_NAME_SIZE];
    if (FsaPrvNameToHost(pName, baName, sizeof baName) != SUCCESS) {
        return false;
    }
    // Opening for reading is the test, so a folder, FIFO or device at the name does not exist for
    // the store.
    FILE *fp = FsaPrvOpenRegularForRead(baName);
    if (fp == nullptr) {
        return false;
    }
    fclose(fp);
    return true;
}

UI16 FsaPubDeleteFile(I32 mediaType, const SRbfRINGBUF *pName)
{
    (void)mediaType;
    char baName[FSA_HOST_NAME_SIZE];
    UI16 nResult = FsaPrvNameToHost(pName, baName, sizeof baName);
    // An empty name is reported as deleted without a host call.
    if (nResult == FSA_FILENAME_EMPTY) {
        return SUCCESS;  // names no file
    }
    if (nResult != SUCCESS) {
        return nResult;
    }
    // unlink never removes a folder.
    if (unlink(baName) == 0 || errno == ENOENT) {
        // A name already missing counts as deleted. Any other failure, such as a folder at the
        // name or no permission, is FSA_ERASE_FAIL.
        return SUCCESS;
    }
    return FSA_ERASE_FAIL;
}

void FsaPubRenameFile(I32 mediaType, const SRbfRINGBUF *pOldName, const SRbfRINGBUF *pNewName)
{
    (void)mediaType;
    char baOld[FSA_HOST_NAME_SIZE];
    char baNew[FSA_HOST_NAME_SIZE];
    FsaPrvNameToHost(pOldName, baOld, sizeof baOld);
    FsaPrvNameToHost(pNewName, baNew, sizeof baNew);
    DEVFAIL("Routine FsaPubRenameFile() has not bee regression tested");
}

// Whether pText holds pPattern, letters a-z compared without case.
static bool FsaPrvContainsNoCase(const char *pText, const char *pPattern)
{
    size_t nPat = std::strlen(pPattern);
    for (const char *p = pText; *p != '\0'; p++) {
        size_t i = 0;
        // Bytes go through MscPubAsciiUpper before comparing, and the p[i] check stops a match
        // that would run past the end of pText.
        while (i < nPat && p[i] != '\0' && MscPubAsciiUpper((UI8)p[i]) == MscPubAsciiUpper((UI8)pPattern[i])) {
            i++;
        }
        if (i == nPat) {
            return true;
        }
    }
    // Reached when no start matched. Only an empty pattern succeeds here, which covers an empty
    // pText.
    return nPat == 0;
}

bool FsaPubFindFile(I32 mediaType, UI16 nIndex, const SRbfRINGBUF *pPattern, char *pOutBuf, UI16 *pnLen)
{
    (void)mediaType;
    // *pnLen is both the room in pOutBuf and, on success, the count copied, so the room is read
    // first.
    UI16 nRoom = *pnLen;
    if (nIndex == 0) {
        return false;
    }
    char baPattern[FSA_HOST_NAME_SIZE];
    bool fPattern = false;
    // An absent or empty pattern lets every entry that readdir returns count, in the host's order.
    if (pPattern != nullptr && RbfPubGetDataLen(pPattern) > 0) {
        if (FsaPrvNameToHost(pPattern, baPattern, sizeof baPattern) != SUCCESS) {
            return false;
        }
        fPattern = true;
    }
    DIR *pDir = opendir(".");
    if (pDir == nullptr) {
        return false;
    }
    bool fFound = false;
    UI16 nSeen = 0;
    for (struct dirent *pEntry = readdir(pDir); pEntry != nullptr; pEntry = readdir(pDir)) {
        if (fPattern && !FsaPrvContainsNoCase(pEntry->d_name, baPattern)) {
            continue;
        }
        if (++nSeen == nIndex) {
            size_t nNameLen = std::strlen(pEntry->d_name);
            // nIndex counts from 1 among matching entries. The name is cut to the room, and
            // pOutBuf needs one byte more for the NUL.
            UI16 nCopy = (UI16)(nNameLen < nRoom ? nNameLen : nRoom);
            if (nCopy > 0) {
                std::memcpy(pOutBuf, pEntry->d_name, nCopy);
                pOutBuf[nCopy] = '\0';
            }
            *pnLen = nCopy;
            fFound = true;
            break;
        }
    }
    closedir(pDir);
    return fFound;
}

const UI8 *FsaPubMapToPhysicalAddress(SFsaFILE *psFsaFILE, UI32 nOffset, UI32 *pnSize)
{
    *pnSize = 0xFFFFFFFFu;
    // Only mode 1 maps: a file that cannot change under its handle lets one image stand for it.
    if (psFsaFILE == nullptr || psFsaFILE->mOpenMode != FSA_OPENMODE_READ) {
        return nullptr;
    }
    if (psFsaFILE->mMediaType != 1) {
        DEVFAIL("Code to be written for FsaPubMapToPhysicalAddress()");
    }
    DEVASSERT(psFsaFILE->sPcScript.fp);
    SFsaPCSCRIPT *pScript = &psFsaFILE->sPcScript;
    // A read-only file does not change under its handle, so one image serves
    // every mapping and pointers handed out earlier stay valid.
    if (pScript->pImage == nullptr) {
        FILE *fp = pScript->fp;
        // The stream position is saved and restored around loading, so mapping does not move
        // FsaPubRead on the same handle.
        off_t nKeep = ftello(fp);
        if (nKeep < 0 || fseeko(fp, 0, SEEK_END) != 0) {
            return nullptr;
        }
        off_t nSize = ftello(fp);
        bool fLoaded = false;
        // Empty files and files over FSA_MAX_FILE_SIZE are not loaded, and the mapping fails.
        if (nSize > 0 && nSize <= (off_t)FSA_MAX_FILE_SIZE && fseeko(fp, 0, SEEK_SET) == 0) {
            UI8 *pImage = (UI8 *)ZugPubMalloc((UI32)nSize);
            if (pImage != nullptr) {
                if (fread(pImage, 1, (size_t)nSize, fp) == (size_t)nSize) {
                    pScript->pImage = pImage;
                    pScript->nImageSize = (UI32)nSize;
                    fLoaded = true;
                } else {
                    // A short read frees the block, and the image stays unset, so the next mapping
                    // tries again.
                    ZugPubFree(&pImage);
                }
            }
        }
        fseeko(fp, nKeep, SEEK_SET);
        if (!fLoaded) {
            return nullptr;
        }
    }
    // Offsets must lie inside the image and be even; with a 0x100-byte image, 0x10 maps and 0x101
    // fails. *pnSize is the whole image size, not the bytes left after nOffset.
    if (nOffset >= pScript->nImageSize || (nOffset & 1u) != 0) {
        return nullptr;
    }
    *pnSize = pScript->nImageSize;
    return pScript->pImage + nOffset;
}

// Empty here: open files are released by FsaPubClose or pushed out by the exit handler.
void FsaPrvTargetShutdown(void)
{
}
