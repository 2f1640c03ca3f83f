// The line compiler: a setting line, a conditional line, or statements
// separated by ":", each preceded in the compiled file by a STATEMENT word.

#include "devreport.h"
#include "resultcodes.h"
#include "tokcontext.h"
#include "toklookup.h"
#include "tokparsefuncs.h"
#include "toksettings.h"
#include "tokwriter.h"

// Compares the current token with pText through RbfPubIsEqualCStr; the SET and CMPIF words are
// compared elsewhere through the NoCase variant, while this helper is used here only for "#" and
// ":".
static bool TokPrvTokenIs(const STknLINEEXTRACT *pLineExtract, const char *pText)
{
    return RbfPubIsEqualCStr(&pLineExtract->msToken, pText);
}

// A token of zero bytes is what the tokeniser leaves once the line is used up, so the callers
// below read it as end of line.
static bool TokPrvHasToken(const STknLINEEXTRACT *pLineExtract)
{
    return RbfPubGetDataLen(&pLineExtract->msToken) > 0;
}

// Takes the next token, so it is used up even when it does not match. The check passes only when
// the token is the single byte cChar. A tokeniser failure is returned unchanged. Any other token
// returns nFailCode, whether it is empty at end of line or longer but starting with cChar.
UI16 TokPubExpectChar(STknLINEEXTRACT *pLineExtract, char cChar, UI16 nFailCode)
{
    UI16 nResult = TknPubGetNextToken(pLineExtract);
    if (RESULT_IS_FAIL(nResult)) {
        return nResult;
    }
    const SRbfRINGBUF *pToken = &pLineExtract->msToken;
    if (RbfPubGetDataLen(pToken) == 1 && RbfPubGetByte(pToken, 0) == (UI8)cChar) {
        return SUCCESS;
    }
    return nFailCode;
}

// Handles the rest of a "#SET id, value" line. The first token is only peeked at, so a non-"$" id
// is still there for TokExpGetConstExpr to read.
UI16 TokPubParseSet(STokCONTEXT *psContext)
{
    STknLINEEXTRACT *pLineExtract = &psContext->msLineExtract;
    UI16 nResult = TknPubPeekToken(pLineExtract);
    if (RESULT_IS_FAIL(nResult)) {
        return nResult;
    }
    if (!TokPrvHasToken(pLineExtract)) {
        return TOK_EMPTY_EXPRESSION;
    }
    I32 nId;
    // A "$" token names a command; TokCmdFindByName works on the peeked token, which is skipped
    // only once the name is found.
    if (RbfPubGetByte(&pLineExtract->msToken, 0) == '$') {
        UI16 nCmdId = 0;
        nResult = TokCmdFindByName(psContext, &nCmdId);
        if (RESULT_IS_FAIL(nResult)) {
            return nResult;
        }
        TknPubSkipToken(pLineExtract);
        nId = nCmdId;
    } else {
        nResult = TokExpGetConstExpr(psContext, &nId);
        if (RESULT_IS_FAIL(nResult)) {
            return nResult;
        }
    }
    nResult = TokPubExpectChar(pLineExtract, ',', TOK_MISSING_COMMA);
    if (RESULT_IS_FAIL(nResult)) {
        return nResult;
    }
    I32 nValue;
    nResult = TokExpGetConstExpr(psContext, &nValue);
    if (RESULT_IS_FAIL(nResult)) {
        return nResult;
    }
    // After the value nothing else may follow on the line.
    nResult = TknPubGetNextToken(pLineExtract);
    if (RESULT_IS_FAIL(nResult)) {
        return nResult;
    }
    if (TokPrvHasToken(pLineExtract)) {
        return TOK_UNEXPECTED_TOKEN_IN_CMD;
    }
    // The range is checked only after the whole line has parsed, so syntax errors are reported
    // first; the check comes before narrowing to UI16, so -1 is rejected rather than becoming
    // 0xFFFF.
    if (nId < 0 || nId > 0xFFFF) {
        return TOK_INVALID_TOKENISER_CMD;
    }
    return TokCmdExecute(psContext, (UI16)nId, nValue);
}

// Reads the condition into *pnConstValue, and the line must then end or go on with ":". That ":"
// is used up here, so the statement loop's first GetNextToken lands on the first statement after
// it.
UI16 TokPubParseCmpif(STokCONTEXT *psContext, I32 *pnConstValue)
{
    DEVASSERT(psContext);
    STknLINEEXTRACT *pLineExtract = &psContext->msLineExtract;
    UI16 nResult = TokExpGetConstExpr(psContext, pnConstValue);
    if (RESULT_IS_FAIL(nResult)) {
        return nResult;
    }
    nResult = TknPubGetNextToken(pLineExtract);
    if (RESULT_IS_FAIL(nResult)) {
        return nResult;
    }
    if (TokPrvHasToken(pLineExtract) && !TokPrvTokenIs(pLineExtract, ":")) {
        return TOK_SYNTAX_ERROR;
    }
    return SUCCESS;
}

