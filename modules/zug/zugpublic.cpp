/*
 * Heap wrappers and small helpers: a malloc that never asks for zero bytes, a matching free, a
 * capped sum over count-word records, a first-failure latch, in-place byte swapping of word
 * records and naming of result codes.
 */
#include "zugpublic.h"

#include <cstdlib>

#include "devreport.h"
#include "resultcodenames.h"
#include "resultcodes.h"

void *ZugPubMalloc(UI32 nSize)
{
    // malloc(0) may answer null; every caller wants a real block.
    return std::malloc(nSize ? (size_t)nSize : 1u);
}

void ZugPrvFreeBlock(void *pBlock)
{
    std::free(pBlock);
}

UI16 ZugPubSumCounts(const SZugCOUNTWORDS *pRecords, UI16 nNumRecords)
{
    // The sum runs in 32 bits so the cap test below sees the real total; even 65535 records of
    // 65535 stay below 2^32.
    UI32 nCount = 0;
    for (UI16 i = 0; i < nNumRecords; i++) {
        if (pRecords == nullptr) {
            break;
        }
        nCount += pRecords->mnCount;
        pRecords++;
    }
    // Example: counts 0x8000 and 0x8000 give 0x10000, which is reported and answered as 0xFFFF.
    if (nCount >= 0x10000u) {
        DEVASSERT(nCount<0x10000);
        return 0xFFFF;
    }
    return (UI16)nCount;
}

UI16 ZugPubKeepFirstError(UI16 *pStoredCode, UI16 nNewCode)
{
    if (*pStoredCode == SUCCESS && RESULT_IS_FAIL(nNewCode)) {
        *pStoredCode = nNewCode;
    }
    return *pStoredCode;
}

void ZugPubSwapWords(SZugCOUNTWORDS *pCountWords)
{
    for (UI16 i = 0; i < pCountWords->mnCount; i++) {
        UI16 nWord = pCountWords->mpWords[i];
        // Example: 0x1234 becomes 0x3412.
        pCountWords->mpWords[i] = (UI16)(((nWord & 0xFFu) << 8) | (nWord >> 8));
    }
}

UI16 ZugPubGetZero(void)
{
    return 0;
}

const char *ZugPubResultCodeText(UI16 resultCode)
{
    // Driver names are looked up first; the core table answers only when that lookup gives null.
    const char *pName = ResultCodeNameDriverBle(resultCode);
    return pName ? pName : ResultCodeNameCore(resultCode);
}

UI16 ZugPubPreInit(void)
{
    return SUCCESS;
}

UI16 ZugPubPostInit(void)
{
    return SUCCESS;
}
