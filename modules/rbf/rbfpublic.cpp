/*
 * A view over up to two byte segments, such as the two halves of a wrapped ring buffer, read as
 * one text with segment 0 first. The functions build views, read bytes and compare text across the
 * seam, and trim or move the view's ends without copying data. They keep the rule that segment 1
 * is empty whenever segment 0 is, which RbfPubGetDataLen asserts.
 */
#include "rbfpublic.h"

#include <cstring>

#include "devreport.h"
#include "msccrc16.h"
#include "mscutils.h"
#include "resultcodes.h"

static inline bool RbfPrvSame(UI8 a, UI8 b, bool fExact)
{
    // Without fExact only ASCII a-z fold to upper case; bytes 0x80-0xFF must match exactly.
    return fExact ? a == b : MscPubAsciiUpper(a) == MscPubAsciiUpper(b);
}

void RbfPubInitFromBuf(SRbfRINGBUF *pRingBuf, const void *pData, UI16 nLen)
{
    if (pRingBuf == nullptr) {
        return;
    }
    // A null data pointer always yields an empty view.
    if (pData == nullptr) {
        DEVASSERT(nLen==0);
        nLen = 0;
    }
    pRingBuf->mBuffer[0].u.mpuData = (const UI8 *)pData;
    pRingBuf->mBuffer[0].mnLen = nLen;
    pRingBuf->mBuffer[1].u.mpuData = nullptr;
    pRingBuf->mBuffer[1].mnLen = 0;
}

void RbfPubInitFromCStr(SRbfRINGBUF *pRingBuf, const char *pStr)
{
    if (pRingBuf == nullptr) {
        return;
    }
    pRingBuf->mBuffer[0].u.mpuData = (const UI8 *)pStr;
    // A null string gives an empty view.
    pRingBuf->mBuffer[0].mnLen = pStr ? (UI16)std::strlen(pStr) : 0;
    pRingBuf->mBuffer[1].u.mpuData = nullptr;
    pRingBuf->mBuffer[1].mnLen = 0;
}

void RbfPubClear(SRbfRINGBUF *pRingBuf)
{
    if (pRingBuf == nullptr) {
        return;
    }
    RbfPubSegmentClear(&pRingBuf->mBuffer[0]);
    RbfPubSegmentClear(&pRingBuf->mBuffer[1]);
}

UI16 RbfPubGetDataLen(const SRbfRINGBUF *pRingBuf)
{
    if (pRingBuf == nullptr) {
        return 0;
    }
    DEVASSERT(!((pRingBuf->mBuffer[1].mnLen!=0)&&(pRingBuf->mBuffer[0].mnLen==0)));
    return (UI16)(pRingBuf->mBuffer[0].mnLen + pRingBuf->mBuffer[1].mnLen);
}

UI8 RbfPubGetByte(const SRbfRINGBUF *pRingBuf, UI16 nIndex)
{
    DEVASSERT(nIndex < RbfPubGetDataLen(pRingBuf));
    // Indices below segment 0's length read it; higher ones continue into segment 1. Example:
    // lengths 3 and 2, index 4 reads byte 1 of segment 1.
    if (nIndex < pRingBuf->mBuffer[0].mnLen) {
        return pRingBuf->mBuffer[0].u.mpuData[nIndex];
    }
    return pRingBuf->mBuffer[1].u.mpuData[nIndex - pRingBuf->mBuffer[0].mnLen];
}

bool RbfPubIsCharAt(const SRbfRINGBUF *pRingBuf, UI16 nIndex, UI8 ch, bool fExact)
{
    // Out-of-range indices return false instead of reading.
    if (nIndex >= RbfPubGetDataLen(pRingBuf)) {
        return false;
    }
    UI8 nByte;
    if (nIndex < pRingBuf->mBuffer[0].mnLen) {
        nByte = pRingBuf->mBuffer[0].u.mpuData[nIndex];
    } else {
        DEVASSERT(pRingBuf->mBuffer[1].u.mpuData);
        DEVASSERT(pRingBuf->mBuffer[1].mnLen);
        nByte = pRingBuf->mBuffer[1].u.mpuData[nIndex - pRingBuf->mBuffer[0].mnLen];
    }
    return RbfPrvSame(nByte, ch, fExact);
}

