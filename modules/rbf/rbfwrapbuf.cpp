/*
 * Keeps a circular byte store made of a read index, a write index and a size, where the bytes from
 * the read index up to the write index, wrapping at the size, are the stored data. The byte calls
 * copy in and out in at most two pieces, split at the storage end. The view calls hand out
 * SRbfRINGBUF segments that point straight into the storage, so a view holds only until the next
 * write, flush or free. The item calls use the same indices with 4-byte slots, so the size must be
 * a multiple of 4 and the indices must stay aligned.
 */
#include "rbfwrapbuf.h"

#include <cstring>

#include "devreport.h"
#include "mscutils.h"
#include "resultcodes.h"
#include "zugpublic.h"

// Bytes per item slot; a 32-bit item is copied in native byte order.
#define RBF_ITEM_SIZE 4

// Storage that can hold anything. A buffer whose storage was freed, or whose
// size is 0, holds nothing and takes nothing, and nothing divides by its size.
static inline bool RbfPrvHasStorage(const SRbfWRAPBUF *pWrapBuf)
{
    return pWrapBuf != nullptr && pWrapBuf->mpStorage != nullptr && pWrapBuf->mnSize > 0;
}

// Bytes stored. The second modulo is needed because C++ keeps the sign of a negative remainder:
// size 8, read 6, write 2 gives (-4 % 8 + 8) % 8 = 4.
static int RbfPrvUsed(const SRbfWRAPBUF *pWrapBuf)
{
    if (!RbfPrvHasStorage(pWrapBuf)) {
        return 0;
    }
    int nSize = pWrapBuf->mnSize;
    return ((pWrapBuf->mnWriteIdx - pWrapBuf->mnReadIdx) % nSize + nSize) % nSize;
}

// Room for bytes, with one byte held back so a full buffer never has read equal to write; size 8
// with 4 used leaves 3.
static int RbfPrvFree(const SRbfWRAPBUF *pWrapBuf)
{
    if (!RbfPrvHasStorage(pWrapBuf)) {
        return 0;
    }
    return pWrapBuf->mnSize - RbfPrvUsed(pWrapBuf) - 1;
}

// Room in slots, less the one slot held back. A buffer of (n + 4) * 4 bytes holding k items
// reports n + 3 - k, so the test for at least 4 in RbfPubWrapBufferPutItem lets exactly n items
// in. With n = 4 (size 32) and 4 items stored, 15 bytes are free and (15 + 1) / 4 - 1 = 3.
static int RbfPrvFreeItems(const SRbfWRAPBUF *pWrapBuf)
{
    if (!RbfPrvHasStorage(pWrapBuf)) {
        return 0;
    }
    int nItems = (RbfPrvFree(pWrapBuf) + 1) / RBF_ITEM_SIZE - 1;
    return nItems > 0 ? nItems : 0;
}

// A whole 4-byte slot starts at nIdx.
static inline bool RbfPrvIsSlot(const SRbfWRAPBUF *pWrapBuf, int nIdx)
{
    // A size that is not a multiple of 4 fails every index, so such a byte buffer neither takes
    // nor gives items.
    return RbfPrvHasStorage(pWrapBuf) && pWrapBuf->mnSize % RBF_ITEM_SIZE == 0 &&
           nIdx >= 0 && nIdx % RBF_ITEM_SIZE == 0 && nIdx + RBF_ITEM_SIZE <= pWrapBuf->mnSize;
}

// Moves an index forward with a single subtraction, so nBy must not exceed the size; an index that
// lands exactly on the size becomes 0.
static inline I16 RbfPrvAdvance(const SRbfWRAPBUF *pWrapBuf, int nIdx, int nBy)
{
    nIdx += nBy;
    if (nIdx >= pWrapBuf->mnSize) {
        nIdx -= pWrapBuf->mnSize;
    }
    return (I16)nIdx;
}

