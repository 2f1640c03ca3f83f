/*
 * Works out what the current token stands for. Keywords are found through a run index keyed by
 * length and first letter, and operators by searching ranges of operator ids. Event symbols come
 * from tables grouped by key, and user routines and variables are found by walking linked record
 * chains in the compiled file. Each file walk saves the file position and puts it back. An
 * optional hash index per context records, for each chain, where the first record with a given
 * hash lies, so a walk can start there. That index catches up with newly appended records and is
 * rebuilt when a chain's head changes.
 */
#include "toklookup.h"

#include <cstring>

#include "devreport.h"
#include "mscutils.h"
#include "resultcodes.h"
#include "tkspublic.h"
#include "tokformat.h"
#include "tokkeywordindex.h"
#include "tokopcode.h"
#include "tokparsefuncs.h"
#include "zugpublic.h"
#include "zultypes.h"

// Record buffer of a label-chain walk: the longest record is 8 words.
constexpr UI16 TOK_LABEL_RECORD_WORDS = 15;

// A token in one piece against a keyword of its length (upper case): the
// same answer as the caseless compare of views.
static bool TokExtIsKeywordText(const UI8 *pText, UI16 nLen, const char *pName)
{
    // Records in a run share the token's length, so the loop reads pName only within its text; the
    // final check still rejects a name longer than nLen.
    for (UI16 i = 0; i < nLen; i++) {
        if (MscPubAsciiUpper(pText[i]) != MscPubAsciiUpper((UI8)pName[i])) {
            return false;
        }
    }
    return pName[nLen] == '\0';
}

// A key of 0 means the token has no keyword key. The key's high byte is the length and its low
// byte the first letter. For example, "PRINT" gives (5<<8)|'P' = 0x0550, which selects
// gaTokKeywordRuns[5][15]. A key outside the index's bounds returns nullptr.
const STokRSRVDKEY *TokExtFindKeyword(const STknLINEEXTRACT *pLineExtract)
{
    UI16 nKey = pLineExtract->mnTokenKey;
    if (nKey == 0) {
        return nullptr;
    }
    // The key (length, first letter) picks the run of records with that key;
    // the names are compared within the run only.
    UI16 nLen = (UI16)(nKey >> 8);
    UI16 nFirst = (UI16)(nKey & 0xFF);
    if (nLen >= TOK_KEYWORD_INDEX_LENGTHS || nFirst < 'A' || nFirst >= 'A' + TOK_KEYWORD_INDEX_LETTERS) {
        return nullptr;
    }
    const STokKEYWORDRUN &sRun = gaTokKeywordRuns[nLen][nFirst - 'A'];
    const STokRSRVDKEY *pRec = &gaTokRsrvdKeys[sRun.mnFirst];
    const SRbfRINGBUF *pToken = &pLineExtract->msToken;
    // The token sits in a two-part ring buffer; only when all of it lies in part 0 can its bytes
    // be compared in place.
    const bool fLinear = pToken->mBuffer[1].mnLen == 0 && pToken->mBuffer[0].mnLen == nLen;
    for (UI16 i = 0; i < sRun.mnCount; i++, pRec++) {
        if (fLinear ? TokExtIsKeywordText(pToken->mBuffer[0].u.mpuData, nLen, pRec->mpName)
                    : RbfPubIsEqualCStrNoCase(pToken, pRec->mpName)) {
            return pRec;
        }
    }
    return nullptr;
}

// Returns 0 when the token is not a keyword.
UI16 TokExtKeywordEnum(const STknLINEEXTRACT *pLineExtract)
{
    const STokRSRVDKEY *pRec = TokExtFindKeyword(pLineExtract);
    return pRec != nullptr ? (UI16)pRec->mnKeywordEnum : 0;
}

bool TokExtHasParseRecord(const STokRSRVDKEY *pRsrvdKey)
{
    return pRsrvdKey->mpPrimKeyInfo != nullptr;
}

