/*
 * Builds, edits and reads string values whose text lives in one block behind a capacity word,
 * reached through mpSStrData. Every write sizes the block first, through StrPubReserve or
 * StrMscAppendBuf of the storage layer, and only then stores bytes and sets mStrLen. Init
 * functions expect a fresh destination (EMPTY, or STRING with no block) and reset it with
 * StrPubInit; append and set functions expect a live STRING. Sources may be byte buffers, C
 * strings, other strings or two-segment ring views. Readers copy, compare, search or terminate the
 * text in place.
 */
#include <cstring>

#include "rbfpublic.h"
#include "resultcodes.h"
#include "strprivate.h"
#include "zugpublic.h"

namespace {

// A string that an operation starts from scratch: EMPTY, or STRING with
// no text and no block.
void CheckFreshDest(const SStrSTRING *pDestString)
{
    DEVASSERT(pDestString);
    // A STRING counts as fresh only when it has no length and no block, so StrPubInit can drop its
    // pointer without losing memory.
    if (pDestString->mType == ZULTYPE_STRING) {
        DEVASSERT(pDestString->mStrLen==0);
        STR_ASSERT_TEXT(pDestString->mpSStrData == nullptr, "pDestString->mpData==((void*) 0)");
    } else {
        DEVASSERT(pDestString->mType==ZULTYPE_EMPTY);
    }
}

// Append and set functions accept only a live STRING; an EMPTY value must go through an init
// first.
void CheckDest(const SStrSTRING *pDestString)
{
    DEVASSERT(pDestString);
    DEVASSERT(pDestString->mType==ZULTYPE_STRING);
}

UI16 SetText(SStrSTRING *pString, const UI8 *pBuf, UI16 nLen)
{
    // The stack copy is needed when pBuf points into this string's own block: the reservation
    // below may free that block, so the bytes are saved before it runs.
    UI8 baCopy[STR_MAX_SIZE];
    if (nLen > 0 && StrPrvIsOwnBytes(pString, pBuf)) {
        memcpy(baCopy, pBuf, nLen);
        pBuf = baCopy;
    }
    // Reserving before writing leaves the text untouched when growth fails. On a shorter text the
    // block keeps its room and only mStrLen shrinks.
    UI16 nResult = StrPubReserve(pString, nLen);
    if (nResult != SUCCESS) {
        return nResult;
    }
    if (nLen > 0) {
        memcpy(StrPrvText(pString->mpSStrData), pBuf, nLen);
    }
    pString->mStrLen = nLen;
    return SUCCESS;
}

} // namespace

// A null pointer is ignored. Any block the string held is not released here, so this is for
// strings that own none.
void StrPubInit(SStrSTRING *pDestString)
{
    if (pDestString == nullptr) {
        return;
    }
    pDestString->mType = ZULTYPE_STRING;
    pDestString->mStrLen = 0;
    pDestString->mpSStrData = nullptr;
}

UI16 StrPubInitFromBuf(SStrSTRING *pDestString, const UI8 *pBuf, UI16 nLen)
{
    // Checked before StrPubInit overwrites the pointer, so a string that still owns a block is
    // reported.
    CheckFreshDest(pDestString);
    StrPubInit(pDestString);
    return StrMscAppendBuf(pDestString, pBuf, nLen);
}

UI16 StrPubInitFromCStr(SStrSTRING *pDestString, const char *pCStr)
{
    CheckFreshDest(pDestString);
    StrPubInit(pDestString);
    // A null C string gives an empty STRING with SUCCESS.
    if (pCStr == nullptr) {
        return SUCCESS;
    }
    size_t nLen = strlen(pCStr);
    // The clamp keeps the narrowing cast from wrapping: a 70000-byte string would otherwise pass
    // 4464 as its length.
    return StrMscAppendBuf(pDestString, (const UI8 *)pCStr, (UI16)(nLen > 0xFFFF ? 0xFFFF : nLen));
}

