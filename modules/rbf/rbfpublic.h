#ifndef RBFPUBLIC_H
#define RBFPUBLIC_H

#include "coretypes.h"

// Non-owning views of up to two byte runs that read as one text. The second
// run lets the contents of a circular buffer be seen as one string when it
// wraps; it is non-empty only when the first one is.

typedef struct SRbfSEGMENT {
    union {
        const UI8 *mpuData;
    } u;
    UI16 mnLen;
} SRbfSEGMENT;

typedef struct SRbfRINGBUF {
    SRbfSEGMENT mBuffer[2];
} SRbfRINGBUF;

// Segment 0 = (pData, nLen), segment 1 empty. A null pData needs nLen 0.
void RbfPubInitFromBuf(SRbfRINGBUF *pRingBuf, const void *pData, UI16 nLen);
// Segment 0 = the string without its NUL; a null string gives an empty view.
void RbfPubInitFromCStr(SRbfRINGBUF *pRingBuf, const char *pStr);
void RbfPubClear(SRbfRINGBUF *pRingBuf);

// Total length of both segments; 0 for a null view.
UI16 RbfPubGetDataLen(const SRbfRINGBUF *pRingBuf);
// The byte at nIndex, which must lie below the total length.
UI8 RbfPubGetByte(const SRbfRINGBUF *pRingBuf, UI16 nIndex);
// False for an index past the end; else the compare, exact or ASCII-caseless.
bool RbfPubIsCharAt(const SRbfRINGBUF *pRingBuf, UI16 nIndex, UI8 ch, bool fExact);

bool RbfPubIsEqualCStr(const SRbfRINGBUF *pRingBuf, const char *pStr);
bool RbfPubIsEqualCStrNoCase(const SRbfRINGBUF *pRingBuf, const char *pStr);
// Views a and b hold the same text (they may split it at different places).
bool RbfPubIsEqual(const SRbfRINGBUF *pA, const SRbfRINGBUF *pB, bool fExact);

// Copies at most nLinearBufLen-1 bytes and a NUL; returns the bytes copied.
UI16 RbfPubCopyToLinear(const SRbfRINGBUF *pRingBuf, char *pLinearBuf, UI16 nLinearBufLen);

// Removes the first n bytes; returns the length left.
UI16 RbfPubDropFront(SRbfRINGBUF *pRingBuf, UI16 n);
// Keeps the first n bytes.
void RbfPubTruncate(SRbfRINGBUF *pRingBuf, UI16 n);
// Removes an enclosing pair of double quotes, or a lone opening one.
void RbfPubStripQuotes(SRbfRINGBUF *pRingBuf);
// Shortens the view to end just after the first ch; false when there is none.
bool RbfPubCutAfterByte(SRbfRINGBUF *pRingBuf, UI8 ch);

// Case-folding CRC-16 of the text, finished; an empty view gives nSeed as is.
UI16 RbfPubCrc16(UI16 nSeed, const SRbfRINGBUF *pRingBuf);

SRbfSEGMENT *RbfPubSegmentClear(SRbfSEGMENT *pSegment);
SRbfSEGMENT *RbfPubSegmentInit(SRbfSEGMENT *pSegment, const void *pData, UI16 nLen);

// Start-up pass hooks; both do nothing.
UI16 RbfPubPreInit(void);
UI16 RbfPubPostInit(void);

// Circular byte and item buffers.
#include "rbfwrapbuf.h"

#endif