// Skips to the first record carrying the token's key, then compares names only while the following
// records keep that key; the walk stops at the key-0 terminator. A key 0 or a null table gives
// nullptr.
const STokSYMBOLICDEF *TokExtFindSymbol(const STknLINEEXTRACT *pLineExtract, const STokSYMBOLICDEF *pTable)
{
    UI16 nKey = pLineExtract->mnTokenKey;
    if (nKey == 0 || pTable == nullptr) {
        return nullptr;
    }
    const STokSYMBOLICDEF *pRec = pTable;
    while (pRec->mnKey != 0 && pRec->mnKey != nKey) {
        pRec++;
    }
    for (; pRec->mnKey != 0 && pRec->mnKey == nKey; pRec++) {
        if (RbfPubIsEqualCStrNoCase(&pLineExtract->msToken, pRec->mpName)) {
            return pRec;
        }
    }
    return nullptr;
}

// Searches ids nLoBound to nHiBound inclusive and returns the first match or -1. The first byte is
// taken from part 0 of the ring buffer, or from part 1 when part 0 is empty. An empty token never
// matches.
I16 TokExtFindOperator(const SRbfRINGBUF *pToken, I16 nLoBound, I16 nHiBound)
{
    DEVASSERT(nLoBound>=0);
    DEVASSERT(nLoBound<=nHiBound);
    // Texts whose first byte differs cannot be equal: only those that share
    // it are compared whole.
    const bool fEmpty = pToken->mBuffer[0].mnLen == 0 && pToken->mBuffer[1].mnLen == 0;
    const UI8 nFirst = fEmpty ? 0 : MscPubAsciiUpper(pToken->mBuffer[0].mnLen != 0 ? pToken->mBuffer[0].u.mpuData[0]
                                                                                   : pToken->mBuffer[1].u.mpuData[0]);
    for (I16 id = nLoBound; id <= nHiBound; id++) {
        const STokOPERATOR *pOpTable = &gaTokOperators[id];
        DEVASSERT(pOpTable->mpOpKey);
        if (!fEmpty && MscPubAsciiUpper((UI8)pOpTable->mpOpKey[0]) == nFirst &&
            RbfPubIsEqualCStrNoCase(pToken, pOpTable->mpOpKey)) {
            return id;
        }
    }
    return -1;
}

// When an operand is expected, one search covers every id from the first unary to the close
// bracket. Otherwise the order is binary, then unary, then brackets. The result is -1 or, as
// asserted, in 0 to 24.
I16 TokExtGetOperatorId(const SRbfRINGBUF *pToken, bool fOperandExpected)
{
    I16 id;
    if (fOperandExpected) {
        id = TokExtFindOperator(pToken, TOK_OPID_UNARY_FIRST, TOK_OPID_CLOSE_BRACKET);
    } else {
        // Binary readings first, so '-' and '+' are SUBTRACT and ADD here.
        id = TokExtFindOperator(pToken, TOK_OPID_BINARY_FIRST, TOK_OPID_BINARY_LAST);
        if (id < 0) {
            id = TokExtFindOperator(pToken, TOK_OPID_UNARY_FIRST, TOK_OPID_UNARY_LAST);
        }
        if (id < 0) {
            id = TokExtFindOperator(pToken, TOK_OPID_OPEN_BRACKET, TOK_OPID_CLOSE_BRACKET);
        }
    }
    if (id != -1) {
        DEVASSERT(id>=0);
        DEVASSERT(id<=24);
    }
    return id;
}