UI16 StrPubInitFromRing(SStrSTRING *pDestString, const SRbfRINGBUF *pRing, UI16 nStart, UI16 nLen)
{
    CheckFreshDest(pDestString);
    StrPubInit(pDestString);
    // A missing ring, a zero count or a start at or past the ring's data gives an empty string
    // with SUCCESS.
    if (pRing == nullptr || nLen == 0 || nStart >= RbfPubGetDataLen(pRing)) {
        return SUCCESS;
    }
    // nSkip counts start bytes still to pass over and nLeft the bytes still wanted. Example:
    // segment lengths 5 and 10, nStart 7, nLen 4: segment 0 is skipped leaving nSkip 2, then 4
    // bytes are taken from offset 2 of segment 1. A ring shorter than nStart plus nLen yields only
    // the bytes it has.
    UI16 nSkip = nStart;
    UI16 nLeft = nLen;
    for (int i = 0; i < 2 && nLeft > 0; ++i) {
        const SRbfSEGMENT &seg = pRing->mBuffer[i];
        if (nSkip >= seg.mnLen) {
            nSkip = (UI16)(nSkip - seg.mnLen);
            continue;
        }
        UI16 nTake = (UI16)(seg.mnLen - nSkip);
        if (nTake > nLeft) {
            nTake = nLeft;
        }
        // A failed append returns at once, keeping what earlier segments appended.
        UI16 nResult = StrMscAppendBuf(pDestString, seg.u.mpuData + nSkip, nTake);
        if (nResult != SUCCESS) {
            return nResult;
        }
        nLeft = (UI16)(nLeft - nTake);
        nSkip = 0;
    }
    return SUCCESS;
}

UI16 StrPubCopy(SStrSTRING *pDestString, const SStrSTRING *pSrcString)
{
    DEVASSERT(pDestString);
    DEVASSERT(pSrcString);
    if (pSrcString->mStrLen == 0) {
        // Starts the destination afresh; its block would otherwise leak.
        if (pDestString->mType == ZULTYPE_STRING) {
            StrPubFreeData(pDestString);
        }
        StrPubInit(pDestString);
        return SUCCESS;
    }
    CheckDest(pDestString);
    return StrMscAppendBuf(pDestString, StrPrvText(pSrcString->mpSStrData), pSrcString->mStrLen);
}

UI16 StrPubAppend(SStrSTRING *pDestString, const SStrSTRING *pSrcString)
{
    CheckDest(pDestString);
    DEVASSERT(pSrcString);
    // An empty source may have no block, so its text pointer is not read.
    if (pSrcString->mStrLen == 0) {
        return SUCCESS;
    }
    return StrMscAppendBuf(pDestString, StrPrvText(pSrcString->mpSStrData), pSrcString->mStrLen);
}

UI16 StrPubAppendBuf(SStrSTRING *pDestString, const UI8 *pBuf, UI16 nLen)
{
    CheckDest(pDestString);
    return StrMscAppendBuf(pDestString, pBuf, nLen);
}

UI16 StrPubAppendSub(SStrSTRING *pDestString, const SStrSTRING *pSrcString, UI16 nStart, UI16 *pnCount)
{
    CheckDest(pDestString);
    DEVASSERT(pSrcString);
    DEVASSERT(pnCount);
    UI16 nSrcLen = pSrcString->mStrLen;
    // *pnCount carries the wanted count in and the copied count out; every early exit reports 0.
    if (nSrcLen == 0 || *pnCount == 0 || nStart >= nSrcLen) {
        *pnCount = 0;
        return SUCCESS;
    }
    // The take is clipped to the source end. Example: source length 10, nStart 7, *pnCount 5: 3
    // bytes are appended and *pnCount becomes 3.
    UI16 nTake = (UI16)(nSrcLen - nStart);
    if (nTake > *pnCount) {
        nTake = *pnCount;
    }
    UI16 nResult = StrMscAppendBuf(pDestString, StrPrvText(pSrcString->mpSStrData) + nStart, nTake);
    if (nResult != SUCCESS) {
        *pnCount = 0;
        return nResult;
    }
    *pnCount = nTake;
    return SUCCESS;
}

