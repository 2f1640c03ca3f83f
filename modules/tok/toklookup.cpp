#include "toklookup.h"

#include "devreport.h"
#include "resultcodes.h"
#include "tkspublic.h"
#include "tokformat.h"
#include "tokopcode.h"
#include "tokparsefuncs.h"
#include "zugpublic.h"
#include "zultypes.h"

// Record buffer of a label-chain walk: the longest record is 8 words.
constexpr UI16 TOK_LABEL_RECORD_WORDS = 15;

const STokRSRVDKEY *TokExtFindKeyword(const STknLINEEXTRACT *pLineExtract)
{
    UI16 nKey = pLineExtract->mnTokenKey;
    if (nKey == 0) {
        return nullptr;
    }
    // Keys first (a 16-bit compare), then the names within the run of equal keys.
    const STokRSRVDKEY *pRec = gaTokRsrvdKeys;
    while (pRec->mnKey != 0 && (UI16)pRec->mnKey != nKey) {
        pRec++;
    }
    for (; pRec->mnKey != 0 && (UI16)pRec->mnKey == nKey; pRec++) {
        if (RbfPubIsEqualCStrNoCase(&pLineExtract->msToken, pRec->mpName)) {
            return pRec;
        }
    }
    return nullptr;
}

UI16 TokExtKeywordEnum(const STknLINEEXTRACT *pLineExtract)
{
    const STokRSRVDKEY *pRec = TokExtFindKeyword(pLineExtract);
    return pRec != nullptr ? (UI16)pRec->mnKeywordEnum : 0;
}

bool TokExtHasParseRecord(const STokRSRVDKEY *pRsrvdKey)
{
    return pRsrvdKey->mpPrimKeyInfo != nullptr;
}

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

I16 TokExtFindOperator(const SRbfRINGBUF *pToken, I16 nLoBound, I16 nHiBound)
{
    DEVASSERT(nLoBound>=0);
    DEVASSERT(nLoBound<=nHiBound);
    for (I16 id = nLoBound; id <= nHiBound; id++) {
        const STokOPERATOR *pOpTable = &gaTokOperators[id];
        DEVASSERT(pOpTable->mpOpKey);
        if (RbfPubIsEqualCStrNoCase(pToken, pOpTable->mpOpKey)) {
            return id;
        }
    }
    return -1;
}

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

UI16 TokExtFindLabel(STokCONTEXT *psContext, STknLINEEXTRACT *pLineExtract, STokCODELABELINFO *pLabelInfo)
{
    DEVASSERT(psContext);
    DEVASSERT(psContext->mpFile);
    DEVASSERT(pLineExtract);
    DEVASSERT(pLabelInfo);
    return TokExtReadLabel(psContext->mpFile, pLineExtract, psContext->mnFirstLabel, pLabelInfo);
}

UI16 TokExtReadLabel(SFsaFILE *pFile, STknLINEEXTRACT *pLineExtract, UI16 nStartOffset, STokCODELABELINFO *pLabelInfo)
{
    if (nStartOffset > 0xFFFE) {
        return TOK_LABEL_MISSING;
    }
    PCODE *pPCode = (PCODE *)ZugPubMalloc(TOK_LABEL_RECORD_WORDS * sizeof(PCODE));
    if (pPCode == nullptr) {
        return MALLOC_FAIL;
    }
    UI16 nSavedPos = TksPubGetFilePos(pFile);
    UI16 nHash = TknPubTokenHash(&pLineExtract->msToken);
    UI16 nPos = nStartOffset;
    UI16 nResult;
    for (;;) {
        if (!TksPubSetFilePos(pFile, nPos)) {
            nResult = TOK_FILE_SEEK_ERROR;
            break;
        }
        UI16 nReadItems = TOK_LABEL_RECORD_WORDS;
        nResult = TksPubReadPcode(pFile, pPCode, &nReadItems);
        if (nResult != SUCCESS) {
            break;
        }
        if (pLabelInfo != nullptr) {
            UI16 nOpcode = (UI16)(pPCode[0] & 0xFF);
            if (nOpcode == TOKOP_SUB) {
                DEVASSERT(nReadItems==7);
                pLabelInfo->eType = ETOK_LABEL_TYPE_SUB;
                pLabelInfo->mNumArgs = pPCode[3];
                pLabelInfo->mLabelOffset = nPos;
            } else if (nOpcode == TOKOP_FUNCTION) {
                DEVASSERT(nReadItems==8);
                pLabelInfo->eType = ETOK_LABEL_TYPE_FUNCTION;
                pLabelInfo->mNumArgs = pPCode[3];
                pLabelInfo->mLabelOffset = nPos;
                pLabelInfo->mRetType = pPCode[7];
            } else {
                DEVFAIL("Unknown label type pcode");
            }
        }
        if (pPCode[2] == nHash) {
            nResult = SUCCESS;
            break;
        }
        nPos = pPCode[1];
        if (nPos > 0xFFFE) {
            nResult = TOK_LABEL_MISSING;
            break;
        }
    }
    TksPubSetFilePos(pFile, nSavedPos);
    ZugPubFree(&pPCode);
    return nResult;
}

UI16 TokExtFindVariable(STokCONTEXT *psContext, STknLINEEXTRACT *pLineExtract, STokVARDEF *pVarDef)
{
    DEVASSERT(psContext);
    DEVASSERT(psContext->mpFile);
    DEVASSERT(pVarDef);
    UI16 nHash = TknPubTokenHash(&pLineExtract->msToken);
    // A local hides a global of the same name.
    if (psContext->msCurrentRoutine.mnLabelPos != 0) {
        if (TksPubFindVarDeclare(psContext->mpFile, psContext->msLocalVars.mnFirst, nHash, pVarDef) == SUCCESS) {
            pVarDef->mMemSpace = ZULVARSPACE_LOCAL;
            return SUCCESS;
        }
    }
    UI16 nResult = TksPubFindVarDeclare(psContext->mpFile, psContext->msGlobalVars.mnFirst, nHash, pVarDef);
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
    if (nOffset >= RbfPubGetDataLen(pLineExtract->mpLine)) {
        return TOK_INVALID_LINE_POSITION;
    }
    pLineExtract->mnOffset = nOffset;
    return SUCCESS;
}

UI16 TokExtRoundUpEven(UI16 n)
{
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
