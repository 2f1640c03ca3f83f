// DIM, SUB and FUNCTION, the new-name rules and the cache of global names.

#include "tokdecl.h"

#include <cstddef>
#include <cstring>

#include "devreport.h"
#include "resultcodes.h"
#include "tkspublic.h"
#include "tokblock.h"
#include "tokformat.h"
#include "toklookup.h"
#include "toknameset.h"
#include "tokopcode.h"
#include "tokparsefuncs.h"
#include "tokwriter.h"
#include "zugpublic.h"
#include "zultypes.h"

namespace {

// The name bytes stand right after the node header in the same block.
char *NodeName(STokNAMECACHE *pNode) { return reinterpret_cast<char *>(pNode) + offsetof(STokNAMECACHE, maName); }
// The name bytes are reached by their offset rather than through maName[1], because the node is
// allocated with room for the whole name after the header.
const char *NodeName(const STokNAMECACHE *pNode)
{
    return reinterpret_cast<const char *>(pNode) + offsetof(STokNAMECACHE, maName);
}

// "AS type": the type keyword after AS (already consumed).
UI16 ReadTypeKeyword(STokCONTEXT *psContext, UI16 *peVarType)
{
    // Reads the type keyword after AS; a missing token gives TOK_INCOMPLETE_STATEMENT, and a
    // non-keyword or non-type keyword gives TOK_UNKNOWN_VARIABLE_TYPE.
    STknLINEEXTRACT *pExtract = &psContext->msLineExtract;
    UI16 rc = TknPubGetNextToken(pExtract);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    if (pExtract->mnTokenLen == 0) {
        return TOK_INCOMPLETE_STATEMENT;
    }
    const STokRSRVDKEY *pKey = TokExtFindKeyword(pExtract);
    if (pKey == nullptr) {
        return TOK_UNKNOWN_VARIABLE_TYPE;
    }
    UI16 eVarType = TokMscTypeFromKeyword((UI16)pKey->mnKeywordEnum);
    if (eVarType == ZULTYPE_ILLEGAL) {
        return TOK_UNKNOWN_VARIABLE_TYPE;
    }
    *peVarType = eVarType;
    return SUCCESS;
}

// An explicit BYREF or BYVAL wins; otherwise the setting decides, with bit 1 covering complex
// types and bit 0 simple ones, so the default flags of 2 pass strings by reference and simple
// values by value.
bool IsByRef(const STokCONTEXT *psContext, const STokVARDECLARE *pVarDeclare)
{
    if (pVarDeclare->mFlags & TOK_DECL_BYREF) {
        return true;
    }
    if (pVarDeclare->mFlags & TOK_DECL_BYVAL) {
        return false;
    }
    UI16 nFlag = pVarDeclare->meVarType >= ZULTYPE_COMPLEX_TYPE ? TOK_ARGFLAG_STRING_BYREF : TOK_ARGFLAG_SIMPLE_BYREF;
    return (psContext->mnArgFlags & nFlag) != 0;
}

// The setting that caps the block a DIM grows.
UI16 BlockMax(const STokCONTEXT *psContext, bool fComplex, UI16 nSpace)
{
    // Any space other than global uses the local maxima.
    if (nSpace == ZULVARSPACE_GLOBAL) {
        return fComplex ? psContext->mnComplexGlobalMax : psContext->mnSimpleGlobalMax;
    }
    return fComplex ? psContext->mnComplexLocalMax : psContext->mnSimpleLocalMax;
}

// Whether a global variable has the hash. The name cache holds the hash of
// every record of the global chain, so this gives the chain walk's answer
// without reading the file back once per declaration.
bool GlobalHashTaken(const STokCONTEXT *psContext, UI16 nSearchHash)
{
    // Only a hash is compared, so two different global names with the same hash count as taken.
    const STokNAMECACHE *pNode = TokNameSetSlot(&psContext->msNameSet, nSearchHash);
    for (; pNode != nullptr; pNode = pNode->mpNextInSlot) {
        if (pNode->mnSearchHash == nSearchHash) {
            return true;
        }
    }
    return false;
}

// The blocks of a space within the settings, after a whole DIM statement.
UI16 CheckSpaceLimits(const STokCONTEXT *psContext, UI16 nSpace)
{
    // A whole statement is checked against the maxima after all its items have been counted;
    // TokPrsV2DeclareList also checks each DIM item.
    bool fWithin = nSpace == ZULVARSPACE_GLOBAL
                       ? psContext->mnSimpleGlobalSize <= psContext->mnSimpleGlobalMax &&
                             psContext->mnComplexGlobalSize <= psContext->mnComplexGlobalMax
                       : psContext->mnSimpleLocalSize <= psContext->mnSimpleLocalMax &&
                             psContext->mnComplexLocalSize <= psContext->mnComplexLocalMax;
    return fWithin ? SUCCESS : TOK_VAR_MEMSPACE_OVERFLOW;
}

// The type keyword that starts an item of the older syntax.
UI16 TakeTypeKeyword(STokCONTEXT *psContext, UI16 *peVarType)
{
    // The older syntax names the type first; a keyword that is not a type gives
    // TOK_UNKNOWN_VARIABLE_TYPE, like a non-keyword.
    STknLINEEXTRACT *pExtract = &psContext->msLineExtract;
    UI16 rc = TknPubGetNextToken(pExtract);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    if (pExtract->mnTokenLen == 0) {
        return TOK_INCOMPLETE_VAR_LIST;
    }
    const STokRSRVDKEY *pKey = TokExtFindKeyword(pExtract);
    UI16 eVarType = pKey == nullptr ? ZULTYPE_ILLEGAL : TokMscTypeFromKeyword((UI16)pKey->mnKeywordEnum);
    if (eVarType == ZULTYPE_ILLEGAL) {
        return TOK_UNKNOWN_VARIABLE_TYPE;
    }
    *peVarType = eVarType;
    return SUCCESS;
}

UI16 PatchRecordWord(STokCONTEXT *psContext, UI16 nWordIndex, UI16 nValue)
{
    // Words of the current routine's record are found from its label position, so this works only
    // while a routine header is being compiled.
    UI16 nPos = (UI16)(psContext->msCurrentRoutine.mnLabelPos + nWordIndex);
    return TokPrcPatch(psContext, nPos, nValue);
}

// The array part after its "[" or "(" (consumed): a constant size of at
// least 2, closed by "]" or ")".
UI16 ReadArraySize(STokCONTEXT *psContext, UI16 nAllowed, I32 *pnSize)
{
    // The allowed flag is checked before anything is read, and the bracket before the value, so
    // "x[1" reports the missing bracket rather than the size; a size of 1 gives
    // TOK_ARRAY_INDEX_0_OR_1 and -3 gives TOK_ARRAY_INDEX_NEGATIVE.
    STknLINEEXTRACT *pExtract = &psContext->msLineExtract;
    if (!(nAllowed & TOK_DECL_ALLOW_ARRAY)) {
        return TOK_ARRAY_NOT_ALLOWED;
    }
    UI16 rc = TokExpGetConstExpr(psContext, pnSize);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    rc = TknPubGetNextToken(pExtract);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    if (pExtract->mnTokenLen == 0 || !TksPubIsCloseBracket(&pExtract->msToken)) {
        return TOK_MISSING_CLOSING_SQUARE_BRACKET;
    }
    if (*pnSize < 0) {
        return TOK_ARRAY_INDEX_NEGATIVE;
    }
    if (*pnSize < 2) {
        return TOK_ARRAY_INDEX_0_OR_1;
    }
    return SUCCESS;
}

} // namespace

