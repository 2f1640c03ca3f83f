#ifndef ZUGPUBLIC_H
#define ZUGPUBLIC_H

#include <cstddef>

#include "coretypes.h"

// Heap wrappers and small generic helpers shared by every module.

// A count followed by that many 16-bit words. Arrays of these records are
// stepped by their real size (the pointer makes it 16 bytes on 64-bit hosts).
typedef struct {
    UI16 mnCount;
    UI16 *mpWords;
} SZugCOUNTWORDS;

// A new block of at least nSize bytes, not cleared; null when the heap is out.
void *ZugPubMalloc(UI32 nSize);

// Returns a block to the heap; null is ignored. Use ZugPubFree below.
void ZugPrvFreeBlock(void *pBlock);

// Free-and-clear: takes the address of the owner's pointer, frees the block
// it holds and clears it. A null address or a null pointer does nothing, so
// freeing the same owner twice frees the block once.
template <typename T>
inline void ZugPubFree(T **ppOwner)
{
    if (ppOwner != nullptr && *ppOwner != nullptr) {
        ZugPrvFreeBlock((void *)*ppOwner);
        *ppOwner = nullptr;
    }
}
inline void ZugPubFree(std::nullptr_t) {}

// Sum of the counts of nNumRecords records; 0xFFFF (after a report) when the
// sum does not fit 16 bits. A null array ends the sum early.
UI16 ZugPubSumCounts(const SZugCOUNTWORDS *pRecords, UI16 nNumRecords);

// Latch of the first failure: stores nNewCode only when *pStoredCode is
// SUCCESS and nNewCode is a failure. Returns the stored code.
UI16 ZugPubKeepFirstError(UI16 *pStoredCode, UI16 nNewCode);

// Swaps the two bytes of each word of the record in place.
void ZugPubSwapWords(SZugCOUNTWORDS *pCountWords);

UI16 ZugPubGetZero(void);

// Printable name of any result code, never null.
const char *ZugPubResultCodeText(UI16 resultCode);

// Start-up pass hooks; both do nothing.
UI16 ZugPubPreInit(void);
UI16 ZugPubPostInit(void);

#endif