// Takes storage the caller owns and checks nothing; nSize counts the whole storage, so the buffer
// holds at most nSize - 1 bytes, and it starts empty.
SRbfWRAPBUF *RbfPubWrapBufferInitStatic(SRbfWRAPBUF *pWrapBuf, UI8 *pStorage, I16 nSize)
{
    pWrapBuf->mpStorage = pStorage;
    pWrapBuf->mnSize = nSize;
    pWrapBuf->mnReadIdx = 0;
    pWrapBuf->mnWriteIdx = 0;
    return pWrapBuf;
}

// On a failed allocation the buffer is left as it was; on success the byte count, which both
// callers keep below 32767, becomes the I16 size.
static UI16 RbfPrvAllocBytes(SRbfWRAPBUF *pWrapBuf, UI32 nBytes)
{
    UI8 *pStorage = (UI8 *)ZugPubMalloc(nBytes);
    if (pStorage == nullptr) {
        return MALLOC_FAIL;
    }
    RbfPubWrapBufferInitStatic(pWrapBuf, pStorage, (I16)nBytes);
    return SUCCESS;
}

UI16 RbfPubWrapBufferAlloc(SRbfWRAPBUF *pWrapBuf, UI16 nBytes)
{
    // The extra byte added below must still fit the I16 size: 32765 bytes ask for 32766.
    if (nBytes >= 32766) {
        return RBF_INVALID_LEN;
    }
    // One byte more than asked, because one is always kept free, so all nBytes can be stored.
    return RbfPrvAllocBytes(pWrapBuf, (UI32)nBytes + 1);
}

UI16 RbfPubWrapBufferAllocItems(SRbfWRAPBUF *pWrapBuf, UI16 nItems)
{
    // The largest accepted count, 8187, needs (8187 + 4) * 4 = 32764 bytes; 8188 would need 32768,
    // past the I16 size.
    if (nItems >= 8188) {
        return RBF_INVALID_LEN;
    }
    // Four spare slots: the one kept free plus the three that the free-items test in
    // RbfPubWrapBufferPutItem holds back, so exactly nItems fit.
    return RbfPrvAllocBytes(pWrapBuf, ((UI32)nItems + 4) * RBF_ITEM_SIZE);
}

SRbfWRAPBUF *RbfPubWrapBufferZero(SRbfWRAPBUF *pWrapBuf)
{
    // Detaches the storage without releasing it; the buffer then holds and takes nothing.
    return RbfPubWrapBufferInitStatic(pWrapBuf, nullptr, 0);
}

void RbfPubWrapBufferFree(SRbfWRAPBUF *pWrapBuf)
{
    if (pWrapBuf == nullptr) {
        return;
    }
    ZugPubFree(&pWrapBuf->mpStorage);
    // With size 0 the counting helpers report nothing used and no room, whatever the indices hold.
    pWrapBuf->mnSize = 0;
}

void RbfPubWrapBufferFreeStorage(SRbfWRAPBUF *pWrapBuf)
{
    if (pWrapBuf == nullptr) {
        return;
    }
    // Unlike RbfPubWrapBufferFree, the size and indices are left as they were.
    ZugPubFree(&pWrapBuf->mpStorage);
}

SRbfWRAPBUF *RbfPubWrapBufferFlush(SRbfWRAPBUF *pWrapBuf)
{
    // Empties the buffer by index only; the stored bytes stay, and views handed out earlier still
    // point at them.
    pWrapBuf->mnReadIdx = 0;
    pWrapBuf->mnWriteIdx = 0;
    return pWrapBuf;
}

SRbfWRAPBUF *RbfPubWrapBufferReset(SRbfWRAPBUF *pWrapBuf)
{
    return RbfPubWrapBufferFlush(pWrapBuf);
}

UI16 RbfPubWrapBufferFreeSpace(const SRbfWRAPBUF *pWrapBuf)
{
    // A null buffer gives 0 here, while RbfPubWrapBufferFreeBytes asserts on it.
    return (UI16)RbfPrvFree(pWrapBuf);
}