// Consumes the name token, leaving it in msToken for the caller to take. The order decides the
// error code: shape, then at-command words, then keywords, and length last.
UI16 TokPrsCheckNewName(STokCONTEXT *psContext)
{
    STknLINEEXTRACT *pExtract = &psContext->msLineExtract;
    UI16 rc = TknPubGetNextToken(pExtract);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    if (pExtract->mnTokenLen == 0) {
        return TOK_MISSING_NAME;
    }
    if (!TokMscIsIdentifier(&pExtract->msToken)) {
        return TOK_ILLEGAL_NAME;
    }
    if (psContext->mpAtCmdWords != nullptr && TksPubFindNameInTable(psContext->mpAtCmdWords, pExtract) != nullptr) {
        return TOK_VARIABLE_NAME_IS_KEYWORD;
    }
    if (TokExtFindKeyword(pExtract) != nullptr) {
        return TOK_VARIABLE_NAME_IS_KEYWORD;
    }
    if (pExtract->mnTokenLen > TOK_NAME_MAX_LEN) {
        return TOK_VARIABLE_NAME_TOO_LONG;
    }
    return SUCCESS;
}

// Returns SUCCESS when the name is already in use, and TKS_VARIABLE_UNKNOWN when it is free.
// Outside routines only the global hashes are consulted.
UI16 TokPrsFindDuplicateName(STokCONTEXT *psContext, STknLINEEXTRACT *pLineExtract)
{
    UI16 nHash = TknPubTokenHash(&pLineExtract->msToken);
    if (!TokMscInRoutine(psContext)) {
        return GlobalHashTaken(psContext, nHash) ? SUCCESS : TKS_VARIABLE_UNKNOWN;
    }
    // Inside a routine the local chain is walked in the file; any answer other than unknown, found
    // or an error, is passed on.
    UI16 rc = TksPubFindVarDeclare(psContext->mpFile, psContext->msLocalVars.mnFirst, nHash, nullptr);
    if (rc != TKS_VARIABLE_UNKNOWN) {
        return rc;
    }
    // A local spelled like a global hides it; another spelling with the same
    // hash could never be told apart from it.
    if (TokPrsNameCacheFind(psContext, nHash, &pLineExtract->msToken)) {
        return TOK_NAME_DUPLICATEorCOLLISION;
    }
    return TKS_VARIABLE_UNKNOWN;
}

