#ifndef MSCFUNCLIST_H
#define MSCFUNCLIST_H

#include "coretypes.h"

// Prioritised, growable lists of callbacks with their cookies.

#define MSC_FUNCLIST_PRIORITY_HIGH   0
#define MSC_FUNCLIST_PRIORITY_NUMOF  2
#define MSC_FUNCLIST_PRIORITY_LOW    (MSC_FUNCLIST_PRIORITY_NUMOF - 1)

// A callback: true when done; run again (after the idle function) while false.
typedef bool (*PFNMSCFUNCLISTFUNC)(void *pCookie);
typedef void (*PFNMSCIDLEFUNC)(void);

typedef struct {
    UI16 mListLen;                // capacity of both arrays; 0 without storage
    UI16 mListUsed;               // slots filled from 0
    PFNMSCFUNCLISTFUNC *mpFunc;   // mListLen callbacks
    void **mppCookie;             // mListLen cookies
} SMscFUNCARRAY;

typedef struct {
    SMscFUNCARRAY mFuncArr[MSC_FUNCLIST_PRIORITY_NUMOF];
} SMscFUNCLIST;

// A new empty list, or null when the heap is out.
SMscFUNCLIST *MscPubFuncListCreate(void);
// NULL_POINTER, MSC_INVALID_PRIORITY, MALLOC_FAIL or SUCCESS.
UI16 MscPubFuncListAdd(SMscFUNCLIST *pFuncList, PFNMSCFUNCLISTFUNC pfnFunc, void *pCookie,
                       UI16 nPriority);
// High priority first; within one, the callback added last runs first.
void MscPubFuncListRun(SMscFUNCLIST *pFuncList, PFNMSCIDLEFUNC pfnIdle);
// Frees the list and clears the owner's pointer.
void MscPubFuncListDestroy(SMscFUNCLIST **ppFuncList);

UI16 MscPrvFuncArrayInit(SMscFUNCARRAY *pFuncArray, UI16 nNumofItems);
UI16 MscPrvFuncArrayGrow(SMscFUNCARRAY *pFuncArr);

#endif