UI16 RbfPubWrapBufferFreeBytes(const SRbfWRAPBUF *pWrapBuf)
{
    DEVASSERT(pWrapBuf);
    return (UI16)RbfPrvFree(pWrapBuf);
}

UI16 RbfPubWrapBufferFreeItems(const SRbfWRAPBUF *pWrapBuf)
{
    DEVASSERT(pWrapBuf);
    return (UI16)RbfPrvFreeItems(pWrapBuf);
}

UI16 RbfPubWrapBufferDataLen(const SRbfWRAPBUF *pWrapBuf)
{
    // A null buffer gives 0 here, while RbfPubWrapBufferUsedBytes asserts on it.
    return (UI16)RbfPrvUsed(pWrapBuf);
}

UI16 RbfPubWrapBufferUsedBytes(const SRbfWRAPBUF *pWrapBuf)
{
    DEVASSERT(pWrapBuf);
    return (UI16)RbfPrvUsed(pWrapBuf);
}

UI16 RbfPubWrapBufferUsedItems(const SRbfWRAPBUF *pWrapBuf)
{
    DEVASSERT(pWrapBuf);
    // Counts whole items only; the bytes of a partly stored slot do not count.
    return (UI16)(RbfPrvUsed(pWrapBuf) / RBF_ITEM_SIZE);
}

bool RbfPubWrapBufferIsEmpty(const SRbfWRAPBUF *pWrapBuf)
{
    DEVASSERT(pWrapBuf);
    // Compares indices only, so a buffer without storage but with equal indices reads as empty.
    return pWrapBuf->mnReadIdx == pWrapBuf->mnWriteIdx;
}

UI16 RbfPubWrapBufferCapacity(const SRbfWRAPBUF *pWrapBuf)
{
    if (!RbfPrvHasStorage(pWrapBuf)) {
        return 0;
    }
    // One byte is held back, so a size of 8 takes at most 7.
    return (UI16)(pWrapBuf->mnSize - 1);
}

UI16 RbfPubWrapBufferWrite(SRbfWRAPBUF *pWrapBuffer, const UI8 *pSrc, UI16 nBytes)
{
    DEVASSERT(pWrapBuffer);
    if (nBytes == 0 || pSrc == nullptr) {
        return 0;
    }
    // Writes what fits and drops the rest; the returned count tells the caller how much went in.
    int nAmount = RbfPrvFree(pWrapBuffer);
    if (nAmount > nBytes) {
        nAmount = nBytes;
    }
    int nDone = 0;
    while (nDone < nAmount) {
        int nWrite = pWrapBuffer->mnWriteIdx;
        // Behind the read index a piece stops one byte short of it; otherwise it runs to the
        // storage end. Size 8, read 3, write 6, 4 bytes: 4 are free, the first piece of 2 fills
        // bytes 6..7 and wraps write to 0, and the second piece of 3 - 1 - 0 = 2 stops at 2.
        int nPiece = (nWrite < pWrapBuffer->mnReadIdx) ? (pWrapBuffer->mnReadIdx - 1 - nWrite)
                                                    : (pWrapBuffer->mnSize - nWrite);
        if (nPiece > nAmount - nDone) {
            nPiece = nAmount - nDone;
        }
        std::memcpy(pWrapBuffer->mpStorage + nWrite, pSrc + nDone, (size_t)nPiece);
        pWrapBuffer->mnWriteIdx = RbfPrvAdvance(pWrapBuffer, nWrite, nPiece);
        nDone += nPiece;
    }
    return (UI16)nDone;
}

UI16 RbfPubWrapBufferPut(const UI8 *pSrc, UI16 nBytes, SRbfWRAPBUF *pWrapBuf)
{
    DEVASSERT(pWrapBuf);
    return RbfPubWrapBufferWrite(pWrapBuf, pSrc, nBytes);
}