// One statement whose first token is current.
static UI16 TokPrvCompileStatement(STokCONTEXT *psContext)
{
    // The order of lookups sets priority: a keyword hides a user routine or variable of the same
    // name, and a routine hides a variable. Only one lookup's result is live at a time, so the
    // three share storage in the union.
    STknLINEEXTRACT *pLineExtract = &psContext->msLineExtract;
    union {
        const STokRSRVDKEY *pRsrvdKey;
        STokCODELABELINFO sCodeLabelInfo;
        STokVARDEF sVarDef;
    } uData;

    uData.pRsrvdKey = TokExtFindKeyword(pLineExtract);
    if (uData.pRsrvdKey) {
        // A keyword with no parse record cannot begin a statement and is rejected here; it is not
        // tried as a label or variable.
        if (uData.pRsrvdKey->mpPrimKeyInfo == nullptr) {
            return TOK_NOT_PRIMARY_KEYWORD;
        }
        DEVASSERT(uData.pRsrvdKey->mpPrimKeyInfo);
        DEVASSERT(uData.pRsrvdKey->mpPrimKeyInfo->mParseFunc);
        return uData.pRsrvdKey->mpPrimKeyInfo->mParseFunc(psContext, uData.pRsrvdKey);
    }

    // Any result other than SUCCESS, whatever its code, falls through to the variable lookup; a
    // found FUNCTION cannot stand as a statement, and a SUB is compiled as a GOSUB call.
    UI16 nResult = TokExtFindLabel(psContext, pLineExtract, &uData.sCodeLabelInfo);
    if (nResult == SUCCESS) {
        if (uData.sCodeLabelInfo.eType == ETOK_LABEL_TYPE_FUNCTION) {
            return TOK_TOKEN_IS_NOT_SUBROUTINE;
        }
        return TokPrcCompileUserCall(psContext, &uData.sCodeLabelInfo, TOKOP_GOSUB);
    }

    nResult = TokExtFindVariable(psContext, pLineExtract, &uData.sVarDef);
    // When nothing else matched, an unknown variable is reported as an unknown keyword; other
    // lookup failures pass through as they are.
    if (nResult == TKS_VARIABLE_UNKNOWN) {
        return TOK_UNKNOWN_KEYWORD;
    }
    if (RESULT_IS_FAIL(nResult)) {
        return nResult;
    }
    return TokPrcCompileAssignment(psContext, &uData.sVarDef, true);
}

// Writes a STATEMENT word holding the statement's index before each statement. The index counts 0,
// 1, 2, and so on, but stays at TOK_STATEMENT_INDEX_MAX once it gets there. For example, "A=1:B=2"
// gives STATEMENT 0, the first assignment, STATEMENT 1, then the second. An empty token after ":"
// ends the loop with success, so a trailing colon is accepted.
static UI16 TokPrvStatementLoop(STokCONTEXT *psContext)
{
    STknLINEEXTRACT *pLineExtract = &psContext->msLineExtract;
    UI16 nIndex = 0;
    for (;;) {
        UI16 nResult = TknPubGetNextToken(pLineExtract);
        if (RESULT_IS_FAIL(nResult)) {
            return nResult;
        }
        if (!TokPrvHasToken(pLineExtract)) {
            return SUCCESS;
        }
        nResult = TokPcwWrite1(psContext, TOKOP_STATEMENT, nIndex);
        if (RESULT_IS_FAIL(nResult)) {
            return nResult;
        }
        if (nIndex < TOK_STATEMENT_INDEX_MAX) {
            nIndex++;
        }
        nResult = TokPrvCompileStatement(psContext);
        if (RESULT_IS_FAIL(nResult)) {
            return nResult;
        }
        nResult = TknPubGetNextToken(pLineExtract);
        if (RESULT_IS_FAIL(nResult)) {
            return nResult;
        }
        if (!TokPrvHasToken(pLineExtract)) {
            return SUCCESS;
        }
        // After a statement only ":" or the end of the line may follow.
        if (!TokPrvTokenIs(pLineExtract, ":")) {
            return TOK_NOT_END_OF_STATEMENT;
        }
    }
}

// Binds the extract to pLine and peeks, so the first token stays current for the statement loop. A
// "#" line is a tokeniser directive. SET is handled whole and compiles no statements. With CMPIF,
// the rest of the line is skipped when the value shares no bit with mnCmpifMask. For example, with
// mask 2, a value of 3 gives 3&2=2 and the statements compile, while a value of 4 gives 0 and they
// are skipped.
UI16 TokPubCompileLine(STokCONTEXT *psContext, SRbfRINGBUF *pLine)
{
    DEVASSERT(psContext);
    DEVASSERT(psContext->mnMagicNumber == 0x12345678);
    STknLINEEXTRACT *pLineExtract = &psContext->msLineExtract;
    TknPubInitExtract(pLineExtract, pLine);

    UI16 nResult = TknPubPeekToken(pLineExtract);
    if (RESULT_IS_FAIL(nResult)) {
        return nResult;
    }
    if (!TokPrvHasToken(pLineExtract)) {
        return SUCCESS; // empty or only a comment
    }
    if (TokPrvTokenIs(pLineExtract, "#")) {
        TknPubSkipToken(pLineExtract);
        nResult = TknPubGetNextToken(pLineExtract);
        if (RESULT_IS_FAIL(nResult)) {
            return nResult;
        }
        if (RbfPubIsEqualCStrNoCase(&pLineExtract->msToken, "SET")) {
            return TokPubParseSet(psContext);
        }
        if (!RbfPubIsEqualCStrNoCase(&pLineExtract->msToken, "CMPIF")) {
            return TOK_UNKNOWN_TOKENISER_CMD;
        }
        I32 nConstValue = 0;
        nResult = TokPubParseCmpif(psContext, &nConstValue);
        if (RESULT_IS_FAIL(nResult)) {
            return nResult;
        }
        if ((nConstValue & psContext->mnCmpifMask) == 0) {
            return TokPrsSkipRestOfLine(psContext);
        }
    }
    return TokPrvStatementLoop(psContext);
}