// Walks both segments against the string; equal only when both end together.
static bool RbfPrvIsEqualCStr(const SRbfRINGBUF *pRingBuf, const char *pStr, bool fExact)
{
    // A null string compares as empty text. Example: segments "AB" and "C" equal "ABC", but not
    // "AB" (the string ends first) or "ABCD" (a byte is left at the end).
    const UI8 *pText = (const UI8 *)(pStr ? pStr : "");
    UI16 nTotal = RbfPubGetDataLen(pRingBuf);
    UI16 nPos = 0;
    for (int nSeg = 0; nSeg < 2 && nPos < nTotal; nSeg++) {
        const SRbfSEGMENT *pSeg = &pRingBuf->mBuffer[nSeg];
        for (UI16 i = 0; i < pSeg->mnLen; i++, nPos++) {
            if (*pText == '\0' || !RbfPrvSame(pSeg->u.mpuData[i], *pText, fExact)) {
                return false;
            }
            pText++;
        }
    }
    return *pText == '\0';
}

bool RbfPubIsEqualCStr(const SRbfRINGBUF *pRingBuf, const char *pStr)
{
    return RbfPrvIsEqualCStr(pRingBuf, pStr, true);
}

bool RbfPubIsEqualCStrNoCase(const SRbfRINGBUF *pRingBuf, const char *pStr)
{
    return RbfPrvIsEqualCStr(pRingBuf, pStr, false);
}

bool RbfPubIsEqual(const SRbfRINGBUF *pA, const SRbfRINGBUF *pB, bool fExact)
{
    // Views split at different seams still compare equal, since bytes are read by logical index.
    UI16 nLen = RbfPubGetDataLen(pA);
    if (nLen != RbfPubGetDataLen(pB)) {
        return false;
    }
    for (UI16 i = 0; i < nLen; i++) {
        if (!RbfPrvSame(RbfPubGetByte(pA, i), RbfPubGetByte(pB, i), fExact)) {
            return false;
        }
    }
    return true;
}

UI16 RbfPubCopyToLinear(const SRbfRINGBUF *pRingBuf, char *pLinearBuf, UI16 nLinearBufLen)
{
    DEVASSERT(pRingBuf);
    DEVASSERT(pLinearBuf);
    DEVASSERT(nLinearBufLen>1);
    // One byte is kept for the NUL, which is always written; longer views are cut, so a 4-byte
    // buffer takes 3 bytes. Returns the count copied.
    UI16 nRoom = (UI16)(nLinearBufLen - 1);
    UI16 nCopied = 0;
    for (int nSeg = 0; nSeg < 2 && nCopied < nRoom; nSeg++) {
        const SRbfSEGMENT *pSeg = &pRingBuf->mBuffer[nSeg];
        UI16 nTake = pSeg->mnLen;
        if (nTake > nRoom - nCopied) {
            nTake = (UI16)(nRoom - nCopied);
        }
        if (nTake > 0) {
            std::memcpy(pLinearBuf + nCopied, pSeg->u.mpuData, nTake);
            nCopied = (UI16)(nCopied + nTake);
        }
    }
    pLinearBuf[nCopied] = '\0';
    return nCopied;
}

UI16 RbfPubDropFront(SRbfRINGBUF *pRingBuf, UI16 n)
{
    UI16 nLen0 = pRingBuf->mBuffer[0].mnLen;
    UI16 nTotal = (UI16)(nLen0 + pRingBuf->mBuffer[1].mnLen);
    // Dropping the whole view or more leaves both lengths zero, pointers untouched.
    if (nTotal <= n) {
        pRingBuf->mBuffer[0].mnLen = 0;
        pRingBuf->mBuffer[1].mnLen = 0;
        return 0;
    }
    if (n < nLen0) {
        pRingBuf->mBuffer[0].u.mpuData += n;
        pRingBuf->mBuffer[0].mnLen = (UI16)(nLen0 - n);
    } else {
        UI16 nSkip = (UI16)(n - nLen0);
        pRingBuf->mBuffer[0].u.mpuData = pRingBuf->mBuffer[1].u.mpuData + nSkip;
        pRingBuf->mBuffer[0].mnLen = (UI16)(pRingBuf->mBuffer[1].mnLen - nSkip);
        RbfPubSegmentClear(&pRingBuf->mBuffer[1]);
    }
    return (UI16)(nTotal - n);
}