UI16 StrPubMid(SStrSTRING *pDestString, const SStrSTRING *pSrcString, I32 nStart, I32 *pnLength)
{
    DEVASSERT(pDestString);
    DEVASSERT(pSrcString);
    DEVASSERT(pnLength);
    StrPubInit(pDestString);
    I32 nLength = *pnLength;
    if (nLength < 1) {
        *pnLength = 0;
        return SUCCESS;
    }
    I32 nSrcLen = pSrcString->mStrLen;
    // A negative start counts back from the end: length 10 and start -3 give start 7.
    if (nStart < 0) {
        nStart += nSrcLen;
    }
    // A start still before the text is cut to 0 and the length shortened by the overhang. Example:
    // length 10, start -12, length 5 gives start -2, then start 0 and length 3. With length 2 the
    // window ends at the text start, so the start stays negative and the result is empty.
    if (nStart < 0 && nStart + nLength > 0) {
        nLength += nStart;
        nStart = 0;
    } else if (nStart >= nSrcLen) {
        nLength = 0;
    }
    if (nLength <= 0 || nStart < 0 || nSrcLen == 0) {
        *pnLength = 0;
        return SUCCESS;
    }
    // This cap only keeps the cast to UI16 in range; StrPubAppendSub clips the take to the bytes
    // after nStart.
    if (nLength > nSrcLen) {
        nLength = nSrcLen;
    }
    UI16 nCount = (UI16)nLength;
    // *pnLength reports the bytes actually copied, 0 when the append fails.
    UI16 nResult = StrPubAppendSub(pDestString, pSrcString, (UI16)nStart, &nCount);
    *pnLength = nCount;
    return nResult;
}

UI16 StrPubSetBuf(SStrSTRING *pString, const UI8 *pBuf, UI16 nLen)
{
    CheckDest(pString);
    // A null buffer empties the string; its block stays allocated.
    if (pBuf == nullptr) {
        nLen = 0;
    }
    return SetText(pString, pBuf, nLen);
}

UI16 StrPubSetRing(SStrSTRING *pString, const SRbfRINGBUF *pRing)
{
    CheckDest(pString);
    UI16 nTotal = RbfPubGetDataLen(pRing);
    if (nTotal == 0) {
        pString->mStrLen = 0;
        return SUCCESS;
    }
    // The ring's bytes are gathered into a stack copy first, so SetText sees one buffer and the
    // text survives even if the view points into this string's own block. At most STR_MAX_SIZE
    // bytes are gathered, counted by nPos.
    UI8 baCopy[STR_MAX_SIZE];
    UI16 nPos = 0;
    for (int i = 0; i < 2; ++i) {
        const SRbfSEGMENT &seg = pRing->mBuffer[i];
        UI16 nTake = seg.mnLen;
        if (nTake > STR_MAX_SIZE - nPos) {
            nTake = (UI16)(STR_MAX_SIZE - nPos);
        }
        if (nTake > 0) {
            memcpy(baCopy + nPos, seg.u.mpuData, nTake);
            nPos = (UI16)(nPos + nTake);
        }
    }
    // A view longer than a string can hold fails the reservation.
    if (nTotal > STR_MAX_SIZE) {
        return StrPubReserve(pString, nTotal);
    }
    return SetText(pString, baCopy, nPos);
}

UI16 StrPubSetFilled(SStrSTRING *pString, UI8 nByte, UI16 nLen)
{
    CheckDest(pString);
    // Reserving first leaves the text untouched when growth fails.
    UI16 nResult = StrPubReserve(pString, nLen);
    if (nResult != SUCCESS) {
        return nResult;
    }
    if (nLen > 0) {
        memset(StrPrvText(pString->mpSStrData), nByte, nLen);
    }
    pString->mStrLen = nLen;
    return SUCCESS;
}