// The token is used up only when it is a keyword naming a legal type, which then replaces
// nDefaultType. A non-type token, or the end of the line, keeps the default. A tokeniser failure
// sets the type to 0.
UI16 TokExtGetOptionalType(STokCONTEXT *psContext, UI16 *pnType, UI16 nDefaultType)
{
    STknLINEEXTRACT *pExtract = &psContext->msLineExtract;
    *pnType = nDefaultType;
    UI16 nResult = TknPubPeekToken(pExtract);
    if (nResult != SUCCESS) {
        *pnType = 0;
        return nResult;
    }
    if (pExtract->mnTokenLen == 0) {
        return SUCCESS;
    }
    const STokRSRVDKEY *pRec = TokExtFindKeyword(pExtract);
    if (pRec == nullptr) {
        return SUCCESS;
    }
    UI16 nType = TokMscTypeFromKeyword((UI16)pRec->mnKeywordEnum);
    if (nType != ZULTYPE_ILLEGAL) {
        *pnType = nType;
        TknPubSkipToken(pExtract);
    }
    return SUCCESS;
}

// Failure codes tell the cases apart. A non-keyword gives TOK_UNKNOWN_KEYWORD, which lets callers
// fall back to user routines. A keyword with no parse record is unexpected in an expression, and a
// built-in subroutine gives TOK_IS_SUBROUTINE. Any other keyword gives GENERIC_FAIL.
// *ppPrimKeyInfo is written only on success.
UI16 TokExtGetBuiltinFunc(STokCONTEXT *psContext, const STokPRIMKEYINFO **ppPrimKeyInfo)
{
    const STokRSRVDKEY *pRec = TokExtFindKeyword(&psContext->msLineExtract);
    if (pRec == nullptr) {
        return TOK_UNKNOWN_KEYWORD;
    }
    const STokPRIMKEYINFO *pInfo = pRec->mpPrimKeyInfo;
    if (pInfo == nullptr) {
        return TOK_UNEXPECTED_TOKEN_IN_EXPR;
    }
    if (pInfo->mParseFunc == TokPrsParseBUILTinSUB) {
        return TOK_IS_SUBROUTINE;
    }
    if (pInfo->mParseFunc != TokPrsParseBUILTinFUNC) {
        return GENERIC_FAIL;
    }
    *ppPrimKeyInfo = pInfo;
    return SUCCESS;
}

// For a built-in function, the first letter of its argument list gives the return type. Only
// TOK_UNKNOWN_KEYWORD falls through to the user routine lookup, where a SUB is rejected. *pnType
// starts at 0.
UI16 TokExtGetFuncReturnType(STokCONTEXT *psContext, STknLINEEXTRACT *pLineExtract, UI16 *pnType)
{
    *pnType = 0;
    const STokPRIMKEYINFO *pPrimKeyInfo = nullptr;
    UI16 nResult = TokExtGetBuiltinFunc(psContext, &pPrimKeyInfo);
    if (nResult == SUCCESS) {
        DEVASSERT(pPrimKeyInfo->mpArgumentList);
        DEVASSERT(pPrimKeyInfo->mParseFunc==TokPrsParseBUILTinFUNC);
        return TokPubLetterToType(pPrimKeyInfo->mpArgumentList[0], pnType);
    }
    if (nResult != TOK_UNKNOWN_KEYWORD) {
        return nResult;
    }
    STokCODELABELINFO sLabel;
    nResult = TokExtFindLabel(psContext, pLineExtract, &sLabel);
    if (nResult != SUCCESS) {
        return nResult;
    }
    if (sLabel.eType == ETOK_LABEL_TYPE_SUB) {
        return TOK_TOKEN_IS_NOT_FUNCTION;
    }
    *pnType = sLabel.mRetType;
    return SUCCESS;
}

// DIM and SUB/FUNCTION records keep their link and hash at the same words.
static_assert((int)TOK_DIM_IDX_NEXT == (int)TOK_LBL_IDX_NEXT && (int)TOK_DIM_IDX_HASH == (int)TOK_LBL_IDX_HASH);
// The first table size, and also the largest size that TokExtIndexClear keeps rather than frees.
constexpr UI32 TOK_INDEX_FIRST_CAPACITY = 64;