void RbfPubWrapBufferWriteAll(const UI8 *pSrc, UI16 nBytes, SRbfWRAPBUF *pWrapBuffer)
{
    // Unlike RbfPubWrapBufferWrite, it clips nothing and splits only at the storage end, so the
    // room must exist before the call.
    DEVASSERT(RbfPubWrapBufferFreeSpace(pWrapBuffer)>=nBytes);
    int nDone = 0;
    while (nDone < nBytes) {
        int nWrite = pWrapBuffer->mnWriteIdx;
        int nPiece = pWrapBuffer->mnSize - nWrite;
        if (nPiece > nBytes - nDone) {
            nPiece = nBytes - nDone;
        }
        std::memcpy(pWrapBuffer->mpStorage + nWrite, pSrc + nDone, (size_t)nPiece);
        pWrapBuffer->mnWriteIdx = RbfPrvAdvance(pWrapBuffer, nWrite, nPiece);
        nDone += nPiece;
    }
}

// Copies up to nBytes of the oldest bytes; returns the new read index.
static int RbfPrvCopyOut(const SRbfWRAPBUF *pWrapBuf, UI8 *pDst, int nAmount)
{
    // Works on a copy of the read index; whether the caller stores the result is what tells read,
    // peek and skip apart.
    int nRead = pWrapBuf->mnReadIdx;
    int nDone = 0;
    while (nDone < nAmount) {
        // While the data wraps, the first piece runs to the storage end; after that the read index
        // is 0 and the next piece runs to the write index.
        int nPiece = (pWrapBuf->mnWriteIdx >= nRead) ? (pWrapBuf->mnWriteIdx - nRead)
                                                     : (pWrapBuf->mnSize - nRead);
        if (nPiece > nAmount - nDone) {
            nPiece = nAmount - nDone;
        }
        // A null destination only moves the index, which is how skip drops bytes.
        if (pDst != nullptr) {
            std::memcpy(pDst + nDone, pWrapBuf->mpStorage + nRead, (size_t)nPiece);
        }
        nRead = RbfPrvAdvance(pWrapBuf, nRead, nPiece);
        nDone += nPiece;
    }
    return nRead;
}

static int RbfPrvAmount(const SRbfWRAPBUF *pWrapBuf, UI16 nBytes)
{
    int nAmount = RbfPrvUsed(pWrapBuf);
    return nAmount < nBytes ? nAmount : nBytes;
}

UI16 RbfPubWrapBufferRead(SRbfWRAPBUF *pWrapBuf, UI8 *pDst, UI16 nBytes)
{
    DEVASSERT(pWrapBuf);
    // A null destination reads nothing and leaves the data in place.
    if (pDst == nullptr) {
        return 0;
    }
    int nAmount = RbfPrvAmount(pWrapBuf, nBytes);
    pWrapBuf->mnReadIdx = (I16)RbfPrvCopyOut(pWrapBuf, pDst, nAmount);
    return (UI16)nAmount;
}

UI16 RbfPubWrapBufferPeek(const SRbfWRAPBUF *pWrapBuf, UI8 *pDst, UI16 nBytes)
{
    DEVASSERT(pWrapBuf);
    if (pDst == nullptr) {
        return 0;
    }
    int nAmount = RbfPrvAmount(pWrapBuf, nBytes);
    // The new read index is discarded, so the data stays.
    RbfPrvCopyOut(pWrapBuf, pDst, nAmount);
    return (UI16)nAmount;
}

UI16 RbfPubWrapBufferSkip(SRbfWRAPBUF *pWrapBuf, UI16 nBytes)
{
    DEVASSERT(pWrapBuf);
    int nAmount = RbfPrvAmount(pWrapBuf, nBytes);
    pWrapBuf->mnReadIdx = (I16)RbfPrvCopyOut(pWrapBuf, nullptr, nAmount);
    return (UI16)nAmount;
}

