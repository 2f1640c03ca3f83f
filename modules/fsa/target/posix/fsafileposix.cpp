// Host backing of the file store: one handle over a POSIX stdio stream.
// Files open for writing go through the write cache (fsawritecache.cpp).
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "devreport.h"
#include "fsaposix.h"
#include "resultcodes.h"
#include "zugpublic.h"

static inline bool FsaPrvIsUsable(const SFsaFILE *psFsaFILE)
{
    return psFsaFILE != nullptr && psFsaFILE->mMediaType >= FSA_MEDIA_FIRST &&
           psFsaFILE->mMediaType <= FSA_MEDIA_LAST && psFsaFILE->sPcScript.fp != nullptr;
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
    UI16 nResult = FsaPrvNameToHost(pName, baName, sizeof baName);
    if (nResult != SUCCESS) {
        *pResultCode = nResult;
        return nullptr;
    }
    *pResultCode = MALLOC_FAIL;
    // Set before the allocation so that a null from ZugPubMalloc reaches the caller as
    // MALLOC_FAIL. It goes back to SUCCESS once the record exists, and the mode and open failures
    // below set their own codes.
    SFsaFILE *psFsaFILE = (SFsaFILE *)ZugPubMalloc(sizeof(SFsaFILE));
    if (psFsaFILE == nullptr) {
        return nullptr;
    }
    *pResultCode = SUCCESS;
    // Zeroing gives a fresh file an empty write cache, so the cached calls start from no data and
    // an empty run. The first failure is still set to SUCCESS by name once the stream is open.
    std::memset(psFsaFILE, 0, sizeof(SFsaFILE));
    psFsaFILE->sPcScript.pImage = nullptr;
    // The host name is kept because FsaPubGetFileSize opens the file again by it. It fits, since
    // FsaPrvNameToHost wrote it into a buffer of the same size.
    std::memcpy(psFsaFILE->sPcScript.baFilename, baName, std::strlen(baName) + 1);

    FILE *fp = nullptr;
    // Modes 2 and 3 create or empty a regular file and mode 1 only reads one. All three refuse a
    // name that holds anything else.
    switch (nOpenMode) {
    case FSA_OPENMODE_READ:
        fp = FsaPrvOpenRegularForRead(baName);
        break;
    case FSA_OPENMODE_WRITE:
        fp = FsaPrvOpenRegularForWrite(baName, false);
        break;
    case FSA_OPENMODE_READWRITE:
        fp = FsaPrvOpenRegularForWrite(baName, true);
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
    psFsaFILE->msCache.mnError = SUCCESS;
    psFsaFILE->mMediaType = (UI32)mediaType;
    psFsaFILE->mOpenMode = nOpenMode;
    // Only modes 2 and 3 hold bytes in memory that the host may not have yet, so only they join
    // the exit-flush list.
    if (FsaPrvIsCached(psFsaFILE)) {
        FsaPrvTrackOpen(psFsaFILE);
    }
    return psFsaFILE;
}

UI16 FsaPubFlush(SFsaFILE *psFsaFILE)
{
    // Mode 1 streams and unusable handles hold nothing buffered, so they report SUCCESS rather
    // than an error.
    if (!FsaPrvIsUsable(psFsaFILE) || !FsaPrvIsCached(psFsaFILE)) {
        return SUCCESS;
    }
    return FsaPrvCacheFlush(psFsaFILE);
}

UI16 FsaPubGetError(const SFsaFILE *psFsaFILE)
{
    return psFsaFILE ? psFsaFILE->msCache.mnError : SUCCESS;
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
            // Taken off the exit-flush list before fclose, so that the exit handler never reaches
            // a closed stream.
            FsaPrvUntrack(psFsaFILE);
            // A failure from fclose counts only when the flush had none, so the first failure is
            // the one returned.
            if (fclose(psFsaFILE->sPcScript.fp) != 0 && nResult == SUCCESS) {
                nResult = FsaPrvWriteFailCode(errno);
            }
        } else {
            fclose(psFsaFILE->sPcScript.fp);
        }
        psFsaFILE->sPcScript.fp = nullptr;
    }
    // The map image is released whatever the mode, since FsaPubMapToPhysicalAddress may have
    // loaded one for a mode 1 file.
    ZugPubFree(&psFsaFILE->sPcScript.pImage);
    FsaPrvCacheFree(psFsaFILE);
    ZugPubFree(ppFile);
    return nResult;
}