// Only simple types are aligned; complex blocks count items, so they need no rounding.
void TokPrsAlignBlockOffset(UI16 eVarType, UI16 &nBlockSize)
{
    if (eVarType < ZULTYPE_COMPLEX_TYPE) {
        nBlockSize = TokMscRoundUpEven(nBlockSize);
    }
}

// Returns a reference to one of four block counters so that the caller can grow it in place; the
// counter is aligned before its value is used as the new item's address.
UI16 &TokPrsSelectBlockOffset(STokCONTEXT *psContext, UI16 eVarType, UI16 nSpace)
{
    bool fComplex = eVarType >= ZULTYPE_COMPLEX_TYPE;
    UI16 &nBlockSize = nSpace == ZULVARSPACE_GLOBAL
                           ? (fComplex ? psContext->mnComplexGlobalSize : psContext->mnSimpleGlobalSize)
                           : (fComplex ? psContext->mnComplexLocalSize : psContext->mnSimpleLocalSize);
    TokPrsAlignBlockOffset(eVarType, nBlockSize);
    return nBlockSize;
}

// A label with the name gives TOK_NAME_DUPLICATEorCOLLISION, and so does a variable; any other
// lookup error is returned as it is.
UI16 TokPrsV2DeclareName(STokCONTEXT *psContext, STokVARDECLARE *pVarDeclare)
{
    STknLINEEXTRACT *pExtract = &psContext->msLineExtract;
    UI16 rc = TokPrsCheckNewName(psContext);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    STokCODELABELINFO sLabelInfo = {};
    rc = TokExtFindLabel(psContext, pExtract, &sLabelInfo);
    if (rc == SUCCESS) {
        return TOK_NAME_DUPLICATEorCOLLISION;
    }
    if (rc != TOK_LABEL_MISSING) {
        return rc;
    }
    rc = TokPrsFindDuplicateName(psContext, pExtract);
    if (rc == SUCCESS) {
        return TOK_NAME_DUPLICATEorCOLLISION;
    }
    if (rc != TKS_VARIABLE_UNKNOWN) {
        return rc;
    }
    // msName keeps the token taken by TokPrsCheckNewName; later peeks replace msToken, so it is
    // copied before them.
    pVarDeclare->msName = pExtract->msToken;
    pVarDeclare->mFlags |= TOK_DECL_NAME;
    pVarDeclare->mArraySize = 1;

    // Without a following bracket the item is a scalar with mArraySize 1.
    rc = TknPubPeekToken(pExtract);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    if (pExtract->mnTokenLen == 0 || !TksPubIsOpenBracket(&pExtract->msToken)) {
        return SUCCESS;
    }
    TknPubSkipToken(pExtract);
    I32 nSize = 0;
    rc = ReadArraySize(psContext, pVarDeclare->mAllowed, &nSize);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    pVarDeclare->mArraySize = nSize;
    pVarDeclare->mFlags |= TOK_DECL_ARRAY;
    return SUCCESS;
}