// Empties the table and binds it to nHead. A table of at most 64 slots keeps its memory and has
// every slot marked free. A larger one is freed, so its capacity drops to 0 and the next grow
// starts again at 64.
static void TokExtIndexClear(STokCHAININDEX *pIndex, UI16 nHead)
{
    // A big table from an earlier routine is not kept for the next one.
    if (pIndex->mnCapacity > TOK_INDEX_FIRST_CAPACITY) {
        ZugPubFree(&pIndex->mpSlots);
        pIndex->mnCapacity = 0;
    }
    for (UI32 i = 0; i < pIndex->mnCapacity; i++) {
        pIndex->mpSlots[i].mnPos = TOK_PCODE_PLACEHOLDER;
    }
    pIndex->mnCount = 0;
    pIndex->mnHead = nHead;
    pIndex->mnLast = TOK_PCODE_PLACEHOLDER;
}

// The capacity is a power of two, so the mask keeps the result in range. For example, hash 1 with
// capacity 64 gives 40503>>4 = 2531, and 2531&63 = 35.
static UI32 TokExtIndexSlot(UI16 nHash, UI32 nCapacity)
{
    return ((UI32)nHash * 40503u >> 4) & (nCapacity - 1);
}

// Linear probing gives either the slot holding nHash or the first free slot on the way. CatchUp
// grows the table before it becomes more than half full, so a free slot always ends the loop.
static STokCHAINSLOT *TokExtIndexProbe(const STokCHAININDEX *pIndex, UI16 nHash)
{
    UI32 i = TokExtIndexSlot(nHash, pIndex->mnCapacity);
    while (pIndex->mpSlots[i].mnPos != TOK_PCODE_PLACEHOLDER && pIndex->mpSlots[i].mnHash != nHash) {
        i = (i + 1) & (pIndex->mnCapacity - 1);
    }
    return &pIndex->mpSlots[i];
}

// Starts at 64 slots and then doubles, reinserting every occupied slot into the new array; on
// allocation failure the old table is left as it was.
static bool TokExtIndexGrow(STokCHAININDEX *pIndex)
{
    UI32 nCapacity = pIndex->mnCapacity == 0 ? TOK_INDEX_FIRST_CAPACITY : pIndex->mnCapacity * 2;
    STokCHAINSLOT *pSlots = (STokCHAINSLOT *)ZugPubMalloc(nCapacity * sizeof(STokCHAINSLOT));
    if (pSlots == nullptr) {
        return false;
    }
    for (UI32 i = 0; i < nCapacity; i++) {
        pSlots[i].mnPos = TOK_PCODE_PLACEHOLDER;
    }
    STokCHAININDEX sNew = *pIndex;
    sNew.mpSlots = pSlots;
    sNew.mnCapacity = nCapacity;
    for (UI32 i = 0; i < pIndex->mnCapacity; i++) {
        if (pIndex->mpSlots[i].mnPos != TOK_PCODE_PLACEHOLDER) {
            *TokExtIndexProbe(&sNew, pIndex->mpSlots[i].mnHash) = pIndex->mpSlots[i];
        }
    }
    ZugPubFree(&pIndex->mpSlots);
    *pIndex = sNew;
    return true;
}

