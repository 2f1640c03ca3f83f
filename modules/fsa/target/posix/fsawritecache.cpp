// The write cache of files open for writing: the whole file in memory, and
// one gathered run of changed bytes on its way to the host stream.
#include <cerrno>
#include <cstring>

#include "fsaposix.h"
#include "resultcodes.h"
#include "zugpublic.h"

// The run goes to the host once it spans this much, and at flush, close and
// process exit. The compiler patches words behind the end all the time; a
// host seek and write for each patch would cost more than the compile itself.
#define FSA_WRITEBACK_SPAN 0x4000u

UI16 FsaPrvWriteFailCode(int nErrno)
{
    if (nErrno == ENOSPC || nErrno == EDQUOT || nErrno == EFBIG) {
        return FSA_MEDIA_FULL;
    }
    return FSA_FILE_CORRUPT;
}

void FsaPrvCacheLatch(SFsaFILE *psFsaFILE, UI16 nCode)
{
    if (psFsaFILE->msCache.mnError == SUCCESS) {
        psFsaFILE->msCache.mnError = nCode;
    }
}

// Room in memory for nEnd bytes; the gap from the old end is zero-filled.
static bool FsaPrvCacheReserve(SFsaWRITECACHE *pCache, UI32 nEnd)
{
    if (nEnd > pCache->mnDataCap) {
        UI32 nCap = pCache->mnDataCap ? pCache->mnDataCap : 0x1000u;
        while (nCap < nEnd) {
            if (nCap >= 0x80000000u) {
                nCap = nEnd;
                break;
            }
            nCap *= 2;
        }
        UI8 *pNew = (UI8 *)ZugPubMalloc(nCap);
        if (pNew == nullptr) {
            return false;
        }
        if (pCache->mnDataLen > 0) {
            std::memcpy(pNew, pCache->mpData, pCache->mnDataLen);
        }
        ZugPubFree(&pCache->mpData);
        pCache->mpData = pNew;
        pCache->mnDataCap = nCap;
    }
    if (nEnd > pCache->mnDataLen && pCache->mnPos > pCache->mnDataLen) {
        std::memset(pCache->mpData + pCache->mnDataLen, 0, pCache->mnPos - pCache->mnDataLen);
    }
    return true;
}

void FsaPrvCacheWriteBack(SFsaFILE *psFsaFILE)
{
    SFsaWRITECACHE *pCache = &psFsaFILE->msCache;
    if (pCache->mnDirtyHi <= pCache->mnDirtyLo) {
        return;
    }
    UI32 nLo = pCache->mnDirtyLo;
    UI32 nLen = pCache->mnDirtyHi - nLo;
    pCache->mnDirtyLo = pCache->mnDirtyHi = 0;
    if (pCache->mnError != SUCCESS) {
        return;
    }
    if (fseeko(psFsaFILE->sPcScript.fp, (off_t)nLo, SEEK_SET) != 0) {
        FsaPrvCacheLatch(psFsaFILE, FSA_SEEK_ERROR);
        return;
    }
    if (fwrite(pCache->mpData + nLo, 1, nLen, psFsaFILE->sPcScript.fp) < nLen) {
        FsaPrvCacheLatch(psFsaFILE, FsaPrvWriteFailCode(errno));
    }
}

UI16 FsaPrvCacheFlush(SFsaFILE *psFsaFILE)
{
    FsaPrvCacheWriteBack(psFsaFILE);
    if (psFsaFILE->msCache.mnError == SUCCESS && fflush(psFsaFILE->sPcScript.fp) != 0) {
        FsaPrvCacheLatch(psFsaFILE, FsaPrvWriteFailCode(errno));
    }
    return psFsaFILE->msCache.mnError;
}

UI32 FsaPrvCacheWrite(SFsaFILE *psFsaFILE, const UI8 *pBytes, UI32 nBytes)
{
    SFsaWRITECACHE *pCache = &psFsaFILE->msCache;
    if (pCache->mnError != SUCCESS || nBytes == 0) {
        return 0;
    }
    if ((unsigned long long)pCache->mnPos + nBytes > 0xFFFFFFFFull) {
        return 0;
    }
    UI32 nEnd = pCache->mnPos + nBytes;
    if (!FsaPrvCacheReserve(pCache, nEnd)) {
        return 0;
    }
    // A gap left by a seek past the end is written as the zeros it holds.
    UI32 nFrom = pCache->mnPos < pCache->mnDataLen ? pCache->mnPos : pCache->mnDataLen;
    std::memcpy(pCache->mpData + pCache->mnPos, pBytes, nBytes);
    pCache->mnPos = nEnd;
    if (nEnd > pCache->mnDataLen) {
        pCache->mnDataLen = nEnd;
    }
    if (pCache->mnDirtyHi <= pCache->mnDirtyLo) {
        pCache->mnDirtyLo = nFrom;
        pCache->mnDirtyHi = nEnd;
    } else {
        if (nFrom < pCache->mnDirtyLo) {
            pCache->mnDirtyLo = nFrom;
        }
        if (nEnd > pCache->mnDirtyHi) {
            pCache->mnDirtyHi = nEnd;
        }
    }
    if (pCache->mnDirtyHi - pCache->mnDirtyLo >= FSA_WRITEBACK_SPAN) {
        FsaPrvCacheWriteBack(psFsaFILE);
    }
    return nBytes;
}

UI32 FsaPrvCacheRead(SFsaFILE *psFsaFILE, void *pBuf, UI32 nBytes)
{
    SFsaWRITECACHE *pCache = &psFsaFILE->msCache;
    if (pCache->mnPos >= pCache->mnDataLen) {
        return 0;
    }
    UI32 nAvail = pCache->mnDataLen - pCache->mnPos;
    UI32 nTake = nBytes < nAvail ? nBytes : nAvail;
    std::memcpy(pBuf, pCache->mpData + pCache->mnPos, nTake);
    pCache->mnPos += nTake;
    return nTake;
}

void FsaPrvCacheFree(SFsaFILE *psFsaFILE)
{
    ZugPubFree(&psFsaFILE->msCache.mpData);
}