void RbfPubTruncate(SRbfRINGBUF *pRingBuf, UI16 n)
{
    if (pRingBuf == nullptr) {
        return;
    }
    UI16 nLen0 = pRingBuf->mBuffer[0].mnLen;
    UI16 nTotal = (UI16)(nLen0 + pRingBuf->mBuffer[1].mnLen);
    // n at or beyond the total length leaves the view unchanged; cutting inside segment 0 drops
    // segment 1.
    if (n == 0) {
        RbfPubClear(pRingBuf);
    } else if (n <= nLen0) {
        pRingBuf->mBuffer[0].mnLen = n;
        RbfPubSegmentClear(&pRingBuf->mBuffer[1]);
    } else if (n < nTotal) {
        pRingBuf->mBuffer[1].mnLen = (UI16)(n - nLen0);
    }
}

void RbfPubStripQuotes(SRbfRINGBUF *pRingBuf)
{
    if (RbfPubGetDataLen(pRingBuf) == 0 || pRingBuf->mBuffer[0].u.mpuData[0] != '"') {
        return;
    }
    // Removes a leading quote, then a closing one only if the last byte is one: "\"ab\"" and
    // "\"ab" both become "ab".
    pRingBuf->mBuffer[0].u.mpuData++;
    pRingBuf->mBuffer[0].mnLen--;
    SRbfSEGMENT *pLast = pRingBuf->mBuffer[1].mnLen ? &pRingBuf->mBuffer[1] : &pRingBuf->mBuffer[0];
    if (pLast->mnLen > 0 && pLast->u.mpuData[pLast->mnLen - 1] == '"') {
        pLast->mnLen--;
    }
    // When segment 0 has become empty, segment 1 moves into its place to keep the two-segment
    // rule.
    if (pRingBuf->mBuffer[0].mnLen == 0) {
        if (pRingBuf->mBuffer[1].mnLen != 0) {
            pRingBuf->mBuffer[0] = pRingBuf->mBuffer[1];
        }
        RbfPubSegmentClear(&pRingBuf->mBuffer[1]);
    }
}

bool RbfPubCutAfterByte(SRbfRINGBUF *pRingBuf, UI8 ch)
{
    for (int nSeg = 0; nSeg < 2; nSeg++) {
        SRbfSEGMENT *pSeg = &pRingBuf->mBuffer[nSeg];
        if (pSeg->mnLen == 0) {
            continue;
        }
        // Keeps the view up to and including the first ch; a hit in segment 0 drops segment 1.
        // Without a hit the view stays and false comes back.
        const void *pHit = std::memchr(pSeg->u.mpuData, ch, pSeg->mnLen);
        if (pHit != nullptr) {
            pSeg->mnLen = (UI16)((const UI8 *)pHit - pSeg->u.mpuData + 1);
            if (nSeg == 0) {
                RbfPubSegmentClear(&pRingBuf->mBuffer[1]);
            }
            return true;
        }
    }
    return false;
}

UI16 RbfPubCrc16(UI16 nSeed, const SRbfRINGBUF *pRingBuf)
{
    DEVASSERT(pRingBuf);
    // An empty view returns the seed without the finish step.
    if (pRingBuf->mBuffer[0].mnLen == 0) {
        return nSeed;
    }
    UI16 nCrc = MscPubCrc16Update(nSeed, pRingBuf->mBuffer[0].u.mpuData, pRingBuf->mBuffer[0].mnLen);
    if (pRingBuf->mBuffer[1].mnLen != 0) {
        // Segment 1 continues the running value of segment 0, so the result covers the whole view
        // as one text.
        nCrc = MscPubCrc16Update(nCrc, pRingBuf->mBuffer[1].u.mpuData, pRingBuf->mBuffer[1].mnLen);
    }
    return MscPubCrc16Finish(nCrc);
}

// Both segment helpers return their argument, nullptr included, so calls can be chained.
SRbfSEGMENT *RbfPubSegmentClear(SRbfSEGMENT *pSegment)
{
    if (pSegment != nullptr) {
        pSegment->u.mpuData = nullptr;
        pSegment->mnLen = 0;
    }
    return pSegment;
}

SRbfSEGMENT *RbfPubSegmentInit(SRbfSEGMENT *pSegment, const void *pData, UI16 nLen)
{
    if (pSegment != nullptr) {
        pSegment->u.mpuData = (const UI8 *)pData;
        pSegment->mnLen = nLen;
    }
    return pSegment;
}

UI16 RbfPubPreInit(void)
{
    return SUCCESS;
}

UI16 RbfPubPostInit(void)
{
    return SUCCESS;
}