// Takes in the records of the chain from nHead that the table has not seen.
// nLastLink is the writer's link word of the chain's last record (0xFFFF:
// not known); when it is the table's last record's, nothing was appended.
// False when the table cannot follow the chain; the caller then walks it.
static bool TokExtIndexCatchUp(SFsaFILE *pFile, STokCHAININDEX *pIndex, UI16 nHead, UI16 nLastLink)
{
    if (pIndex->mnHead != nHead) {
        TokExtIndexClear(pIndex, nHead);
    }
    if (nHead == TOK_PCODE_PLACEHOLDER) {
        return true;
    }
    // Nothing was appended since the last catch-up, so no file read is needed.
    if (pIndex->mnLast != TOK_PCODE_PLACEHOLDER && nLastLink != TOK_PCODE_PLACEHOLDER &&
        nLastLink == (UI16)(pIndex->mnLast + TOK_DIM_IDX_NEXT)) {
        return true;
    }
    PCODE aw[2];
    UI16 nNext = nHead;
    // The walk resumes from the link of the last record taken in rather than from the head, so
    // each record is read only once.
    if (pIndex->mnLast != TOK_PCODE_PLACEHOLDER) {
        if (TksPubReadWords(pFile, (UI16)(pIndex->mnLast + TOK_DIM_IDX_NEXT), aw, 1) != SUCCESS) {
            return false;
        }
        nNext = aw[0];
    }
    while (nNext != TOK_PCODE_PLACEHOLDER) {
        // Stops on a chain longer than a file can hold, and on a position where adding the hash
        // offset would pass 0xFFFF.
        if (pIndex->mnCount >= TKS_CHAIN_MAX_RECORDS || nNext > 0xFFFF - TOK_DIM_IDX_HASH) {
            return false;
        }
        // The two words read are the record's link and then its hash.
        if (TksPubReadWords(pFile, (UI16)(nNext + TOK_DIM_IDX_NEXT), aw, 2) != SUCCESS) {
            return false;
        }
        // Keeps the load at no more than half. For example, a 64-slot table grows before its 33rd
        // record, because (32+1)*2 > 64.
        if ((pIndex->mnCount + 1) * 2 > pIndex->mnCapacity && !TokExtIndexGrow(pIndex)) {
            return false;
        }
        // The first record of a hash is the one a walk would find.
        STokCHAINSLOT *pSlot = TokExtIndexProbe(pIndex, aw[1]);
        if (pSlot->mnPos == TOK_PCODE_PLACEHOLDER) {
            pSlot->mnHash = aw[1];
            pSlot->mnPos = nNext;
            pIndex->mnCount++;
        }
        // A later record with a hash already in the table is not stored, but it still advances
        // mnLast.
        pIndex->mnLast = nNext;
        nNext = aw[0];
    }
    return true;
}

// Where a walk of the chain for nHash should start so that it ends as a
// walk from the head would: at the first record with that hash, or, when
// there is none, at the last record. False: walk from the head.
static bool TokExtIndexStart(STokCONTEXT *psContext, STokCHAININDEX *pIndex, UI16 nHead, UI16 nLastLink,
                             UI16 nHash, UI16 *pnStart)
{
    // On failure the table is unbound from any head, so the next lookup rebuilds it from scratch.
    // *pnStart is left unwritten, so callers that ignore the result keep their head.
    if (!TokExtIndexCatchUp(psContext->mpFile, pIndex, nHead, nLastLink)) {
        TokExtIndexClear(pIndex, TOK_PCODE_PLACEHOLDER);
        return false;
    }
    *pnStart = pIndex->mnLast;
    if (pIndex->mnCount > 0) {
        const STokCHAINSLOT *pSlot = TokExtIndexProbe(pIndex, nHash);
        if (pSlot->mnPos != TOK_PCODE_PLACEHOLDER) {
            *pnStart = pSlot->mnPos;
        }
    }
    return true;
}

// Zeroing leaves every table with no slots and capacity 0 before Reset binds each one to no head.
// If allocation fails, the context has no index and lookups walk the file.
UI16 TokExtIndexOpen(STokCONTEXT *psContext)
{
    DEVASSERT(psContext->mpLookupIndex == nullptr);
    psContext->mpLookupIndex = (STokLOOKUPINDEX *)ZugPubMalloc(sizeof(STokLOOKUPINDEX));
    if (psContext->mpLookupIndex == nullptr) {
        return MALLOC_FAIL;
    }
    memset(psContext->mpLookupIndex, 0, sizeof(STokLOOKUPINDEX));
    TokExtIndexReset(psContext);
    return SUCCESS;
}

