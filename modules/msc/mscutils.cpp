/*
 * Stateless helpers over byte buffers passed with explicit UI16 lengths: decimal and hex text
 * parsing and formatting, dotted IPv4 parsing, bit-level copying, XOR and reverse copies,
 * clamping, an integer square root and circular-buffer index arithmetic. No state is kept between
 * calls; each function writes only the buffers it is given. Bit copying uses two private helpers,
 * one reading up to eight source bits across a byte boundary and one merging them into a
 * destination byte under a mask.
 */
#include "mscutils.h"

#include <cstdio>
#include <cstring>

#include "devreport.h"
#include "resultcodes.h"
#include "tkndigits.h"

static inline bool MscPrvIsDigit(UI8 ch)
{
    return ch >= '0' && ch <= '9';
}

static inline bool MscPrvIsHexDigit(UI8 ch)
{
    return MscPrvIsDigit(ch) || (ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f');
}

// Leading bytes up to 0x20 (space and control codes) are skipped, then one optional sign; text
// with no digit after that yields 0. On TKN_CONSTANT_TOO_BIG, "-2147483648" returns INT32_MIN
// exactly, and any other magnitude becomes 2147483647 before the sign is applied.
I32 MscPubAtoi(const UI8 *pBytes, UI16 nLen)
{
    UI16 i = 0;
    while (i < nLen && pBytes[i] <= 0x20) {
        i++;
    }
    bool fNegative = false;
    if (i < nLen && (pBytes[i] == '-' || pBytes[i] == '+')) {
        fNegative = pBytes[i] == '-';
        i++;
    }
    if (i >= nLen || !MscPrvIsDigit(pBytes[i])) {
        return 0;
    }
    UI32 nValue = 0;
    if (TknPubDecimalDigits(pBytes + i, (UI16)(nLen - i), &nValue) == TKN_CONSTANT_TOO_BIG) {
        // The most negative value has no positive twin; take it exactly.
        UI16 nStart = i;
        while (nStart < nLen && pBytes[nStart] == '0') {
            nStart++;
        }
        UI16 nEnd = nStart;
        while (nEnd < nLen && MscPrvIsDigit(pBytes[nEnd])) {
            nEnd++;
        }
        // Leading zeros were skipped first, so "-002147483648" also matches the ten-digit text.
        if (fNegative && nEnd - nStart == 10 && std::memcmp(pBytes + nStart, "2147483648", 10) == 0) {
            return INT32_MIN;
        }
        nValue = 2147483647u;
    }
    return fNegative ? -(I32)nValue : (I32)nValue;
}

// Reads digits up to the first non-digit, with no sign or blanks; only nLen 0 returns false, so
// text starting with a non-digit returns true with value 0 and *pnConsumed 0. Example: "12.3"
// gives 12, consumed 2.
bool MscPubParseDecimalU16(const UI8 *pBytes, UI16 nLen, UI16 *pnValue, UI16 *pnConsumed)
{
    *pnValue = 0;
    *pnConsumed = 0;
    if (nLen == 0) {
        return false;
    }
    UI16 nValue = 0;
    UI16 i = 0;
    while (i < nLen && MscPrvIsDigit(pBytes[i])) {
        nValue = (UI16)(nValue * 10u + (UI16)(pBytes[i] - '0'));
        i++;
    }
    *pnValue = nValue;
    *pnConsumed = i;
    return true;
}

bool MscPubIsDecimalString(const UI8 *pBytes, UI16 nLen)
{
    for (UI16 i = 0; i < nLen; i++) {
        if (!MscPrvIsDigit(pBytes[i])) {
            return false;
        }
    }
    return true;
}

bool MscPubIsHexString(const UI8 *pBytes, UI16 nLen)
{
    for (UI16 i = 0; i < nLen; i++) {
        if (!MscPrvIsHexDigit(pBytes[i])) {
            return false;
        }
    }
    return true;
}

char *MscPubFormatDec2(UI16 nBinVal, char *pBuf3)
{
    DEVASSERT(nBinVal<=99);
    // Size 3 lets snprintf write two characters and the NUL, so pBuf3 needs three bytes; the
    // modulo keeps the text at two digits, e.g. 7 gives "07".
    snprintf(pBuf3, 3, "%02u", (unsigned)(nBinVal % 100u));
    return pBuf3;
}

char *MscPubFormatHex2(UI16 nBinVal, char *pBuf3)
{
    DEVASSERT(nBinVal<=255);
    snprintf(pBuf3, 3, "%02X", (unsigned)(nBinVal & 0xFFu));
    return pBuf3;
}

void MscPubBytesToHex(const UI8 *pBytes, UI16 nCount, char *pDst)
{
    static const char acHex[] = "0123456789ABCDEF";
    for (UI16 i = 0; i < nCount; i++) {
        pDst[2 * i] = acHex[pBytes[i] >> 4];
        pDst[2 * i + 1] = acHex[pBytes[i] & 0x0F];
    }
}

bool MscPubParseIPv4(const UI8 *pText, UI16 nLen, UI32 *pnAddr, bool fReversed)
{
    UI8 baPart[4];
    UI16 nPos = 0;
    bool fOk = true;
    for (int k = 0; k < 4 && fOk; k++) {
        UI16 nValue = 0;
        UI16 nDigits = 0;
        if (nPos >= nLen || !MscPubParseDecimalU16(pText + nPos, (UI16)(nLen - nPos), &nValue, &nDigits) ||
            nDigits > 3 || nValue > 255) {
            fOk = false;
            break;
        }
        baPart[k] = (UI8)nValue;
        nPos = (UI16)(nPos + nDigits);
        if (k < 3) {
            if (nPos >= nLen || pText[nPos] != '.') {
                fOk = false;
            } else {
                nPos++;
            }
        }
    }
    if (fOk && nPos != nLen) {
        fOk = false;
    }
    *pnAddr = 0;
    if (!fOk) {
        return false;
    }
    // Writing through a byte pointer places the parts by address, whatever the host byte order.
    UI8 *pOut = (UI8 *)pnAddr;
    for (int k = 0; k < 4; k++) {
        pOut[fReversed ? 3 - k : k] = baPart[k];
    }
    return true;
}

// nBits (1 to 8) source bits from nBitOffset, in the low bits of the result.
// The following byte is read only when the field reaches into it.
static UI8 MscPrvSourceBits(const UI8 *pSrc, UI32 nBitOffset, UI32 nBits)
{
    // nIndex is the byte and nShift the bit inside it: offset 13 gives byte 1, shift 5, and a
    // 4-bit field then needs 1 bit of byte 2 since 5 + 4 > 8. The result can carry bits above
    // nBits; callers mask them or take all eight.
    UI32 nIndex = nBitOffset >> 3;
    UI32 nShift = nBitOffset & 7u;
    UI32 nValue = (UI32)pSrc[nIndex] >> nShift;
    if (nShift != 0 && nShift + nBits > 8) {
        nValue |= (UI32)pSrc[nIndex + 1] << (8 - nShift);
    }
    return (UI8)nValue;
}

static void MscPrvMergeBits(UI8 *pDst, UI32 nPos, UI32 nBits, UI8 nValue)
{
    // Masks for 0 to 7 bits only; callers pass nBits below 8, since the head field is 8 minus a
    // nonzero shift and the tail is what remains after whole bytes.
    static const UI8 baMask[8] = {0x00, 0x01, 0x03, 0x07, 0x0F, 0x1F, 0x3F, 0x7F};
    UI8 nMask = (UI8)(baMask[nBits] << nPos);
    *pDst = (UI8)((*pDst & ~nMask) | ((UI8)(nValue << nPos) & nMask));
}

// Copies in three steps: a head up to the next destination byte boundary, whole destination bytes,
// then a tail under eight bits; only head and tail merge with bits already in pDst. Example:
// destination offset 3 and 20 bits give a 5-bit head into bits 3-7 of byte 0, one whole byte, then
// a 7-bit tail.
void MscPubCopyBits(UI8 *pDst, UI16 nDstBitOffset, const UI8 *pSrc, UI16 nSrcBitOffset, UI16 nBitCount)
{
    UI32 nDst = nDstBitOffset;
    UI32 nSrc = nSrcBitOffset;
    UI32 nLeft = nBitCount;
    if (nLeft == 0) {
        return;
    }
    if ((nDst & 7u) != 0) {
        UI32 nFirst = 8 - (nDst & 7u);
        if (nFirst > nLeft) {
            nFirst = nLeft;
        }
        MscPrvMergeBits(&pDst[nDst >> 3], nDst & 7u, nFirst, MscPrvSourceBits(pSrc, nSrc, nFirst));
        nDst += nFirst;
        nSrc += nFirst;
        nLeft -= nFirst;
    }
    while (nLeft >= 8) {
        pDst[nDst >> 3] = MscPrvSourceBits(pSrc, nSrc, 8);
        nDst += 8;
        nSrc += 8;
        nLeft -= 8;
    }
    if (nLeft > 0) {
        MscPrvMergeBits(&pDst[nDst >> 3], 0, nLeft, MscPrvSourceBits(pSrc, nSrc, nLeft));
    }
}

void MscPubXorCopy(const UI8 *pA, const UI8 *pB, UI8 *pDst, UI16 n)
{
    for (UI16 i = 0; i < n; i++) {
        pDst[i] = (UI8)(pA[i] ^ pB[i]);
    }
}

void MscPubXorMerge(const UI8 *pA, UI16 nLenA, const UI8 *pB, UI16 nLenB, UI8 *pDst)
{
    // Bytes both inputs have are XORed; the rest of the longer input is copied unchanged, so pDst
    // needs room for the longer length.
    UI16 nCommon = nLenA < nLenB ? nLenA : nLenB;
    MscPubXorCopy(pA, pB, pDst, nCommon);
    const UI8 *pLonger = nLenA > nLenB ? pA : pB;
    UI16 nLonger = nLenA > nLenB ? nLenA : nLenB;
    for (UI16 i = nCommon; i < nLonger; i++) {
        pDst[i] = pLonger[i];
    }
}

void MscPubXorCyclic(UI8 *pData, UI16 nDataLen, const UI8 *pKey, UI16 nKeyLen)
{
    if (nDataLen == 0 || nKeyLen == 0) {
        return;
    }
    // Runs max(nDataLen, nKeyLen) steps with both indices wrapping, so a key longer than the data
    // folds back over it: 2 data bytes and key k0, k1, k2 give data[0] ^= k0 ^ k2 and data[1] ^=
    // k1.
    UI16 nSteps = nDataLen > nKeyLen ? nDataLen : nKeyLen;
    UI16 nData = 0;
    UI16 nKey = 0;
    for (UI16 i = 0; i < nSteps; i++) {
        pData[nData] ^= pKey[nKey];
        if (++nData == nDataLen) {
            nData = 0;
        }
        if (++nKey == nKeyLen) {
            nKey = 0;
        }
    }
}

void MscPubReverseCopy(UI8 *pDst, const UI8 *pSrc, UI16 n)
{
    if (n == 0 || pDst == nullptr || pSrc == nullptr) {
        return;
    }
    for (UI16 i = 0; i < n; i++) {
        pDst[i] = pSrc[n - 1 - i];
    }
}

I16 MscPubIndexOfByte(const UI8 *pBytes, UI16 nBufLen, UI8 ch)
{
    DEVASSERT(nBufLen<=0x7FFF);
    // The loop also stops at 0x7FFF so any index found fits the I16 result; -1 means not found.
    for (UI16 i = 0; i < nBufLen && i <= 0x7FFF; i++) {
        if (pBytes[i] == ch) {
            return (I16)i;
        }
    }
    return -1;
}

bool MscPubIsFileNameChar(char ch)
{
    UI8 nByte = (UI8)ch;
    if (nByte < 0x20 || nByte >= 0x80) {
        return false;
    }
    return std::strchr(":*?\"<>|", ch) == nullptr;
}

I16 MscPubClampI16(I32 nValue, I16 nLow, I16 nHigh)
{
    if (nValue < nLow) {
        return nLow;
    }
    if (nValue > nHigh) {
        return nHigh;
    }
    return (I16)nValue;
}

UI16 MscPubClampU16(I32 nValue, UI16 nLow, UI16 nHigh)
{
    if (nValue < (I32)nLow) {
        return nLow;
    }
    if (nValue > (I32)nHigh) {
        return nHigh;
    }
    return (UI16)nValue;
}

bool MscPubIsInRange(I32 nValue, I32 nLow, I32 nHigh)
{
    return nLow <= nValue && nValue <= nHigh;
}

// Floor square root found bit by bit, two input bits per step from the top; nRoot holds twice the
// root so far, hence the final halving. Example: 16 gives 4, 0xFFFFFFFF gives 65535.
UI16 MscPubIsqrt(UI32 x)
{
    UI32 nRoot = 0;
    UI32 nRem = 0;
    for (int i = 0; i < 16; i++) {
        nRoot <<= 1;
        nRem = (nRem << 2) | (x >> 30);
        x <<= 2;
        if (nRoot + 1 <= nRem) {
            nRem -= nRoot + 1;
            nRoot += 2;
        }
    }
    return (UI16)(nRoot >> 1);
}

void MscPubCircularWrite(const UI8 *pSrc, UI8 *pStorage, UI16 nSize, UI16 nPos, UI16 n)
{
    if (nSize == 0) {
        return;
    }
    // nPos is reduced modulo nSize first; writing wraps to index 0, and n above nSize overwrites
    // bytes written earlier in the same call.
    UI32 nAt = nPos % nSize;
    for (UI16 i = 0; i < n; i++) {
        pStorage[nAt] = pSrc[i];
        if (++nAt == nSize) {
            nAt = 0;
        }
    }
}

UI16 MscPubCircularUsed(UI16 nSize, UI16 nWritePos, UI16 nReadPos)
{
    if (nSize == 0) {
        return 0;
    }
    // Adding nSize before the second modulo makes a negative difference positive: size 8, write 2,
    // read 6 gives (-4 + 8) % 8 = 4.
    return (UI16)((((I32)nWritePos - (I32)nReadPos) % nSize + nSize) % nSize);
}

UI16 MscPubCircularFreeSpace(UI16 nSize, UI16 nWritePos, UI16 nReadPos)
{
    if (nSize == 0) {
        return 0;
    }
    // One slot stays unused so a full buffer differs from an empty one: with the numbers above, 8
    // - 4 - 1 = 3 bytes are free.
    return (UI16)(nSize - MscPubCircularUsed(nSize, nWritePos, nReadPos) - 1);
}

UI16 MscPubPreInit(void)
{
    return SUCCESS;
}

UI16 MscPubPostInit(void)
{
    return SUCCESS;
}