I32 StrPubFill(SStrSTRING *pString, UI16 nByte, UI16 nLen)
{
    // Result codes: -1 for a byte above 255, -3 for a length beyond STR_MAX_SIZE, -2 when the
    // storage cannot be set, otherwise the length filled.
    if (nByte > 255) {
        return -1;
    }
    if (nLen > STR_MAX_SIZE) {
        return -3;
    }
    if (StrPubSetFilled(pString, (UI8)nByte, nLen) != SUCCESS) {
        return -2;
    }
    return nLen;
}

I32 StrPubFillRange(SStrSTRING *pString, UI16 nByte, UI16 nStart, UI16 nCount)
{
    CheckDest(pString);
    if (nByte > 255) {
        return -1;
    }
    // The sum is taken in 32 bits so a start near 0xFFFF cannot wrap past the limit test; nStart
    // 500 with nCount 20 gives 520 and -3.
    if ((UI32)nStart + nCount > STR_MAX_SIZE) {
        return -3;
    }
    UI16 nLast = (UI16)(nStart + nCount - 1);
    UI32 nNeeded = (UI32)nLast + 1;
    UI16 nCapacity = StrMscCapacity(pString);
    // Only the missing part is asked of the growth, and success counts only when the capacity then
    // covers nNeeded.
    if (nNeeded > nCapacity) {
        UI32 nMissing = nNeeded - nCapacity;
        if (nMissing > 0xFFFF) {
            return -2;
        }
        UI16 nResult = StrMscGrow(pString, (UI16)nMissing);
        if (nResult == MALLOC_FAIL || StrMscCapacity(pString) < nNeeded) {
            return -2;
        }
    }
    // When the range reaches past the text, the length becomes nLast plus 1, and the fill starts
    // at the old end if nStart lies beyond it, so the gap gets the same byte. Example: length 4,
    // nStart 10, nCount 3: bytes 4 to 12 are filled and the length becomes 13. Length 20 with
    // nStart 5 and nCount 3 fills bytes 5 to 7 and keeps length 20.
    UI16 nFrom = nStart;
    if (nLast >= pString->mStrLen) {
        if (nFrom > pString->mStrLen) {
            nFrom = pString->mStrLen;
        }
        pString->mStrLen = (UI16)(nLast + 1);
    }
    UI8 *pText = StrPrvText(pString->mpSStrData);
    for (UI32 i = nFrom; i <= nLast; ++i) {
        pText[i] = (UI8)nByte;
    }
    // Success is 0 here, unlike StrPubFill, which returns the length.
    return 0;
}

UI16 StrPubReserve(SStrSTRING *pString, UI16 nSize)
{
    DEVASSERT(pString);
    UI16 nCapacity = StrMscCapacity(pString);
    // Capacity only grows: a request at or under it returns SUCCESS unchanged; otherwise growth
    // asks for the difference, so capacity 32 and nSize 100 grow by 68.
    if (nCapacity >= nSize) {
        return SUCCESS;
    }
    return StrMscGrow(pString, (UI16)(nSize - nCapacity));
}

void StrPubSetLen(SStrSTRING *pString, UI16 nNewLen)
{
    DEVASSERT(pString);
    // Nothing is written; bytes between the old and new length hold whatever the block held.
    STR_ASSERT_TEXT(nNewLen <= StrMscCapacity(pString), "nNewLen <= pString->mpSStrData->mMaxStrSize");
    pString->mStrLen = nNewLen;
}

UI16 StrPubDropFront(SStrSTRING *pString, UI16 nCount)
{
    DEVASSERT(pString);
    // Dropping as many bytes as the text holds, or more, just zeroes the length.
    if (nCount >= pString->mStrLen) {
        pString->mStrLen = 0;
        return SUCCESS;
    }
    UI8 *pText = StrPrvText(pString->mpSStrData);
    // memmove is required because source and destination overlap whenever the remaining length
    // exceeds nCount.
    memmove(pText, pText + nCount, (size_t)(pString->mStrLen - nCount));
    pString->mStrLen = (UI16)(pString->mStrLen - nCount);
    return SUCCESS;
}

