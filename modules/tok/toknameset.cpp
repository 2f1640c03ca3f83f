/*
 * A hash set of name-cache nodes keyed by search hash. Nodes are chained into their slot through
 * their own mpNextInSlot field, so the set allocates only the slot array and never the nodes. Add
 * grows the array to 64 slots first and doubles it after that, once the count reaches capacity,
 * moving every node over. TokNameSetSlot returns the head of a slot's chain, which callers must
 * scan for their hash because other hashes share slots. Free releases only the array.
 */
#include "toknameset.h"

#include <cstring>

#include "zugpublic.h"

constexpr UI32 TOK_NAMESET_FIRST_CAPACITY = 64;

static UI32 TokNameSetIndex(UI16 nSearchHash, UI32 nCapacity)
{
    // The hash is a CRC: its low bits are spread well enough.
    return nSearchHash & (nCapacity - 1);
}

static bool TokNameSetGrow(STokNAMESET *pSet)
{
    // If allocation fails the old array and its chains are left untouched.
    UI32 nCapacity = pSet->mnCapacity == 0 ? TOK_NAMESET_FIRST_CAPACITY : pSet->mnCapacity * 2;
    STokNAMECACHE **pSlots = (STokNAMECACHE **)ZugPubMalloc(nCapacity * (UI32)sizeof(STokNAMECACHE *));
    if (pSlots == nullptr) {
        return false;
    }
    memset(pSlots, 0, nCapacity * sizeof(STokNAMECACHE *));
    for (UI32 i = 0; i < pSet->mnCapacity; i++) {
        STokNAMECACHE *pNode = pSet->mpSlots[i];
        while (pNode != nullptr) {
            STokNAMECACHE *pNext = pNode->mpNextInSlot;
            STokNAMECACHE **ppSlot = &pSlots[TokNameSetIndex(pNode->mnSearchHash, nCapacity)];
            pNode->mpNextInSlot = *ppSlot;
            *ppSlot = pNode;
            pNode = pNext;
        }
    }
    ZugPubFree(&pSet->mpSlots);
    pSet->mpSlots = pSlots;
    pSet->mnCapacity = nCapacity;
    return true;
}

bool TokNameSetAdd(STokNAMESET *pSet, STokNAMECACHE *pNode)
{
    if (pSet->mnCount >= pSet->mnCapacity && !TokNameSetGrow(pSet)) {
        return false;
    }
    // A new node is pushed onto the front of its slot's chain.
    STokNAMECACHE **ppSlot = &pSet->mpSlots[TokNameSetIndex(pNode->mnSearchHash, pSet->mnCapacity)];
    pNode->mpNextInSlot = *ppSlot;
    *ppSlot = pNode;
    pSet->mnCount++;
    return true;
}

const STokNAMECACHE *TokNameSetSlot(const STokNAMESET *pSet, UI16 nSearchHash)
{
    if (pSet->mnCapacity == 0) {
        return nullptr;
    }
    return pSet->mpSlots[TokNameSetIndex(nSearchHash, pSet->mnCapacity)];
}

void TokNameSetFree(STokNAMESET *pSet)
{
    ZugPubFree(&pSet->mpSlots);
    pSet->mnCapacity = 0;
    pSet->mnCount = 0;
}
