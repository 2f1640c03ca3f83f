/*
 * Manages the life of a complex variable, which is empty, a string or a reference. Create and copy
 * release a string the destination already holds before building the new one. Destroy sends
 * references to forget, which only marks them empty, and any other non-empty type to free.
 * Reference init fills the four reference words and tags the type with the reference bit. Where a
 * result code is returned, a null argument is answered with NULL_POINTER.
 */
#include <cstring>

#include "devreport.h"
#include "resultcodes.h"
#include "zulpublic.h"

// Reports a broken condition under the text that names it for the reader.
#define ZUL_ASSERT_TEXT(cond, text)                                      \
    do {                                                                 \
        if (!(cond)) {                                                   \
            DevReport(DEVREPORT_FMT_ASSERT, text, __FILE__, __LINE__, 1); \
        }                                                                \
    } while (0)

namespace {

// Any set bit of the reference mask marks a reference, whatever base type it carries.
bool IsRef(UI16 nType)
{
    return (nType & ZULTYPE_REFTYPE_MASK) != 0;
}

} // namespace

void ZulPubComplexVarInitEmpty(UZulComplexVar *pComplexVar)
{
    // Zeroing the whole union leaves the type field ZULTYPE_EMPTY only because that code is zero,
    // which the assert checks.
    memset(pComplexVar, 0, sizeof(*pComplexVar));
    DEVASSERT(pComplexVar->msGeneric.mType==ZULTYPE_EMPTY);
}

UI16 ZulPubComplexVarCreate(UZulComplexVar *pComplexVar, UI16 nType)
{
    DEVASSERT(pComplexVar);
    if (pComplexVar == nullptr) {
        return NULL_POINTER;
    }
    // Only an empty or a string variable is expected here; an existing string is released through
    // ZulPubVarDestroy before the new one starts.
    if (pComplexVar->msGeneric.mType != ZULTYPE_EMPTY) {
        DEVASSERT(( (UI16)((pComplexVar->msGeneric.mType)&(~ZULTYPE_REFTYPE_MASK)) ) == ZULTYPE_STRING);
        ZulPubVarDestroy(pComplexVar);
    }
    if (nType == ZULTYPE_STRING) {
        StrPubInit(&pComplexVar->msStr);
        return SUCCESS;
    }
    // No type other than string is created; the caller gets ZUL_UNKNOWN_VAR_TYPE.
    DEVMSG("Unknown complex var type");
    return ZUL_UNKNOWN_VAR_TYPE;
}

UI16 ZulPubComplexVarCopy(UZulComplexVar *pComplexDst, const UZulComplexVar *pComplexSrc)
{
    DEVASSERT(pComplexDst);
    DEVASSERT(pComplexSrc);
    if (pComplexDst == nullptr || pComplexSrc == nullptr) {
        return NULL_POINTER;
    }
    DEVASSERT(pComplexDst->msGeneric.mType == pComplexSrc->msGeneric.mType);
    // Both sides must already carry the same type; copy never changes the destination's type.
    if (pComplexDst->msGeneric.mType != pComplexSrc->msGeneric.mType) {
        return ZUL_TYPE_MISMATCH;
    }
    UI16 nType = pComplexSrc->msGeneric.mType;
    // A reference is copied bit for bit: its two words and space belong to whoever created it, so
    // nothing behind them is duplicated.
    if (IsRef(nType)) {
        memcpy(pComplexDst, pComplexSrc, sizeof(*pComplexDst));
        return SUCCESS;
    }
    // An empty source clears the destination's length and data pointer; the type stays empty.
    if (nType == ZULTYPE_EMPTY) {
        pComplexDst->msString.mStrLen = 0;
        pComplexDst->msString.mpData = nullptr;
        return SUCCESS;
    }
    if (nType == ZULTYPE_STRING) {
        // A copy onto itself returns at once, because freeing the destination first would destroy
        // the source's data.
        if (pComplexDst == pComplexSrc) {
            return SUCCESS;
        }
        // The destination owns its block: release it rather than leak it.
        StrPubFreeData(&pComplexDst->msStr);
        StrPubInit(&pComplexDst->msStr);
        return StrPubCopy(&pComplexDst->msStr, &pComplexSrc->msStr);
    }
    DEVMSG("Unknown complex var type");
    return ZUL_UNKNOWN_VAR_TYPE;
}

