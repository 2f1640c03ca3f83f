#ifndef MSCUTILS_H
#define MSCUTILS_H

#include "coretypes.h"

// Small stateless conversions and helpers.

// The one case rule of names: only ASCII a-z change; 0x80-0xFF stay as they are.
inline UI8 MscPubAsciiUpper(UI8 ch)
{
    return (ch >= 'a' && ch <= 'z') ? (UI8)(ch - ('a' - 'A')) : ch;
}

// Number text.
I32 MscPubAtoi(const UI8 *pBytes, UI16 nLen);
bool MscPubParseDecimalU16(const UI8 *pBytes, UI16 nLen, UI16 *pnValue, UI16 *pnConsumed);
bool MscPubIsDecimalString(const UI8 *pBytes, UI16 nLen);
bool MscPubIsHexString(const UI8 *pBytes, UI16 nLen);
char *MscPubFormatDec2(UI16 nBinVal, char *pBuf3);
char *MscPubFormatHex2(UI16 nBinVal, char *pBuf3);
// 2 x nCount upper-case hex digits, no NUL.
void MscPubBytesToHex(const UI8 *pBytes, UI16 nCount, char *pDst);
// Dotted text into the four bytes of *pnAddr in memory order (reversed:
// the first part into the highest-addressed byte). False and 0 on failure.
bool MscPubParseIPv4(const UI8 *pText, UI16 nLen, UI32 *pnAddr, bool fReversed);

// Bits and bytes. Bits count from the least significant bit of byte 0.
void MscPubCopyBits(UI8 *pDst, UI16 nDstBitOffset, const UI8 *pSrc, UI16 nSrcBitOffset,
                    UI16 nBitCount);
void MscPubXorCopy(const UI8 *pA, const UI8 *pB, UI8 *pDst, UI16 n);
void MscPubXorMerge(const UI8 *pA, UI16 nLenA, const UI8 *pB, UI16 nLenB, UI8 *pDst);
void MscPubXorCyclic(UI8 *pData, UI16 nDataLen, const UI8 *pKey, UI16 nKeyLen);
void MscPubReverseCopy(UI8 *pDst, const UI8 *pSrc, UI16 n);
I16 MscPubIndexOfByte(const UI8 *pBytes, UI16 nBufLen, UI8 ch);
bool MscPubIsFileNameChar(char ch);

// Numbers.
I16 MscPubClampI16(I32 nValue, I16 nLow, I16 nHigh);
UI16 MscPubClampU16(I32 nValue, UI16 nLow, UI16 nHigh);
bool MscPubIsInRange(I32 nValue, I32 nLow, I32 nHigh);
UI16 MscPubIsqrt(UI32 x);

// Circular-buffer arithmetic; positions in bytes.
void MscPubCircularWrite(const UI8 *pSrc, UI8 *pStorage, UI16 nSize, UI16 nPos, UI16 n);
UI16 MscPubCircularFreeSpace(UI16 nSize, UI16 nWritePos, UI16 nReadPos);
UI16 MscPubCircularUsed(UI16 nSize, UI16 nWritePos, UI16 nReadPos);

// Start-up pass hooks of the msc module; both do nothing.
UI16 MscPubPreInit(void);
UI16 MscPubPostInit(void);

#endif