// [BYREF|BYVAL] name [ [n] ] [AS type]
UI16 TokPrsV2ParseDeclItem(STokCONTEXT *psContext, STokVARDECLARE *pVarDeclare, UI16 nAllowed)
{
    STknLINEEXTRACT *pExtract = &psContext->msLineExtract;
    // The item is cleared first, so a line that ends at once returns SUCCESS without
    // TOK_DECL_NAME, which the list functions turn into TOK_INCOMPLETE_VAR_LIST.
    std::memset(pVarDeclare, 0, sizeof(*pVarDeclare));
    pVarDeclare->mAllowed = nAllowed;
    UI16 rc = TknPubPeekToken(pExtract);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    if (pExtract->mnTokenLen == 0) {
        return SUCCESS;
    }
    UI16 nKeyword = TokExtKeywordEnum(pExtract);
    if (nKeyword == TOK_KW_BYREF || nKeyword == TOK_KW_BYVAL) {
        pVarDeclare->mFlags |= nKeyword == TOK_KW_BYREF ? TOK_DECL_BYREF : TOK_DECL_BYVAL;
        // The BYREF or BYVAL token is consumed before the permission check, so the error comes
        // after the word has been read.
        TknPubSkipToken(pExtract);
        if (!(nAllowed & TOK_DECL_ALLOW_BYXXX)) {
            return TOK_UNEXPECTED_BYXXX;
        }
    }
    rc = TokPrsV2DeclareName(psContext, pVarDeclare);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    rc = TknPubPeekToken(pExtract);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // After the name only ",", ":", ")" or the end may follow without AS; any other token is
    // consumed and must be AS, or TOK_UNEXPECTED_TOKEN_IN_VARDEC is returned.
    if (pExtract->mnTokenLen != 0 && !TokMscIsToken(pExtract, ",") && !TokMscIsToken(pExtract, ":") &&
        !TokMscIsToken(pExtract, ")")) {
        nKeyword = TokExtKeywordEnum(pExtract);
        TknPubSkipToken(pExtract);
        if (nKeyword != TOK_KW_AS) {
            return TOK_UNEXPECTED_TOKEN_IN_VARDEC;
        }
        pVarDeclare->mFlags |= TOK_DECL_AS;
        rc = ReadTypeKeyword(psContext, &pVarDeclare->meVarType);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        pVarDeclare->mFlags |= TOK_DECL_AS_TYPE;
        return SUCCESS;
    }
    // Without AS the type comes from the name itself.
    pVarDeclare->meVarType = TokMscTypeFromName(&pVarDeclare->msName);
    return SUCCESS;
}

// After a declared item: counts it, starts an empty chain at the list, and
// steps over a ","; *pfMore tells whether another item follows.
static UI16 EndListItem(STokCONTEXT *psContext, UI16 nListPos, UI16 *pnCount, bool *pfMore)
{
    // The first item of a list starts the chain at nListPos, the file position before the list, if
    // the chain is still empty; later items leave the head alone.
    STknLINEEXTRACT *pExtract = &psContext->msLineExtract;
    (*pnCount)++;
    if (psContext->mpVarChain->mnFirst == TOK_PCODE_PLACEHOLDER) {
        psContext->mpVarChain->mnFirst = nListPos;
    }
    UI16 rc = TknPubPeekToken(pExtract);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    *pfMore = TokMscIsToken(pExtract, ",");
    if (*pfMore) {
        TknPubSkipToken(pExtract);
    }
    return SUCCESS;
}

typedef UI16 (*FTokDeclareList)(STokCONTEXT *psContext, UI16 nSpace, UI16 *pnCount, UI16 nAllowed);

// A DIM statement: at least one item, then the space limits.
static UI16 ParseDimStatement(STokCONTEXT *psContext, FTokDeclareList pfDeclareList)
{
    // The space comes from whether a routine is open, so DIM inside a SUB fills local blocks.
    UI16 nSpace = TokMscInRoutine(psContext) ? ZULVARSPACE_LOCAL : ZULVARSPACE_GLOBAL;
    UI16 nCount = 0;
    UI16 rc = pfDeclareList(psContext, nSpace, &nCount, TOK_DECL_ALLOWED_DIM);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // A statement with no item at all, such as a bare DIM, is incomplete.
    if (nCount == 0) {
        return TOK_INCOMPLETE_VAR_LIST;
    }
    return CheckSpaceLimits(psContext, nSpace);
}