void ZulPubVarDestroy(UZulComplexVar *pComplexVar)
{
    DEVASSERT(pComplexVar);
    if (pComplexVar == nullptr) {
        return;
    }
    UI16 nType = pComplexVar->msGeneric.mType;
    if (IsRef(nType)) {
        ZulPubRefVarForget(pComplexVar);
    } else if (nType != ZULTYPE_EMPTY) {
        ZulPubComplexVarFree(pComplexVar);
    }
}

void ZulPubComplexVarFree(UZulComplexVar *pComplexVar)
{
    DEVASSERT(pComplexVar);
    if (pComplexVar == nullptr) {
        return;
    }
    DEVASSERT(! ( (pComplexVar->msGeneric.mType) & ZULTYPE_REFTYPE_MASK ));
    DEVASSERT(pComplexVar->msGeneric.mType != ZULTYPE_EMPTY);
    DEVASSERT(((((pComplexVar->msGeneric.mType)) >= ZULTYPE_COMPLEX_TYPE ) && (((pComplexVar->msGeneric.mType)) < ZULTYPE_NUMOF_COMPLEX) ));
    // Only strings hold anything to release; other complex types in range pass the asserts and do
    // nothing.
    if (pComplexVar->msGeneric.mType == ZULTYPE_STRING) {
        StrPubDestroy(&pComplexVar->msStr);
    }
}

UI16 ZulPubRefVarInit(UZulComplexVar *pRefVar, UI16 nFirstWord, UI16 nSecondWord, UI16 nMemSpace, UI16 nType)
{
    DEVASSERT(pRefVar);
    if (pRefVar == nullptr) {
        return NULL_POINTER;
    }
    // Precondition: the variable must be empty, since init overwrites the words without releasing
    // what they held.
    ZUL_ASSERT_TEXT(pRefVar->msRef.mType == ZULTYPE_EMPTY, "pRefVar->mType == ZULTYPE_EMPTY");
    pRefVar->msRef.mRefWord1 = nFirstWord;
    pRefVar->msRef.mRefWord2 = nSecondWord;
    // The reference bit is ored in, so IsRef and destroy treat the stored type as a reference.
    pRefVar->msRef.mType = (UI16)(nType | ZULTYPE_REFTYPE_MASK);
    pRefVar->msRef.mMemSpace = nMemSpace;

    // A space of 0xDE or a type of 0xAD lets a caller see the result codes
    // instead of the fatal reports.
    if (nMemSpace != 0xDE && nType != 0xAD) {
        DEVASSERT(((((((( (UI16)((nType)&(~ZULTYPE_REFTYPE_MASK)) )))) > ZULTYPE_EMPTY ) && ((((( (UI16)((nType)&(~ZULTYPE_REFTYPE_MASK)) )))) < ZULTYPE_NUMOF_SIMPLE) ) || (((((( (UI16)((nType)&(~ZULTYPE_REFTYPE_MASK)) )))) >= ZULTYPE_COMPLEX_TYPE ) && ((((( (UI16)((nType)&(~ZULTYPE_REFTYPE_MASK)) )))) < ZULTYPE_NUMOF_COMPLEX) )));
        DEVASSERT(nMemSpace < ZULVARSPACE_NUMOF);
    }
    // These checks run after the stores, so a rejected type or space still leaves all four fields
    // written.
    UI16 nBase = (UI16)(nType & ~ZULTYPE_REFTYPE_MASK);
    bool fTypeOk = (nBase > ZULTYPE_EMPTY && nBase < ZULTYPE_NUMOF_SIMPLE) ||
                   (nBase >= ZULTYPE_COMPLEX_TYPE && nBase < ZULTYPE_NUMOF_COMPLEX);
    if (!fTypeOk) {
        DEVMSG("Unknown var type");
        return ZUL_UNKNOWN_VAR_TYPE;
    }
    if (nMemSpace >= ZULVARSPACE_NUMOF) {
        DEVMSG("Unknown var space");
        return ZUL_UNKNOWN_VAR_SPACE;
    }
    return SUCCESS;
}

UI16 ZulPubRefVarClear(UZulComplexVar *pRefVar)
{
    // All four words are zeroed; forget, below it, resets only the type.
    pRefVar->msRef.mType = 0;
    pRefVar->msRef.mRefWord1 = 0;
    pRefVar->msRef.mRefWord2 = 0;
    pRefVar->msRef.mMemSpace = 0;
    return SUCCESS;
}

void ZulPubRefVarForget(UZulComplexVar *pRefVar)
{
    // The two reference words and the space stay in place; only the type becomes empty.
    pRefVar->msRef.mType = ZULTYPE_EMPTY;
}