void TokExtIndexReset(STokCONTEXT *psContext)
{
    STokLOOKUPINDEX *pLookup = psContext->mpLookupIndex;
    if (pLookup != nullptr) {
        TokExtIndexClear(&pLookup->msGlobalVars, TOK_PCODE_PLACEHOLDER);
        TokExtIndexClear(&pLookup->msLocalVars, TOK_PCODE_PLACEHOLDER);
        TokExtIndexClear(&pLookup->msLabels, TOK_PCODE_PLACEHOLDER);
    }
}

// The slot arrays are freed before the structure that holds their pointers.
void TokExtIndexClose(STokCONTEXT *psContext)
{
    STokLOOKUPINDEX *pLookup = psContext->mpLookupIndex;
    if (pLookup != nullptr) {
        ZugPubFree(&pLookup->msGlobalVars.mpSlots);
        ZugPubFree(&pLookup->msLocalVars.mpSlots);
        ZugPubFree(&pLookup->msLabels.mpSlots);
        ZugPubFree(&psContext->mpLookupIndex);
    }
}

UI16 TokExtFindLabel(STokCONTEXT *psContext, STknLINEEXTRACT *pLineExtract, STokCODELABELINFO *pLabelInfo)
{
    DEVASSERT(psContext);
    DEVASSERT(psContext->mpFile);
    DEVASSERT(pLineExtract);
    DEVASSERT(pLabelInfo);
    // mnLastLabelLink lets the catch-up skip all reading when no routine has been appended.
    UI16 nStart = psContext->mnFirstLabel;
    if (psContext->mpLookupIndex != nullptr && nStart != TOK_PCODE_PLACEHOLDER) {
        UI16 nHash = TknPubTokenHash(&pLineExtract->msToken);
        TokExtIndexStart(psContext, &psContext->mpLookupIndex->msLabels, nStart, psContext->mnLastLabelLink, nHash,
                         &nStart);
    }
    return TokExtReadLabel(psContext->mpFile, pLineExtract, nStart, pLabelInfo);
}

// Walks the chain from nStartOffset until it finds a record whose hash equals the token's. Each
// record visited overwrites *pLabelInfo, so after a miss it holds the last record read. The file
// position is saved and put back on every exit, so the caller's position is unchanged.
UI16 TokExtReadLabel(SFsaFILE *pFile, STknLINEEXTRACT *pLineExtract, UI16 nStartOffset, STokCODELABELINFO *pLabelInfo)
{
    // 0xFFFF marks an empty chain or the end of one.
    if (nStartOffset > 0xFFFE) {
        return TOK_LABEL_MISSING;
    }
    PCODE aPCode[TOK_LABEL_RECORD_WORDS];
    UI16 nSavedPos = TksPubGetFilePos(pFile);
    UI16 nHash = TknPubTokenHash(&pLineExtract->msToken);
    UI16 nPos = nStartOffset;
    UI16 nResult;
    for (UI32 nVisited = 0;; nVisited++) {
        // A chain of more records than a file can hold has a loop.
        if (nVisited >= TKS_CHAIN_MAX_RECORDS) {
            nResult = TKS_PCODEFILE_INVALID;
            break;
        }
        if (!TksPubSetFilePos(pFile, nPos)) {
            nResult = TOK_FILE_SEEK_ERROR;
            break;
        }
        UI16 nReadItems = TOK_LABEL_RECORD_WORDS;
        nResult = TksPubReadPcode(pFile, aPCode, &nReadItems);
        if (nResult != SUCCESS) {
            break;
        }
        if (pLabelInfo != nullptr) {
            UI16 nOpcode = TokFmtOpcode(aPCode[0]);
            if (nOpcode == TOKOP_SUB) {
                DEVASSERT(nReadItems==7);
                pLabelInfo->eType = ETOK_LABEL_TYPE_SUB;
                pLabelInfo->mNumArgs = aPCode[TOK_LBL_IDX_NUM_ARGS];
                pLabelInfo->mLabelOffset = nPos;
            } else if (nOpcode == TOKOP_FUNCTION) {
                DEVASSERT(nReadItems==8);
                pLabelInfo->eType = ETOK_LABEL_TYPE_FUNCTION;
                pLabelInfo->mNumArgs = aPCode[TOK_LBL_IDX_NUM_ARGS];
                pLabelInfo->mLabelOffset = nPos;
                pLabelInfo->mRetType = aPCode[TOK_LBL_IDX_RET_TYPE];
            } else {
                DEVFAIL("Unknown label type pcode");
            }
        }
        if (aPCode[TOK_LBL_IDX_HASH] == nHash) {
            nResult = SUCCESS;
            break;
        }
        nPos = aPCode[TOK_LBL_IDX_NEXT];
        if (nPos > 0xFFFE) {
            nResult = TOK_LABEL_MISSING;
            break;
        }
    }
    TksPubSetFilePos(pFile, nSavedPos);
    return nResult;
}