// A ")" at once means a routine with no arguments: count 0 and SUCCESS, with nothing written.
UI16 TokPrsV2DeclareList(STokCONTEXT *psContext, UI16 nSpace, UI16 *pnCount, UI16 nAllowed)
{
    STknLINEEXTRACT *pExtract = &psContext->msLineExtract;
    *pnCount = 0;
    UI16 rc = TknPubPeekToken(pExtract);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    if (TokMscIsToken(pExtract, ")")) {
        return SUCCESS;
    }
    // nListPos is taken once, before the first record, and EndListItem hands it to an empty chain.
    UI16 nListPos = TokPcwHere(psContext);
    for (;;) {
        STokVARDECLARE sVarDeclare;
        rc = TokPrsV2ParseDeclItem(psContext, &sVarDeclare, nAllowed);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        if (!(sVarDeclare.mFlags & TOK_DECL_NAME)) {
            return TOK_INCOMPLETE_VAR_LIST;
        }
        UI16 eVarType = sVarDeclare.meVarType;
        // The reference bit is added only where BYREF and BYVAL are allowed, so DIM items always
        // hold values.
        if ((nAllowed & TOK_DECL_ALLOW_BYXXX) && IsByRef(psContext, &sVarDeclare)) {
            eVarType = (UI16)(eVarType | ZULTYPE_REFTYPE_MASK);
        }
        bool fComplex = eVarType >= ZULTYPE_COMPLEX_TYPE;

        // Sizes are checked in 32 bits before the record is written, so a
        // block can neither wrap nor take a record it has no room for.
        UI32 nSize = (UI32)sVarDeclare.mArraySize;
        if (nSize > (fComplex ? psContext->mnComplexArrayMax : psContext->mnSimpleArrayMax)) {
            return TOK_ARRAY_INDEX_TOO_LARGE;
        }
        UI16 &nBlockSize = TokPrsSelectBlockOffset(psContext, eVarType, nSpace);
        // Simple sizes count UI16 units, two per element; complex sizes count items. For example,
        // a simple array of 10 at offset 4 gives 4 + 20 = 24.
        UI32 nNewSize = (UI32)nBlockSize + (fComplex ? nSize : nSize * 2);
        if (nNewSize >= TOK_BLOCK_SIZE_LIMIT) {
            return TOK_VAR_MEMSPACE_OVERFLOW;
        }
        // Routine arguments are held only to TOK_BLOCK_SIZE_LIMIT here; the per-space maxima apply
        // to DIM items.
        if (!(nAllowed & TOK_DECL_ALLOW_BYXXX) && nNewSize > BlockMax(psContext, fComplex, nSpace)) {
            return TOK_VAR_MEMSPACE_OVERFLOW;
        }

        UI16 nArrayLen = (UI16)nSize;
        UI16 nHash = TknPubTokenHash(&sVarDeclare.msName);
        rc = TokPcwWriteDim(psContext, nBlockSize, eVarType, &nArrayLen, nHash);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        // Only global names go into the cache, since GlobalHashTaken and TokPrsNameCacheFind
        // answer for globals alone.
        if (nSpace == ZULVARSPACE_GLOBAL) {
            rc = TokPrsV2NameCacheAdd(psContext, nHash, &sVarDeclare.msName);
            if (RESULT_IS_FAIL(rc)) {
                return rc;
            }
        }
        // The counter grows only after the record and cache entry were written, so a failed item
        // leaves the block size unchanged.
        nBlockSize = (UI16)nNewSize;
        bool fMore = false;
        rc = EndListItem(psContext, nListPos, pnCount, &fMore);
        if (RESULT_IS_FAIL(rc) || !fMore) {
            return rc;
        }
    }
}

UI16 TokPrsV2ParseDIM(STokCONTEXT *psContext, const STokRSRVDKEY *)
{
    return ParseDimStatement(psContext, TokPrsV2DeclareList);
}