void StrPubFreeData(SStrSTRING *pString)
{
    DEVASSERT(pString != ((void*) 0));
    if (pString == nullptr) {
        return;
    }
    // The type is kept, so a STRING stays usable for appends afterwards.
    ZugPubFree(&pString->mpSStrData);
    pString->mStrLen = 0;
}

void StrPubDestroy(SStrSTRING *pString)
{
    if (pString == nullptr) {
        return;
    }
    StrPubFreeData(pString);
    // EMPTY is a state CheckFreshDest accepts, so a destroyed value can be initialised again.
    pString->mType = ZULTYPE_EMPTY;
}

I16 StrPubGetLen(const SStrSTRING *pString)
{
    DEVASSERT(pString);
    return (I16)pString->mStrLen;
}

I16 StrPubGetChar(const SStrSTRING *pString, UI16 nIndex)
{
    DEVASSERT(pString);
    // -1 past the end is distinct from every byte, which comes back as 0 to 255.
    if (nIndex >= pString->mStrLen) {
        return -1;
    }
    return StrPrvText(pString->mpSStrData)[nIndex];
}

char *StrPubCStr(SStrSTRING *pString)
{
    DEVASSERT(pString);
    (void)StrMscEnsureFree(pString, 1);
    if (StrMscFreeSpace(pString) < 1) {
        return nullptr;
    }
    UI8 *pText = StrPrvText(pString->mpSStrData);
    pText[pString->mStrLen] = 0;
    return (char *)pText;
}

UI16 StrPubMapCStr(SStrSTRING *pString, SStrMAP *pMap)
{
    DEVASSERT(pString);
    DEVASSERT(pMap);
    pMap->mpAddr = nullptr;
    pMap->mBlockSize = 0;
    // An empty string maps to a null address and size 0 with SUCCESS, without allocating.
    if (pString->mStrLen == 0) {
        return SUCCESS;
    }
    UI16 nResult = StrMscEnsureFree(pString, 1);
    if (StrMscFreeSpace(pString) < 1) {
        // Without room, the error is the growth's own code or, when the growth returned SUCCESS,
        // STR_SIZE_LIMIT.
        return nResult != SUCCESS ? nResult : STR_SIZE_LIMIT;
    }
    UI8 *pText = StrPrvText(pString->mpSStrData);
    pText[pString->mStrLen] = 0;
    pMap->mpAddr = pText;
    pMap->mBlockSize = pString->mStrLen;
    SStrMAP sMapTmp;
    // No next block may follow, so the single mapping covers the whole text.
    StrMscMapNextString(pString, &sMapTmp);
    DEVASSERT(sMapTmp.mpAddr==((void*) 0));
    return SUCCESS;
}

I16 StrPubCopyOut(const SStrSTRING *pComplexStr, UI8 *pDestStr, UI16 nLen)
{
    DEVASSERT(pComplexStr);
    DEVASSERT(pDestStr);
    UI16 nTake = pComplexStr->mStrLen < nLen ? pComplexStr->mStrLen : nLen;
    if (nTake > 0) {
        memcpy(pDestStr, StrPrvText(pComplexStr->mpSStrData), nTake);
    }
    return (I16)nTake;
}

I16 StrPubCopyToBuf(const SStrSTRING *pComplexStr, UI8 *pDestStr, UI16 nSize)
{
    DEVASSERT(pComplexStr);
    DEVASSERT(pDestStr);
    // Zeroing the whole buffer first leaves the room after a shorter text as zero bytes.
    memset(pDestStr, 0, nSize);
    return StrPubCopyOut(pComplexStr, pDestStr, nSize);
}