UI16 TokExtFindVariable(STokCONTEXT *psContext, STknLINEEXTRACT *pLineExtract, STokVARDEF *pVarDef)
{
    DEVASSERT(psContext);
    DEVASSERT(psContext->mpFile);
    DEVASSERT(pVarDef);
    UI16 nHash = TknPubTokenHash(&pLineExtract->msToken);
    STokLOOKUPINDEX *pLookup = psContext->mpLookupIndex;
    // A local hides a global of the same name.
    if (psContext->msCurrentRoutine.mnLabelPos != 0) {
        UI16 nStart = psContext->msLocalVars.mnFirst;
        if (pLookup != nullptr && nStart != TOK_PCODE_PLACEHOLDER) {
            TokExtIndexStart(psContext, &pLookup->msLocalVars, nStart, psContext->msLocalVars.mnLastLink, nHash,
                             &nStart);
        }
        if (TksPubFindVarDeclare(psContext->mpFile, nStart, nHash, pVarDef) == SUCCESS) {
            pVarDef->mMemSpace = ZULVARSPACE_LOCAL;
            return SUCCESS;
        }
    }
    UI16 nStart = psContext->msGlobalVars.mnFirst;
    if (pLookup != nullptr && nStart != TOK_PCODE_PLACEHOLDER) {
        TokExtIndexStart(psContext, &pLookup->msGlobalVars, nStart, psContext->msGlobalVars.mnLastLink, nHash,
                         &nStart);
    }
    UI16 nResult = TksPubFindVarDeclare(psContext->mpFile, nStart, nHash, pVarDef);
    // The memory space is set to global even when the lookup failed.
    pVarDef->mMemSpace = ZULVARSPACE_GLOBAL;
    return nResult;
}

UI16 TokExtGetPosition(const STknLINEEXTRACT *pLineExtract)
{
    DEVASSERT(pLineExtract);
    return pLineExtract->mnOffset;
}

UI16 TokExtSetPosition(STknLINEEXTRACT *pLineExtract, UI16 nOffset)
{
    // Accepts only offsets inside the line's data; for example, a 10-byte line accepts 0 to 9.
    if (nOffset >= RbfPubGetDataLen(pLineExtract->mpLine)) {
        return TOK_INVALID_LINE_POSITION;
    }
    pLineExtract->mnOffset = nOffset;
    return SUCCESS;
}

UI16 TokExtRoundUpEven(UI16 n)
{
    // Adds the low bit, so 7 becomes 8 and 8 stays 8; 0xFFFF wraps to 0 in the UI16 cast.
    return (UI16)(n + (n & 1));
}

const STokRSRVDKEY *TokExtKeywordTable(void)
{
    return gaTokRsrvdKeys;
}

const STokOPERATOR *TokExtOperatorTable(void)
{
    return gaTokOperators;
}