// Compiles "name(args)" for both syntaxes; a routine inside a routine or inside an open block is
// refused before anything is written.
UI16 TokPrsRoutineHeader(STokCONTEXT *psContext, const STokRSRVDKEY *, UI16 nKind, bool fCurrentSyntax)
{
    STknLINEEXTRACT *pExtract = &psContext->msLineExtract;
    if (TokMscInRoutine(psContext)) {
        return TOK_NESTED_ROUTINE_BLOCK;
    }
    if (psContext->mpNest != nullptr && psContext->mpNest->mTos != -1) {
        return TOK_ROUTINE_LOCATION;
    }
    psContext->mnSimpleLocalSize = 0;
    psContext->mnComplexLocalSize = 0;
    // The jump over the routine; ENDSUB/ENDFUNC patches its target.
    UI16 rc = TokPcwWriteJump(psContext, TOKOP_JMP, TOK_PCODE_PLACEHOLDER);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    psContext->msCurrentRoutine.mnLabelPos = TokPcwHere(psContext);
    psContext->msLocalVars.mnFirst = TOK_PCODE_PLACEHOLDER;
    psContext->msLocalVars.mnLastLink = TOK_PCODE_PLACEHOLDER;
    // From here until the routine ends, new DIM records join the local chain, which starts empty.
    psContext->mpVarChain = &psContext->msLocalVars;

    rc = TokPrsCheckNewName(psContext);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    SRbfRINGBUF sName = pExtract->msToken;
    UI16 nHash = TknPubTokenHash(&sName);
    // A routine name may not share its hash with any global variable, even one with a different
    // spelling.
    if (GlobalHashTaken(psContext, nHash)) {
        return TOK_NAME_DUPLICATEorCOLLISION;
    }
    STokCODELABELINFO sLabelInfo = {};
    rc = TokExtFindLabel(psContext, pExtract, &sLabelInfo);
    if (rc == SUCCESS) {
        return TOK_NAME_DUPLICATEorCOLLISION;
    }
    if (rc != TOK_LABEL_MISSING) {
        return rc;
    }
    // The first routine's position becomes the head of the label chain that the header records.
    if (psContext->mnFirstLabel == TOK_PCODE_PLACEHOLDER) {
        psContext->mnFirstLabel = psContext->msCurrentRoutine.mnLabelPos;
    }
    bool fFunction = nKind == TOK_ROUTINE_KIND_FUNCTION;
    // The record gets the return type held at this point; the current syntax changes it
    // afterwards, and TokPrsV2ParseFUNCTION patches the final value in.
    rc = TokPcwWriteLabel(psContext, nHash, fFunction ? TOKOP_FUNCTION : TOKOP_SUB,
                          psContext->msCurrentRoutine.meRetType);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    if (fFunction && fCurrentSyntax) {
        psContext->msCurrentRoutine.meRetType = TokMscTypeFromName(&sName);
    }

    rc = TokPubExpectChar(pExtract, '(', TOK_MISSING_OPEN_BRACKET);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    UI16 nArgs = 0;
    // Arguments are declared as locals, so they take the first addresses of the routine's local
    // blocks.
    rc = fCurrentSyntax ? TokPrsV2DeclareList(psContext, ZULVARSPACE_LOCAL, &nArgs, TOK_DECL_ALLOWED_ARGS)
                        : TokPrsDeclareList(psContext, ZULVARSPACE_LOCAL, &nArgs, TOK_DECL_ALLOWED_ARGS);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    rc = TokPubExpectChar(pExtract, ')', TOK_MISSING_CLOSE_BRACKET);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // The argument count and the code start are only known after the list is compiled, so both
    // words are patched into the record afterwards.
    rc = PatchRecordWord(psContext, TOK_LBL_IDX_NUM_ARGS, nArgs);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    return PatchRecordWord(psContext, TOK_LBL_IDX_CODE_START, TokPcwHere(psContext));
}

UI16 TokPrsV2ParseSUB(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey)
{
    // ZULTYPE_ILLEGAL marks the routine as a SUB.
    psContext->msCurrentRoutine.meRetType = ZULTYPE_ILLEGAL;
    return TokPrsRoutineHeader(psContext, pRsrvdKey, TOK_ROUTINE_KIND_SUB, true);
}

UI16 TokPrsV2ParseFUNCTION(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey)
{
    // After the header, an optional "AS type" overrides the type taken from the name; the final
    // type is patched into the record either way.
    STknLINEEXTRACT *pExtract = &psContext->msLineExtract;
    psContext->msCurrentRoutine.meRetType = ZULTYPE_ILLEGAL;
    UI16 rc = TokPrsRoutineHeader(psContext, pRsrvdKey, TOK_ROUTINE_KIND_FUNCTION, true);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    rc = TknPubPeekToken(pExtract);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // Only the end or ":" may follow without AS; any other token is consumed and must be AS.
    if (pExtract->mnTokenLen != 0 && !TokMscIsToken(pExtract, ":")) {
        UI16 nKeyword = TokExtKeywordEnum(pExtract);
        TknPubSkipToken(pExtract);
        if (nKeyword != TOK_KW_AS) {
            return TOK_UNEXPECTED_TOKEN_IN_VARDEC;
        }
        rc = ReadTypeKeyword(psContext, &psContext->msCurrentRoutine.meRetType);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
    }
    return PatchRecordWord(psContext, TOK_LBL_IDX_RET_TYPE, psContext->msCurrentRoutine.meRetType);
}

