#ifndef RBFWRAPBUF_H
#define RBFWRAPBUF_H

#include "coretypes.h"
#include "rbfpublic.h"

// A circular buffer of bytes, or of 32-bit items in 4-byte slots. One byte
// (one slot for items) always stays free, so full never looks like empty.
// A buffer without storage or with a size of 0 behaves as one that holds
// nothing and takes nothing.

typedef struct {
    UI8 *mpStorage;
    I16 mnReadIdx;
    I16 mnWriteIdx;
    I16 mnSize;
} SRbfWRAPBUF;

// Set-up and release.
SRbfWRAPBUF *RbfPubWrapBufferInitStatic(SRbfWRAPBUF *pWrapBuf, UI8 *pStorage, I16 nSize);
UI16 RbfPubWrapBufferAlloc(SRbfWRAPBUF *pWrapBuf, UI16 nBytes);
UI16 RbfPubWrapBufferAllocItems(SRbfWRAPBUF *pWrapBuf, UI16 nItems);
SRbfWRAPBUF *RbfPubWrapBufferZero(SRbfWRAPBUF *pWrapBuf);
void RbfPubWrapBufferFree(SRbfWRAPBUF *pWrapBuf);
void RbfPubWrapBufferFreeStorage(SRbfWRAPBUF *pWrapBuf);
SRbfWRAPBUF *RbfPubWrapBufferFlush(SRbfWRAPBUF *pWrapBuf);
SRbfWRAPBUF *RbfPubWrapBufferReset(SRbfWRAPBUF *pWrapBuf);

// Queries.
UI16 RbfPubWrapBufferFreeSpace(const SRbfWRAPBUF *pWrapBuf);
UI16 RbfPubWrapBufferFreeBytes(const SRbfWRAPBUF *pWrapBuf);
UI16 RbfPubWrapBufferFreeItems(const SRbfWRAPBUF *pWrapBuf);
UI16 RbfPubWrapBufferDataLen(const SRbfWRAPBUF *pWrapBuf);
UI16 RbfPubWrapBufferUsedBytes(const SRbfWRAPBUF *pWrapBuf);
UI16 RbfPubWrapBufferUsedItems(const SRbfWRAPBUF *pWrapBuf);
bool RbfPubWrapBufferIsEmpty(const SRbfWRAPBUF *pWrapBuf);
UI16 RbfPubWrapBufferCapacity(const SRbfWRAPBUF *pWrapBuf);

// Byte transfer; each moves what fits and returns the count.
UI16 RbfPubWrapBufferWrite(SRbfWRAPBUF *pWrapBuf, const UI8 *pSrc, UI16 nBytes);
UI16 RbfPubWrapBufferPut(const UI8 *pSrc, UI16 nBytes, SRbfWRAPBUF *pWrapBuf);
// The caller guarantees the room.
void RbfPubWrapBufferWriteAll(const UI8 *pSrc, UI16 nBytes, SRbfWRAPBUF *pWrapBuf);
UI16 RbfPubWrapBufferRead(SRbfWRAPBUF *pWrapBuf, UI8 *pDst, UI16 nBytes);
UI16 RbfPubWrapBufferPeek(const SRbfWRAPBUF *pWrapBuf, UI8 *pDst, UI16 nBytes);
UI16 RbfPubWrapBufferSkip(SRbfWRAPBUF *pWrapBuf, UI16 nBytes);
// The stored bytes as a view (two segments when they wrap).
UI16 RbfPubWrapBufferGetView(const SRbfWRAPBUF *pWrapBuf, SRbfRINGBUF *pRingBuf);
// 1 found (view up to and including the delimiter), -1 not found and the
// buffer is full, 0 not found otherwise (view empty).
int RbfPubWrapBufferFindLine(const SRbfWRAPBUF *pWrapBuf, UI8 nDelimiter, SRbfRINGBUF *pRingBuf);
// Length of the line, 0 when there is none yet, 0xFFFF when the buffer is
// full without one. Nothing is removed.
UI16 RbfPubWrapBufferGetLine(const SRbfWRAPBUF *pWrapBuf, UI8 nDelimiter, SRbfRINGBUF *pRingBuf);

// Item transfer.
UI16 RbfPubWrapBufferPutItem(SRbfWRAPBUF *pWrapBuf, UI32 nItem);
UI16 RbfPubWrapBufferPutItemOverwrite(SRbfWRAPBUF *pWrapBuf, UI32 nItem);
UI16 RbfPubWrapBufferGetItem(SRbfWRAPBUF *pWrapBuf, UI32 *pItem);

#endif