UI16 RbfPubWrapBufferGetView(const SRbfWRAPBUF *pWrapBuf, SRbfRINGBUF *pRingBuf)
{
    DEVASSERT(pWrapBuf);
    DEVASSERT(pRingBuf);
    // Cleared first, so an empty or storage-less buffer gives an empty view.
    RbfPubClear(pRingBuf);
    int nUsed = RbfPrvUsed(pWrapBuf);
    if (nUsed == 0) {
        return 0;
    }
    int nRead = pWrapBuf->mnReadIdx;
    int nWrite = pWrapBuf->mnWriteIdx;
    // Wrapped data at size 8, read 5, write 2 gives segment 0 = bytes 5..7 and segment 1 = bytes
    // 0..1, 5 bytes in all; with write 0 the data ends at the storage end and segment 1 stays
    // empty.
    if (nWrite < nRead) {
        RbfPubSegmentInit(&pRingBuf->mBuffer[0], pWrapBuf->mpStorage + nRead,
                          (UI16)(pWrapBuf->mnSize - nRead));
        if (nWrite > 0) {
            RbfPubSegmentInit(&pRingBuf->mBuffer[1], pWrapBuf->mpStorage, (UI16)nWrite);
        }
    } else {
        RbfPubSegmentInit(&pRingBuf->mBuffer[0], pWrapBuf->mpStorage + nRead,
                          (UI16)(nWrite - nRead));
    }
    return (UI16)nUsed;
}

int RbfPubWrapBufferFindLine(const SRbfWRAPBUF *pWrapBuf, UI8 nDelimiter, SRbfRINGBUF *pRingBuf)
{
    DEVASSERT(pWrapBuf);
    DEVASSERT(pRingBuf);
    RbfPubClear(pRingBuf);
    // Returning here also means the modulo by the size at the end never meets a size of 0.
    if (RbfPrvUsed(pWrapBuf) == 0) {
        return 0;
    }
    const UI8 *pStorage = pWrapBuf->mpStorage;
    int nRead = pWrapBuf->mnReadIdx;
    int nWrite = pWrapBuf->mnWriteIdx;
    bool fFound = false;
    // The tail from the read index to the storage end is searched first, so segment 1 is filled
    // only when the line runs over the wrap.
    if (nWrite < nRead) {
        UI16 nTail = (UI16)(pWrapBuf->mnSize - nRead);
        I16 nAt = MscPubIndexOfByte(pStorage + nRead, nTail, nDelimiter);
        if (nAt >= 0) {
            // The view includes the delimiter, which makes nAt + 1 bytes.
            RbfPubSegmentInit(&pRingBuf->mBuffer[0], pStorage + nRead, (UI16)(nAt + 1));
            fFound = true;
        } else {
            // With no delimiter in the tail, the whole tail joins the line and the search
            // continues from the storage start up to the write index.
            RbfPubSegmentInit(&pRingBuf->mBuffer[0], pStorage + nRead, nTail);
            nAt = MscPubIndexOfByte(pStorage, (UI16)nWrite, nDelimiter);
            if (nAt >= 0) {
                RbfPubSegmentInit(&pRingBuf->mBuffer[1], pStorage, (UI16)(nAt + 1));
                fFound = true;
            }
        }
    } else {
        I16 nAt = MscPubIndexOfByte(pStorage + nRead, (UI16)(nWrite - nRead), nDelimiter);
        if (nAt >= 0) {
            RbfPubSegmentInit(&pRingBuf->mBuffer[0], pStorage + nRead, (UI16)(nAt + 1));
            fFound = true;
        }
    }
    if (fFound) {
        return 1;
    }
    // Also drops a tail that was put into segment 0 before the head search failed.
    RbfPubClear(pRingBuf);
    // Full means the write index sits one byte behind the read index, as with size 8, read 3,
    // write 2; no more bytes can come in, so the line cannot finish until some are removed.
    return ((nWrite + 1) % pWrapBuf->mnSize == nRead) ? -1 : 0;
}