UI16 TokPrsV2NameCacheAdd(STokCONTEXT *psContext, UI16 nSearchHash, const SRbfRINGBUF *pName)
{
    // An empty name adds nothing. The block has room for the name, and maName[1] supplies the byte
    // for its NUL.
    UI16 nLen = RbfPubGetDataLen(pName);
    if (nLen == 0) {
        return SUCCESS;
    }
    STokNAMECACHE *pNode = (STokNAMECACHE *)ZugPubMalloc((UI32)sizeof(STokNAMECACHE) + nLen);
    if (pNode == nullptr) {
        return MALLOC_FAIL;
    }
    pNode->mnSearchHash = nSearchHash;
    RbfPubCopyToLinear(pName, NodeName(pNode), (UI16)(nLen + 1));
    NodeName(pNode)[nLen] = '\0';
    // The node joins the hash set before the list; if the set cannot grow the node is freed, so
    // neither index holds it.
    if (!TokNameSetAdd(&psContext->msNameSet, pNode)) {
        ZugPubFree(&pNode);
        return MALLOC_FAIL;
    }
    pNode->mpNext = psContext->mpNameCache;
    psContext->mpNameCache = pNode;
    return SUCCESS;
}

// Returns true on the first node in the hash's slot whose hash matches and whose name fails the
// no-case comparison test.
bool TokPrsNameCacheFind(STokCONTEXT *psContext, UI16 nSearchHash, const SRbfRINGBUF *pName)
{
    // Only the nodes of the hash's slot can have the hash.
    const STokNAMECACHE *pNode = TokNameSetSlot(&psContext->msNameSet, nSearchHash);
    for (; pNode != nullptr; pNode = pNode->mpNextInSlot) {
        if (pNode->mnSearchHash == nSearchHash &&
            !RbfPubIsEqualCStrNoCase(pName, NodeName(pNode))) {
            return true;
        }
    }
    return false;
}

// Older-syntax item whose type is already known; a clash with a label or variable gives
// TOK_NAME_REDEFINITION rather than the collision code.
UI16 TokPrsDeclareVariable(STokCONTEXT *psContext, UI16 nSpace, UI16 eVarType, UI16 nAllowed)
{
    STknLINEEXTRACT *pExtract = &psContext->msLineExtract;
    UI16 rc = TokPrsCheckNewName(psContext);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    SRbfRINGBUF sName = pExtract->msToken;
    UI16 nHash = TknPubTokenHash(&sName);
    STokCODELABELINFO sLabelInfo = {};
    rc = TokExtFindLabel(psContext, pExtract, &sLabelInfo);
    if (rc == SUCCESS) {
        return TOK_NAME_REDEFINITION;
    }
    if (rc != TOK_LABEL_MISSING) {
        return rc;
    }
    rc = TokPrsFindDuplicateName(psContext, pExtract);
    if (rc == SUCCESS) {
        return TOK_NAME_REDEFINITION;
    }
    if (rc != TKS_VARIABLE_UNKNOWN) {
        return rc;
    }

    bool fComplex = eVarType >= ZULTYPE_COMPLEX_TYPE;
    UI16 &nBlockSize = TokPrsSelectBlockOffset(psContext, eVarType, nSpace);
    UI16 nArrayLenPos = 0;
    // The size comes after the name, so the record is written before it is known and its length
    // word is patched at nArrayLenPos once the size passes the checks.
    rc = TokPcwWriteDim(psContext, nBlockSize, eVarType, &nArrayLenPos, nHash);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // The name is stored as a string record right after the DIM record; TokPubGetRoutineArgs steps
    // over such records when it reads arguments back.
    rc = TokPcwWriteStrConst(psContext, &sName);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    if (nSpace == ZULVARSPACE_GLOBAL) {
        rc = TokPrsV2NameCacheAdd(psContext, nHash, &sName);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
    }

    I32 nSize = 1;
    rc = TknPubPeekToken(pExtract);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    if (pExtract->mnTokenLen != 0 && TksPubIsOpenBracket(&pExtract->msToken)) {
        TknPubSkipToken(pExtract);
        rc = ReadArraySize(psContext, nAllowed, &nSize);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
    }
    // Checked in 32 bits before the length goes into the record, and the
    // block may not wrap.
    if ((UI32)nSize > (fComplex ? psContext->mnComplexArrayMax : psContext->mnSimpleArrayMax)) {
        return TOK_ARRAY_INDEX_TOO_LARGE;
    }
    UI32 nNewSize = (UI32)nBlockSize + (fComplex ? (UI32)nSize : (UI32)nSize * 2);
    if (nNewSize >= TOK_BLOCK_SIZE_LIMIT) {
        return TOK_VAR_MEMSPACE_OVERFLOW;
    }
    rc = TokPrcPatch(psContext, nArrayLenPos, (UI16)nSize);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // The counter grows only after the length patch succeeded.
    nBlockSize = (UI16)nNewSize;
    return SUCCESS;
}

