/*
 * Provides file-system name checks on ring-buffer name views, a counting mutex for a single
 * thread, and start-up hooks. The post-init hook registers FsaPubShutdownHook so the host
 * backing's shutdown step runs at shutdown.
 */
#include "fsapublic.h"

#include <cstring>

#include "devreport.h"
#include "fsaprivate.h"
#include "mscutils.h"
#include "resultcodes.h"
#include "syspublic.h"

// Starts at 1 so one take succeeds; each FsaPubMutexTake must be paired with FsaPubMutexGive.
UI16 gnMutex = 1;

UI16 FsaPrvNameToHost(const SRbfRINGBUF *pName, char *pBuf, UI32 nBufSize)
{
    UI16 nLen = RbfPubGetDataLen(pName);
    if (nLen == 0) {
        return FSA_FILENAME_EMPTY;
    }
    // nLen below nBufSize leaves room for the nLen + 1 bytes requested next.
    if ((UI32)nLen >= nBufSize) {
        return FSA_FILENAME_TOO_LONG;
    }
    RbfPubCopyToLinear(pName, pBuf, (UI16)(nLen + 1));
    // A strlen shorter than nLen means a NUL byte sits inside the name.
    if (std::strlen(pBuf) != nLen) {
        return FSA_FILENAME_INVALID_CHR;
    }
    return SUCCESS;
}

UI32 FsaPubGetMaxFileSize(I32 mediaType)
{
    (void)mediaType;
    return FSA_MAX_FILE_SIZE;
}

bool FsaPubFileExistsCStr(I32 mediaType, const char *pName)
{
    SRbfRINGBUF sName;
    RbfPubInitFromCStr(&sName, pName);
    RbfPubStripQuotes(&sName);
    return FsaPubFileExists(mediaType, &sName);
}

UI16 FsaPubCheckFileName(const SRbfRINGBUF *pName)
{
    // Works on a copy so stripping quotes leaves the caller's view unchanged.
    SRbfRINGBUF sName = *pName;
    RbfPubStripQuotes(&sName);
    UI16 nLen = RbfPubGetDataLen(&sName);
    if (nLen == 0) {
        return FSA_FILENAME_EMPTY;
    }
    if (nLen > FSA_MAX_STORE_NAME_LEN) {
        return FSA_FILENAME_TOO_LONG;
    }
    // The view keeps its data in two segments; both are scanned.
    for (int nSeg = 0; nSeg < 2; nSeg++) {
        const SRbfSEGMENT *pSeg = &sName.mBuffer[nSeg];
        for (UI16 i = 0; i < pSeg->mnLen; i++) {
            if (!MscPubIsFileNameChar((char)pSeg->u.mpuData[i])) {
                return FSA_FILENAME_INVALID_CHR;
            }
        }
    }
    return SUCCESS;
}

void FsaPubMutexTake(void)
{
    DEVASSERT(gnMutex>0);
    // Single-threaded: there is nobody to wait for.
    if (gnMutex > 0) {
        gnMutex--;
    }
}

void FsaPubMutexGive(void)
{
    gnMutex++;
}

UI16 FsaPubPreInit(void)
{
    return SUCCESS;
}

UI16 FsaPubPostInit(void)
{
    return SysPubRegisterShutdownFunc(FsaPubShutdownHook, nullptr, 0);
}

bool FsaPubShutdownHook(void *pCookie)
{
    (void)pCookie;
    FsaPrvTargetShutdown();
    return true;
}