UI16 RbfPubWrapBufferGetLine(const SRbfWRAPBUF *pWrapBuf, UI8 nDelimiter, SRbfRINGBUF *pRingBuf)
{
    int nFound = RbfPubWrapBufferFindLine(pWrapBuf, nDelimiter, pRingBuf);
    if (nFound < 1) {
        RbfPubClear(pRingBuf);
        // -1 becomes 0xFFFF, and the view is cleared again so that only a found line leaves it
        // set.
        return nFound == 0 ? 0 : 0xFFFF;
    }
    return RbfPubGetDataLen(pRingBuf);
}

static void RbfPrvStoreItem(SRbfWRAPBUF *pWrapBuffer, UI32 nItem)
{
    // The slot checks in the callers keep all 4 bytes inside the storage, so the copy is never
    // split at the wrap; a store into the last slot wraps the write index to 0.
    std::memcpy(pWrapBuffer->mpStorage + pWrapBuffer->mnWriteIdx, &nItem, RBF_ITEM_SIZE);
    pWrapBuffer->mnWriteIdx = RbfPrvAdvance(pWrapBuffer, pWrapBuffer->mnWriteIdx, RBF_ITEM_SIZE);
}

UI16 RbfPubWrapBufferPutItem(SRbfWRAPBUF *pWrapBuffer, UI32 nItem)
{
    DEVASSERT(pWrapBuffer);
    // An unaligned write index, which byte writes can leave behind, is also reported as full.
    if (RbfPrvFreeItems(pWrapBuffer) < 4 || !RbfPrvIsSlot(pWrapBuffer, pWrapBuffer->mnWriteIdx)) {
        return RBF_WRAP_BUF_FULL;
    }
    RbfPrvStoreItem(pWrapBuffer, nItem);
    return SUCCESS;
}

UI16 RbfPubWrapBufferPutItemOverwrite(SRbfWRAPBUF *pWrapBuffer, UI32 nItem)
{
    DEVASSERT(pWrapBuffer);
    UI16 nResult = SUCCESS;
    // Only a stored item can be dropped; moving the read index of an empty
    // buffer would make it look full of stale slots.
    if (RbfPrvFreeItems(pWrapBuffer) < 4 && RbfPrvUsed(pWrapBuffer) >= RBF_ITEM_SIZE &&
        RbfPrvIsSlot(pWrapBuffer, pWrapBuffer->mnReadIdx)) {
        // Dropping one slot from a full buffer raises the free-items count from 3 to 4, which is
        // exactly what the put below needs.
        pWrapBuffer->mnReadIdx = RbfPrvAdvance(pWrapBuffer, pWrapBuffer->mnReadIdx, RBF_ITEM_SIZE);
        nResult = RBF_WRAP_BUF_WAS_FULL;
    }
    UI16 nPut = RbfPubWrapBufferPutItem(pWrapBuffer, nItem);
    // A failed put reports its own code, even if an item was already dropped.
    return nPut == SUCCESS ? nResult : nPut;
}

UI16 RbfPubWrapBufferGetItem(SRbfWRAPBUF *pWrapBuffer, UI32 *pItem)
{
    DEVASSERT(pWrapBuffer);
    // Fewer than 4 stored bytes, or an unaligned read index, both read as empty, and *pItem is not
    // touched.
    if (RbfPrvUsed(pWrapBuffer) < RBF_ITEM_SIZE || !RbfPrvIsSlot(pWrapBuffer, pWrapBuffer->mnReadIdx)) {
        return RBF_WRAP_BUF_EMPTY;
    }
    std::memcpy(pItem, pWrapBuffer->mpStorage + pWrapBuffer->mnReadIdx, RBF_ITEM_SIZE);
    pWrapBuffer->mnReadIdx = RbfPrvAdvance(pWrapBuffer, pWrapBuffer->mnReadIdx, RBF_ITEM_SIZE);
    return SUCCESS;
}