// Each item is "type [BYREF|BYVAL] name [size]"; the type keyword comes first, unlike the current
// syntax.
UI16 TokPrsDeclareList(STokCONTEXT *psContext, UI16 nSpace, UI16 *pnCount, UI16 nAllowed)
{
    STknLINEEXTRACT *pExtract = &psContext->msLineExtract;
    *pnCount = 0;
    UI16 rc = TknPubPeekToken(pExtract);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    if (TokMscIsToken(pExtract, ")")) {
        return SUCCESS;
    }
    UI16 nListPos = TokPcwHere(psContext);
    for (;;) {
        STokVARDECLARE sVarDeclare;
        std::memset(&sVarDeclare, 0, sizeof(sVarDeclare));
        // The type keyword is read before the ")" test, so a list such as "(x,)" fails on the
        // missing type.
        rc = TakeTypeKeyword(psContext, &sVarDeclare.meVarType);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        rc = TknPubPeekToken(pExtract);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        UI16 nKeyword = TokExtKeywordEnum(pExtract);
        if (nKeyword == TOK_KW_BYREF || nKeyword == TOK_KW_BYVAL) {
            sVarDeclare.mFlags |= nKeyword == TOK_KW_BYREF ? TOK_DECL_BYREF : TOK_DECL_BYVAL;
            TknPubSkipToken(pExtract);
            if (!(nAllowed & TOK_DECL_ALLOW_BYXXX)) {
                return TOK_UNEXPECTED_BYXXX;
            }
        }
        UI16 eVarType = sVarDeclare.meVarType;
        if ((nAllowed & TOK_DECL_ALLOW_BYXXX) && IsByRef(psContext, &sVarDeclare)) {
            eVarType = (UI16)(eVarType | ZULTYPE_REFTYPE_MASK);
        }
        rc = TokPrsDeclareVariable(psContext, nSpace, eVarType, nAllowed);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        bool fMore = false;
        rc = EndListItem(psContext, nListPos, pnCount, &fMore);
        if (RESULT_IS_FAIL(rc) || !fMore) {
            return rc;
        }
    }
}

UI16 TokPrsParseDIM(STokCONTEXT *psContext, const STokRSRVDKEY *)
{
    return ParseDimStatement(psContext, TokPrsDeclareList);
}

// A statement that starts with its type keyword: the keyword is handed back
// and read again as the first item's type.
UI16 TokPrsParseTypeDecl(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey)
{
    // The type keyword is handed back, so TokPrsDeclareList reads it again as the first item's
    // type.
    TknPubUngetToken(&psContext->msLineExtract);
    return TokPrsParseDIM(psContext, pRsrvdKey);
}

UI16 TokPrsParseSUB(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey)
{
    psContext->msCurrentRoutine.meRetType = ZULTYPE_ILLEGAL;
    return TokPrsRoutineHeader(psContext, pRsrvdKey, TOK_ROUTINE_KIND_SUB, false);
}

UI16 TokPrsParseFUNCTION(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey)
{
    // The older syntax puts the return type right after FUNCTION, before the name, and it is set
    // before the header so that the label record is written with it.
    STknLINEEXTRACT *pExtract = &psContext->msLineExtract;
    UI16 rc = TknPubGetNextToken(pExtract);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    if (pExtract->mnTokenLen == 0) {
        return TOK_FUNCTION_MUST_RETURN_TYPE;
    }
    const STokRSRVDKEY *pKey = TokExtFindKeyword(pExtract);
    UI16 eRetType = pKey == nullptr ? ZULTYPE_ILLEGAL : TokMscTypeFromKeyword((UI16)pKey->mnKeywordEnum);
    if (eRetType == ZULTYPE_ILLEGAL) {
        return TOK_UNKNOWN_VARIABLE_TYPE;
    }
    psContext->msCurrentRoutine.meRetType = eRetType;
    return TokPrsRoutineHeader(psContext, pRsrvdKey, TOK_ROUTINE_KIND_FUNCTION, false);
}