bool StrPubToCBuf(const SStrSTRING *pComplexStr, char *pDestStr, UI16 *pDestBufferLength)
{
    DEVASSERT(pComplexStr);
    DEVASSERT(pDestStr);
    DEVASSERT(pDestBufferLength);
    // A zero-size buffer has no room even for the terminator.
    if (*pDestBufferLength == 0) {
        return false;
    }
    // One byte is kept for the terminator. *pDestBufferLength goes in as the buffer size and comes
    // out as the bytes copied; the result is true only if nothing was cut. Example: size 5 and a
    // 7-byte text copy 4 bytes and return false.
    UI16 nRoom = (UI16)(*pDestBufferLength - 1);
    UI16 nTake = pComplexStr->mStrLen < nRoom ? pComplexStr->mStrLen : nRoom;
    if (nTake > 0) {
        memcpy(pDestStr, StrPrvText(pComplexStr->mpSStrData), nTake);
    }
    pDestStr[nTake] = '\0';
    *pDestBufferLength = nTake;
    return nTake == pComplexStr->mStrLen;
}

I16 StrPubCompare(const SStrSTRING *pStr1, const SStrSTRING *pStr2)
{
    DEVASSERT(pStr1);
    DEVASSERT(pStr2);
    UI16 nLen1 = pStr1->mStrLen;
    UI16 nLen2 = pStr2->mStrLen;
    // Length decides first, so a shorter string is always smaller: "b" sorts before "aa". Equal
    // lengths fall to a byte compare mapped to -1, 0 or 1.
    if (nLen1 != nLen2) {
        return nLen1 > nLen2 ? 1 : -1;
    }
    if (nLen1 == 0) {
        return 0;
    }
    int n = memcmp(StrPrvText(pStr1->mpSStrData), StrPrvText(pStr2->mpSStrData), nLen1);
    return n < 0 ? -1 : (n > 0 ? 1 : 0);
}

bool StrPubFind(const SStrSTRING *pMainStr, const SStrSTRING *pSubStr, UI16 *pnPos, UI16 nTries, StrCompareFunc pfnCompare)
{
    DEVASSERT(pMainStr);
    DEVASSERT(pSubStr);
    DEVASSERT(pnPos);
    UI16 nMainLen = pMainStr->mStrLen;
    UI16 nSubLen = pSubStr->mStrLen;
    // *pnPos is the start position in and the match position out. A start at or past the end
    // fails, an empty pattern matches at the start unchanged, and a pattern longer than what is
    // left fails.
    if (nMainLen == 0 || *pnPos >= nMainLen) {
        return false;
    }
    if (nSubLen == 0) {
        return true;
    }
    if ((UI16)(nMainLen - *pnPos) < nSubLen) {
        return false;
    }
    const UI8 *pMain = StrPrvText(pMainStr->mpSStrData);
    const UI8 *pSub = StrPrvText(pSubStr->mpSStrData);
    UI32 nPos = *pnPos;
    // nTries of 0 means no limit; otherwise it caps the windows tried. Without pfnCompare bytes
    // must be equal.
    UI32 nTried = 0;
    for (;;) {
        bool fMatch = true;
        for (UI16 i = 0; i < nSubLen && fMatch; ++i) {
            UI8 a = pMain[nPos + i];
            UI8 b = pSub[i];
            fMatch = pfnCompare != nullptr ? pfnCompare(a, b) : a == b;
        }
        if (fMatch) {
            *pnPos = (UI16)nPos;
            return true;
        }
        ++nTried;
        // The scan stops when the next window would pass the end. Example: main length 10, pattern
        // 3, start 0: windows 0 to 7 are tried. On failure *pnPos holds the last window tried.
        if ((nTries != 0 && nTried >= nTries) || nPos + 1 + nSubLen > nMainLen) {
            break;
        }
        ++nPos;
    }
    *pnPos = (UI16)nPos;
    return false;
}
