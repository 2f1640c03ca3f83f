/*
 * Manages the heap block behind a string. Each SStrDATA records its capacity and is allocated with
 * room for the text, which StrPrvText locates. Appends grow the block through StrMscGrow, which
 * replaces it with a larger copy and frees the old one. The map calls hand out the text as a
 * single block that has no next block.
 */
#include <cstring>

#include "resultcodes.h"
#include "strprivate.h"
#include "zugpublic.h"

bool StrPrvIsOwnBytes(const SStrSTRING *pString, const UI8 *pBuf)
{
    if (pString->mpSStrData == nullptr || pBuf == nullptr) {
        return false;
    }
    const UI8 *pStart = StrPrvText(pString->mpSStrData);
    // True anywhere inside the allocated capacity, not just the used length.
    return pBuf >= pStart && pBuf < pStart + pString->mpSStrData->mMaxStrSize;
}

UI16 StrMscCapacity(const SStrSTRING *pString)
{
    return pString->mpSStrData != nullptr ? pString->mpSStrData->mMaxStrSize : 0;
}

UI16 StrMscFreeSpace(const SStrSTRING *pString)
{
    if (pString->mpSStrData == nullptr) {
        return 0;
    }
    return (UI16)(pString->mpSStrData->mMaxStrSize - pString->mStrLen);
}

UI16 StrMscGrow(SStrSTRING *pDestString, UI16 nAddSize)
{
    DEVASSERT(nAddSize);
    UI16 nExistSize = StrMscCapacity(pDestString);
    DEVASSERT((512)>=nExistSize);

    // Rounded up to a multiple of 16, so asking for 20 adds 32.
    UI32 nAdd = ((UI32)nAddSize + 15) & ~(UI32)15;
    UI16 nResult = SUCCESS;
    // The total is capped at STR_MAX_SIZE; a capped request still grows as far as it can and
    // reports STR_SIZE_LIMIT.
    if (nAdd > (UI32)(STR_MAX_SIZE - nExistSize)) {
        nAdd = (UI32)(STR_MAX_SIZE - nExistSize);
        nResult = STR_SIZE_LIMIT;
    }
    if (nAdd == 0) {
        // Already at the limit, so nothing is allocated.
        return nResult;
    }
    UI16 nNewSize = (UI16)(nExistSize + nAdd);
    // On failure the old block and its text stay as they were.
    SStrDATA *pNew = (SStrDATA *)ZugPubMalloc((UI32)(sizeof(SStrDATA) + nNewSize));
    if (pNew == nullptr) {
        return MALLOC_FAIL;
    }
    pNew->mMaxStrSize = nNewSize;
    if (pDestString->mpSStrData != nullptr) {
        // Only the used text is copied; mStrLen is left unchanged.
        memcpy(StrPrvText(pNew), StrPrvText(pDestString->mpSStrData), pDestString->mStrLen);
        ZugPubFree(&pDestString->mpSStrData);
    }
    pDestString->mpSStrData = pNew;
    return nResult;
}

UI16 StrMscEnsureFree(SStrSTRING *pDestString, UI16 nAddFreeSize)
{
    DEVASSERT(nAddFreeSize);
    if (pDestString->mpSStrData != nullptr) {
        DEVASSERT(pDestString->mpSStrData->mMaxStrSize >= pDestString->mStrLen);
    }
    UI16 nFree = StrMscFreeSpace(pDestString);
    if (nFree >= nAddFreeSize) {
        return SUCCESS;
    }
    // Grows by the shortfall only: with 5 free and 12 wanted it asks for 7, which rounds up to 16.
    return StrMscGrow(pDestString, (UI16)(nAddFreeSize - nFree));
}

UI16 StrMscAppendBuf(SStrSTRING *pDestString, const UI8 *pBuf, UI16 nLen)
{
    DEVASSERT(pDestString);
    if (pBuf == nullptr || nLen == 0) {
        return SUCCESS;
    }
    UI16 nResult = SUCCESS;
    UI8 baCopy[STR_MAX_SIZE];
    UI16 nFree = StrMscFreeSpace(pDestString);
    if (nFree < nLen) {
        // Appending a string's own bytes: keep them safe from the growth.
        if (StrPrvIsOwnBytes(pDestString, pBuf)) {
            // StrMscGrow frees the old block, so the bytes are copied to the stack first.
            nLen = nLen > STR_MAX_SIZE ? STR_MAX_SIZE : nLen;
            memcpy(baCopy, pBuf, nLen);
            pBuf = baCopy;
        }
        // A capped growth still lets part of the data in; any other failure appends nothing.
        UI16 nGrow = StrMscGrow(pDestString, (UI16)(nLen - nFree));
        if (nGrow == STR_SIZE_LIMIT) {
            nResult = STR_SIZE_LIMIT;
        } else if (nGrow != SUCCESS) {
            return nGrow;
        }
        nFree = StrMscFreeSpace(pDestString);
    }
    // Takes what fits: in a capped block only the free part is appended, and STR_SIZE_LIMIT is
    // returned.
    UI16 nTake = nLen < nFree ? nLen : nFree;
    if (nTake < nLen) {
        nResult = STR_SIZE_LIMIT;
    }
    if (nTake > 0) {
        // memmove, because the source may lie inside the string's own block when no growth was
        // needed.
        memmove(StrPrvText(pDestString->mpSStrData) + pDestString->mStrLen, pBuf, nTake);
        pDestString->mStrLen = (UI16)(pDestString->mStrLen + nTake);
    }
    return nResult;
}

UI8 *StrMscMapString(const SStrSTRING *pZulString, SStrMAP *pMappedString)
{
    DEVASSERT(pZulString);
    DEVASSERT(pMappedString);
    // An empty string maps to a null address with size 0, even when it has a block.
    if (pZulString->mpSStrData == nullptr || pZulString->mStrLen == 0) {
        pMappedString->mpAddr = nullptr;
        pMappedString->mBlockSize = 0;
        return nullptr;
    }
    pMappedString->mpAddr = StrPrvText(pZulString->mpSStrData);
    pMappedString->mBlockSize = pZulString->mStrLen;
    return pMappedString->mpAddr;
}

UI8 *StrMscMapBuffer(const SStrSTRING *pZulString, SStrMAP *pMappedBuffer)
{
    DEVASSERT(pZulString);
    DEVASSERT(pMappedBuffer);
    if (pZulString->mpSStrData == nullptr) {
        pMappedBuffer->mpAddr = nullptr;
        pMappedBuffer->mBlockSize = 0;
        return nullptr;
    }
    pMappedBuffer->mpAddr = StrPrvText(pZulString->mpSStrData);
    // Maps the whole capacity, not just the used length, so a caller can write past mStrLen.
    pMappedBuffer->mBlockSize = pZulString->mpSStrData->mMaxStrSize;
    return pMappedBuffer->mpAddr;
}

// A string has a single block: there is never a next one.
UI16 StrMscMapNextString(const SStrSTRING *, SStrMAP *pMap)
{
    pMap->mpAddr = nullptr;
    pMap->mBlockSize = 0;
    return 0;
}

UI16 StrMscMapNextBuffer(const SStrSTRING *, SStrMAP *pMap)
{
    pMap->mpAddr = nullptr;
    pMap->mBlockSize = 0;
    return 0;
}