UI16 FsaPubRead(SFsaFILE *psFsaFILE, void *pBuf, UI16 nCount, UI16 nItemSize)
{
    if (!FsaPrvIsUsable(psFsaFILE) || pBuf == nullptr || nItemSize == 0) {
        return 0;
    }
    if (!FsaPrvIsCached(psFsaFILE)) {
        // Mode 1 reads straight from the stream, and fread already counts only whole items.
        return (UI16)fread(pBuf, nItemSize, nCount, psFsaFILE->sPcScript.fp);
    }
    if (psFsaFILE->mOpenMode == FSA_OPENMODE_WRITE) {
        return 0;  // the host stream is write-only
    }
    // Like a stream: a partial item at the end is taken too but not counted.
    return (UI16)(FsaPrvCacheRead(psFsaFILE, pBuf, (UI32)nCount * nItemSize) / nItemSize);
}

UI16 FsaPubWrite(SFsaFILE *psFsaFILE, const void *pBuf, UI16 nCount, UI16 nItemSize)
{
    if (!FsaPrvIsUsable(psFsaFILE) || pBuf == nullptr || nItemSize == 0) {
        return 0;
    }
    if (!FsaPrvIsCached(psFsaFILE)) {
        return (UI16)fwrite(pBuf, nItemSize, nCount, psFsaFILE->sPcScript.fp);
    }
    // The product fits a UI32, being at most 65535 × 65535. The cache takes all the bytes or none,
    // so the result is nCount or 0.
    UI32 nDone = FsaPrvCacheWrite(psFsaFILE, (const UI8 *)pBuf, (UI32)nCount * nItemSize);
    return (UI16)(nDone / nItemSize);
}

UI16 FsaPubWriteErased(SFsaFILE *psFsaFILE, UI16 nCount, UI16 nItemSize)
{
    if (nItemSize == 0) {
        return 0;
    }
    UI8 baErased[256];
    std::memset(baErased, 0xFF, sizeof baErased);
    // For 3 items of 100 bytes the chunks are 256 and 44, and the result is 300 / 100 = 3.
    UI32 nLeft = (UI32)nCount * nItemSize;
    UI32 nBytesWritten = 0;
    while (nLeft > 0) {
        UI16 nChunk = (UI16)(nLeft < sizeof baErased ? nLeft : sizeof baErased);
        UI16 nDone = FsaPubWrite(psFsaFILE, baErased, nChunk, 1);
        nBytesWritten += nDone;
        // A short chunk ends the loop, and the bytes that did go out still count toward whole
        // items below.
        if (nDone < nChunk) {
            break;
        }
        nLeft -= nChunk;
    }
    nBytesWritten /= nItemSize;  // now whole items
    // The bytes written never exceed nCount × nItemSize, so the item count cannot pass nCount and
    // fits a UI16.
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
    // For a cached file only the stored position moves, with no host call. A negative offset is
    // refused because the position is unsigned.
    if (nOffset < 0) {
        return false;
    }
    psFsaFILE->msCache.mnPos = (UI32)nOffset;
    return true;
}

bool FsaPubTell(SFsaFILE *psFsaFILE, UI32 *pnPosition)
{
    if (psFsaFILE == nullptr || psFsaFILE->sPcScript.fp == nullptr || pnPosition == nullptr) {
        return false;
    }
    if (FsaPrvIsCached(psFsaFILE)) {
        *pnPosition = psFsaFILE->msCache.mnPos;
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
    // The size comes from the host file by its name, not from the handle, so for modes 2 and 3 it
    // shows only what has reached the host. O_NONBLOCK keeps the open from waiting on a FIFO found
    // at the name.
    int fd = open(psFsaFILE->sPcScript.baFilename, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    struct stat sStat;
    UI32 nSize = 0;
    if (fstat(fd, &sStat) == 0 && S_ISREG(sStat.st_mode)) {
        // Anything but a regular file reports 0, and sizes above 0xFFFFFFFF are held at
        // 0xFFFFFFFF.
        nSize = sStat.st_size > (off_t)0xFFFFFFFFu ? 0xFFFFFFFFu : (UI32)sStat.st_size;
    }
    close(fd);
    return nSize;
}

// Empty here: the bytes of open files are released by FsaPubClose or pushed out by the exit
// handler.
void FsaPrvTargetShutdown(void)
{
}
