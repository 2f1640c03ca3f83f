/*
 * Declares the string value: a typed header with the length and a pointer to one data block, the
 * storage-layer functions that size and map that block, and the public operations built on them.
 * The block starts with its capacity word and the text follows it, so the header and the block
 * live apart and the text is reached through the pointer.
 */
#ifndef STRPUBLIC_H
#define STRPUBLIC_H

// String value of the script's value model: a typed value owning one
// growable data block of at most 512 bytes.

#include "coretypes.h"
#include "zultypes.h"

// Ring buffers appear here only by pointer, so a declaration suffices.
struct SRbfRINGBUF;

// The implementation's stack copies are sized by this limit, and fills longer than it are refused.
constexpr UI16 STR_MAX_SIZE = 512;

// A data block: the capacity, then mMaxStrSize bytes of text.
struct SStrDATA {
    // Text bytes available after this word; the owning string's mStrLen stays at or below it.
    UI16 mMaxStrSize;
};

struct SStrSTRING {
    // ZULTYPE_STRING for a live value, ZULTYPE_EMPTY after StrPubDestroy.
    UI16 mType;
    // Bytes in use, counted without any terminator.
    UI16 mStrLen;
    // Null until the first growth; text is read through StrPrvText on it.
    SStrDATA *mpSStrData;
};

// A view of one block of a string.
struct SStrMAP {
    UI8 *mpAddr;
    // For a mapped C string, the text length without the terminator; 0 with a null address for an
    // empty string.
    UI16 mBlockSize;
};

// Byte compare used by the search and the token table.
typedef bool (*StrCompareFunc)(UI8 nMainByte, UI8 nSubByte);

// Storage layer.
UI16 StrMscAppendBuf(SStrSTRING *pDestString, const UI8 *pBuf, UI16 nLen);
UI16 StrMscGrow(SStrSTRING *pDestString, UI16 nAddSize);
UI16 StrMscFreeSpace(const SStrSTRING *pString);
UI16 StrMscCapacity(const SStrSTRING *pString);
UI16 StrMscEnsureFree(SStrSTRING *pDestString, UI16 nAddFreeSize);
UI8 *StrMscMapString(const SStrSTRING *pZulString, SStrMAP *pMappedString);
UI8 *StrMscMapBuffer(const SStrSTRING *pZulString, SStrMAP *pMappedBuffer);
UI16 StrMscMapNextString(const SStrSTRING *pZulString, SStrMAP *pMap);
UI16 StrMscMapNextBuffer(const SStrSTRING *pZulString, SStrMAP *pMap);

// Life cycle and assignment.
void StrPubInit(SStrSTRING *pDestString);
UI16 StrPubInitFromBuf(SStrSTRING *pDestString, const UI8 *pBuf, UI16 nLen);
UI16 StrPubInitFromCStr(SStrSTRING *pDestString, const char *pCStr);
UI16 StrPubInitFromRing(SStrSTRING *pDestString, const SRbfRINGBUF *pRing, UI16 nStart, UI16 nLen);
UI16 StrPubCopy(SStrSTRING *pDestString, const SStrSTRING *pSrcString);
UI16 StrPubAppend(SStrSTRING *pDestString, const SStrSTRING *pSrcString);
UI16 StrPubAppendBuf(SStrSTRING *pDestString, const UI8 *pBuf, UI16 nLen);
UI16 StrPubAppendSub(SStrSTRING *pDestString, const SStrSTRING *pSrcString, UI16 nStart, UI16 *pnCount);
// A negative start counts from the end; *pnLength goes in as the wanted length and out as the
// copied one.
UI16 StrPubMid(SStrSTRING *pDestString, const SStrSTRING *pSrcString, I32 nStart, I32 *pnLength);
UI16 StrPubSetBuf(SStrSTRING *pString, const UI8 *pBuf, UI16 nLen);
UI16 StrPubSetRing(SStrSTRING *pString, const SRbfRINGBUF *pRing);
UI16 StrPubSetFilled(SStrSTRING *pString, UI8 nByte, UI16 nLen);
// Returns the length, or -1, -2 or -3 for a bad byte, a storage failure or a length past
// STR_MAX_SIZE.
I32 StrPubFill(SStrSTRING *pString, UI16 nByte, UI16 nLen);
// Returns 0 on success with the same negative codes; a range past the text lengthens it.
I32 StrPubFillRange(SStrSTRING *pString, UI16 nByte, UI16 nStart, UI16 nCount);
UI16 StrPubReserve(SStrSTRING *pString, UI16 nSize);
void StrPubSetLen(SStrSTRING *pString, UI16 nNewLen);
UI16 StrPubDropFront(SStrSTRING *pString, UI16 nCount);
void StrPubFreeData(SStrSTRING *pString);
void StrPubDestroy(SStrSTRING *pString);

// Reading.
I16 StrPubGetLen(const SStrSTRING *pString);
I16 StrPubGetChar(const SStrSTRING *pString, UI16 nIndex);
char *StrPubCStr(SStrSTRING *pString);
UI16 StrPubMapCStr(SStrSTRING *pString, SStrMAP *pMap);
I16 StrPubCopyOut(const SStrSTRING *pComplexStr, UI8 *pDestStr, UI16 nLen);
I16 StrPubCopyToBuf(const SStrSTRING *pComplexStr, UI8 *pDestBuf, UI16 nSize);
// *pDestBufferLength is the buffer size in and the bytes copied out.
bool StrPubToCBuf(const SStrSTRING *pComplexStr, char *pDestStr, UI16 *pDestBufferLength);
I16 StrPubCompare(const SStrSTRING *pStr1, const SStrSTRING *pStr2);
// nTries 0 searches to the end; a null pfnCompare compares bytes exactly.
bool StrPubFind(const SStrSTRING *pMainStr, const SStrSTRING *pSubStr, UI16 *pnPos, UI16 nTries, StrCompareFunc pfnCompare);

// Conversions.
UI16 StrPubToHex(SStrSTRING *pDestString, const SStrSTRING *pSrcString);
UI16 StrPubFromHex(SStrSTRING *pDestString, const SStrSTRING *pSrcString);
UI32 StrPubHexToUint(const SStrSTRING *pHexStr, UI16 nStart, UI16 nMaxDigits);
I32 StrPubAtoi(const SStrSTRING *pString);
I16 StrPubToInt(const SStrSTRING *pString, I32 *pnValue);
UI16 StrPubEscape(SStrSTRING *pDestString, const SStrSTRING *pSrcString);
UI16 StrPubEscapeWithList(SStrSTRING *pDestString, const SStrSTRING *pSrcString, const UI8 *pList, UI16 nListLen);
UI16 StrPubDeEscape(SStrSTRING *pString);

// Token tables: records of id byte, length byte, token bytes.
UI16 StrPubTokenTableAdd(SStrSTRING *pStrTable, const SStrSTRING *pStrToken, UI16 nId);
I32 StrPubTokenTableFind(const SStrSTRING *pStrTable, const SStrSTRING *pStrToken, StrCompareFunc pfnCompare);

// Sinks and hooks.
UI16 StrPrvAppendChunkSink(void *pContext, const UI8 *pBuf, UI16 nLen);
UI16 StrPrvOutSink(void *pContext, UI8 nByte);
UI16 StrPubPreInit();
UI16 StrPubPostInit();
void StrPubNop();

#endif
