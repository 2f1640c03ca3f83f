/*
 * Keeps callbacks and their cookies in one pair of parallel arrays per priority. The arrays are
 * allocated on the first add and grow two slots at a time when full. Run goes through the
 * priorities from 0 upward and through each array from its last slot down, calling each callback
 * until it reports done. A list from Create is needed before Add and Run; Destroy frees the arrays
 * and the list but not the cookies.
 */
#include "mscfunclist.h"

#include <cstring>

#include "devreport.h"
#include "resultcodes.h"
#include "zugpublic.h"

// Entries per allocation step of a priority's arrays.
#define MSC_FUNCARRAY_STEP 2

// Zero-filling gives each priority length 0 and null arrays, which Add reads as needing a first
// allocation.
SMscFUNCLIST *MscPubFuncListCreate(void)
{
    SMscFUNCLIST *pFuncList = (SMscFUNCLIST *)ZugPubMalloc(sizeof(SMscFUNCLIST));
    if (pFuncList != nullptr) {
        std::memset(pFuncList, 0, sizeof(SMscFUNCLIST));
    }
    return pFuncList;
}

// The asserts require an empty array, so existing storage is never overwritten. Both arrays are
// kept or neither: if the cookie array fails, the callback array is freed again. All slots start
// null, which Run relies on to skip unused capacity.
UI16 MscPrvFuncArrayInit(SMscFUNCARRAY *pFuncArray, UI16 nNumofItems)
{
    DEVASSERT(pFuncArray);
    DEVASSERT(pFuncArray->mpFunc==((void*) 0));
    DEVASSERT(pFuncArray->mppCookie==((void*) 0));
    DEVASSERT(pFuncArray->mListLen==0);
    DEVASSERT(pFuncArray->mListUsed==0);
    DEVASSERT(nNumofItems<1000);
    PFNMSCFUNCLISTFUNC *pFunc =
        (PFNMSCFUNCLISTFUNC *)ZugPubMalloc((UI32)(nNumofItems * sizeof(PFNMSCFUNCLISTFUNC)));
    if (pFunc == nullptr) {
        return MALLOC_FAIL;
    }
    void **ppCookie = (void **)ZugPubMalloc((UI32)(nNumofItems * sizeof(void *)));
    if (ppCookie == nullptr) {
        ZugPubFree(&pFunc);
        return MALLOC_FAIL;
    }
    for (UI16 i = 0; i < nNumofItems; i++) {
        pFunc[i] = nullptr;
        ppCookie[i] = nullptr;
    }
    pFuncArray->mpFunc = pFunc;
    pFuncArray->mppCookie = ppCookie;
    pFuncArray->mListLen = nNumofItems;
    pFuncArray->mListUsed = 0;
    return SUCCESS;
}

// Builds a new array MSC_FUNCARRAY_STEP slots larger, copies the old entries and the used count,
// and only then frees the old storage. If allocation fails, the old array is left as it was. A
// full array of 2 slots becomes 4.
UI16 MscPrvFuncArrayGrow(SMscFUNCARRAY *pFuncArr)
{
    DEVASSERT(pFuncArr);
    DEVASSERT(pFuncArr->mpFunc);
    DEVASSERT(pFuncArr->mppCookie);
    DEVASSERT(pFuncArr->mListLen);
    DEVASSERT(pFuncArr->mListUsed);
    SMscFUNCARRAY sNew = {0, 0, nullptr, nullptr};
    UI16 nResult = MscPrvFuncArrayInit(&sNew, (UI16)(pFuncArr->mListLen + MSC_FUNCARRAY_STEP));
    if (nResult != SUCCESS) {
        return nResult;
    }
    for (UI16 i = 0; i < pFuncArr->mListLen; i++) {
        sNew.mpFunc[i] = pFuncArr->mpFunc[i];
        sNew.mppCookie[i] = pFuncArr->mppCookie[i];
    }
    sNew.mListUsed = pFuncArr->mListUsed;
    ZugPubFree(&pFuncArr->mpFunc);
    ZugPubFree(&pFuncArr->mppCookie);
    *pFuncArr = sNew;
    return SUCCESS;
}

UI16 MscPubFuncListAdd(SMscFUNCLIST *pFuncList, PFNMSCFUNCLISTFUNC pfnFunc, void *pCookie, UI16 nPriority)
{
    if (pFuncList == nullptr) {
        return NULL_POINTER;
    }
    if (nPriority >= MSC_FUNCLIST_PRIORITY_NUMOF) {
        return MSC_INVALID_PRIORITY;
    }
    SMscFUNCARRAY *pFuncArr = &pFuncList->mFuncArr[nPriority];
    UI16 nResult = SUCCESS;
    // The first add to a priority allocates two slots, and a full array grows before the new entry
    // is placed at mListUsed.
    if (pFuncArr->mListLen == 0) {
        nResult = MscPrvFuncArrayInit(pFuncArr, MSC_FUNCARRAY_STEP);
    } else if (pFuncArr->mListUsed >= pFuncArr->mListLen) {
        nResult = MscPrvFuncArrayGrow(pFuncArr);
    }
    if (nResult != SUCCESS) {
        return nResult;
    }
    pFuncArr->mpFunc[pFuncArr->mListUsed] = pfnFunc;
    pFuncArr->mppCookie[pFuncArr->mListUsed] = pCookie;
    pFuncArr->mListUsed++;
    return SUCCESS;
}

void MscPubFuncListRun(SMscFUNCLIST *pFuncList, PFNMSCIDLEFUNC pfnIdle)
{
    if (pFuncList == nullptr) {
        return;
    }
    for (int nPriority = 0; nPriority < MSC_FUNCLIST_PRIORITY_NUMOF; nPriority++) {
        SMscFUNCARRAY *pFuncArr = &pFuncList->mFuncArr[nPriority];
        // Walks all mListLen slots from the end, so the newest entry runs first and unfilled null
        // slots are skipped. Entries are not removed, so a second Run calls every callback again.
        for (int i = (int)pFuncArr->mListLen - 1; i >= 0; i--) {
            PFNMSCFUNCLISTFUNC pfnFunc = pFuncArr->mpFunc[i];
            if (pfnFunc == nullptr) {
                continue;
            }
            // A callback that keeps returning false holds the loop here, with pfnIdle called
            // between tries when one is given.
            while (!pfnFunc(pFuncArr->mppCookie[i])) {
                if (pfnIdle != nullptr) {
                    pfnIdle();
                }
            }
        }
    }
}

void MscPubFuncListDestroy(SMscFUNCLIST **ppFuncList)
{
    if (ppFuncList == nullptr || *ppFuncList == nullptr) {
        return;
    }
    SMscFUNCLIST *pFuncList = *ppFuncList;
    for (int nPriority = 0; nPriority < MSC_FUNCLIST_PRIORITY_NUMOF; nPriority++) {
        // Only the two arrays of each priority and the list itself are freed; the cookies are not
        // touched.
        if (pFuncList->mFuncArr[nPriority].mpFunc != nullptr) {
            DEVASSERT(pFuncList->mFuncArr[nPriority].mppCookie);
            ZugPubFree(&pFuncList->mFuncArr[nPriority].mpFunc);
            ZugPubFree(&pFuncList->mFuncArr[nPriority].mppCookie);
        } else {
            DEVASSERT(pFuncList->mFuncArr[nPriority].mppCookie==((void*) 0));
        }
    }
    ZugPubFree(ppFuncList);
}
