// PRINT and SPRINT: an optional channel, then items, each compiled by its
// type and written with the statement's own output opcodes.

#include "tokbuiltin.h"
#include "tokexpr.h"
#include "tokkeywords.h"
#include "toklookup.h"
#include "tokopcode.h"
#include "tokwriter.h"
#include "tkspublic.h"
#include "zulpublic.h"
#include "devreport.h"
#include "resultcodes.h"

// PRINT passes this set only as its no-channel set, so its channel field is never written;
// TokPrsCompilePrint asserts that a channel set's field differs from the value here.
const STokPRINTPCODES gsTokPrintPcodes = {TOKOP_STDSTRING, TOKOP_STDSIMPL, TOKOP_STDCHR, 2};
// SPRINT passes this set only as the channel set, so TOKOP_SVAR is written after the "#" channel
// and before the items.
const STokPRINTPCODES gsTokSprintPcodes = {TOKOP_SSTRING, TOKOP_SSIMPL, TOKOP_SCHR, TOKOP_SVAR};

static bool TokPrsIsChar(const STknLINEEXTRACT *pLE, char c)
{
    // Only one-character tokens match, so a token such as "#1" never counts as "#".
    return pLE->mnTokenLen == 1 && RbfPubIsCharAt(&pLE->msToken, 0, (UI8)c, true);
}

// Format prefix after a type keyword and ".": D' H' O' B'.
static UI16 TokPrsFormatOf(const SRbfRINGBUF *pToken)
{
    // Position i gives TOK_PRINT_FORMAT_DEC + i, so this order must follow the format constants:
    // "h'" gives DEC + 1, because case is ignored. Any other suffix falls back to decimal.
    static const char *const aPrefix[] = {"D'", "H'", "O'", "B'"};
    for (UI16 i = 0; i < 4; i++) {
        if (RbfPubIsEqualCStrNoCase(pToken, aPrefix[i])) {
            return (UI16)(TOK_PRINT_FORMAT_DEC + i);
        }
    }
    return TOK_PRINT_FORMAT_DEC;
}

// Decides an item's type and format; consumes only a type keyword and its
// format suffix, so the item's expression starts with the current token.
static UI16 TokPrsItemType(STokCONTEXT *psContext, UI16 *pnType, UI16 *pnFormat)
{
    STknLINEEXTRACT *pLE = &psContext->msLineExtract;
    *pnFormat = TOK_PRINT_FORMAT_DEC;
    // A string literal is typed without being consumed, so the expression compiler still reads it.
    if (TknPubIsStringToken(&pLE->msToken)) {
        *pnType = ZULTYPE_STRING;
        return SUCCESS;
    }
    // A known variable gives its type with the reference bit removed, so a reference to a string
    // prints as a string. An unknown name is tried as a function, and any other lookup error stops
    // the statement.
    if (TokExpIsNameToken(&pLE->msToken)) {
        STokVARDEF sVar{};
        UI16 rc = TokExtFindVariable(psContext, pLE, &sVar);
        if (rc == SUCCESS) {
            *pnType = (UI16)(sVar.mVarType & ~ZULTYPE_REFTYPE_MASK);
            return SUCCESS;
        }
        if (rc != TKS_VARIABLE_UNKNOWN) {
            return rc;
        }
        if (TokExtGetFuncReturnType(psContext, pLE, pnType) == SUCCESS) {
            return SUCCESS;
        }
    }
    // Otherwise the token must be a type keyword, which is consumed with an optional ".format"
    // suffix: "LONG.H' x" gives ZULTYPE_SLONG with format DEC + 1.
    const UI16 nType = TokMscTypeFromKeyword(TokExtKeywordEnum(pLE));
    if (nType == ZULTYPE_ILLEGAL) {
        return TOK_UNKNOWN_VARIABLE_TYPE;
    }
    *pnType = nType;
    TknPubSkipToken(pLE);
    UI16 rc = TknPubPeekToken(pLE);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    if (!TokPrsIsChar(pLE, '.')) {
        return SUCCESS;
    }
    TknPubSkipToken(pLE);
    rc = TknPubGetNextToken(pLE);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    if (pLE->mnTokenLen == 0) {
        return TOK_INCOMPLETE_STATEMENT;
    }
    // An all-digit token after the dot is refused rather than read as a format.
    if (TknPubIsAllDigits(&pLE->msToken)) {
        return TOK_SYNTAX_ERROR;
    }
    *pnFormat = TokPrsFormatOf(&pLE->msToken);
    return SUCCESS;
}

UI16 TokPrsCompilePrintItems(STokCONTEXT *psContext, UI16 nPcodeString, UI16 nPcodeSimple, UI16 nPcodeChar)
{
    STknLINEEXTRACT *pLE = &psContext->msLineExtract;
    for (;;) {
        UI16 rc = TknPubPeekToken(pLE);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        if (pLE->mnTokenLen == 0) {
            return SUCCESS;
        }
        UI16 nType = 0;
        UI16 nFormat = TOK_PRINT_FORMAT_DEC;
        rc = TokPrsItemType(psContext, &nType, &nFormat);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        // Complex items are compiled against their exact type and written with the string opcode.
        // For simple items the expression compiler may change nType, and the final type and format
        // become the simple opcode's operands.
        if (nType >= ZULTYPE_COMPLEX_TYPE) {
            rc = TokExpCompileTypedExpr(psContext, nType);
            if (RESULT_IS_FAIL(rc)) {
                return rc;
            }
            rc = TokPcwWrite2(psContext, nPcodeString, 0, 0);
        } else {
            rc = TokExpCompileExpression(psContext, &nType);
            if (RESULT_IS_FAIL(rc)) {
                return rc;
            }
            rc = TokPcwWrite3(psContext, nPcodeSimple, nType, 0, nFormat);
        }
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        rc = TknPubPeekToken(pLE);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        // The statement ends at the end of the line or at ":", which stays for the line compiler.
        // So "PRINT a," writes a's item and the comma's character, then ends on the empty token.
        if (pLE->mnTokenLen == 0 || TokPrsIsChar(pLE, ':')) {
            return SUCCESS;
        }
        // "," writes a character item before the next item, ";" only separates, and any other
        // token is an error.
        if (TokPrsIsChar(pLE, ',')) {
            rc = TokPcwWrite2(psContext, nPcodeChar, 0, 9);
            if (RESULT_IS_FAIL(rc)) {
                return rc;
            }
            TknPubSkipToken(pLE);
        } else if (TokPrsIsChar(pLE, ';')) {
            TknPubSkipToken(pLE);
        } else {
            return TOK_UNEXPECTED_TOKEN_IN_EXPR;
        }
    }
}

UI16 TokPrsCompilePrint(STokCONTEXT *psContext, const STokPRINTPCODES *pPrintPCodes,
                        const STokPRINTPCODES *pChannelPCodes, UI16 eChannelVarType)
{
    DEVASSERT(psContext);
    STknLINEEXTRACT *pLE = &psContext->msLineExtract;
    UI16 rc = TknPubPeekToken(pLE);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // An empty statement is incomplete, even for PRINT.
    if (pLE->mnTokenLen == 0) {
        return TOK_INCOMPLETE_STATEMENT;
    }
    const STokPRINTPCODES *pSet = pPrintPCodes;
    // PRINT passes no channel set, so "#" there gives TOK_CHANNEL_NOT_ALLOWED. SPRINT passes no
    // plain set, so leaving out "#" gives TOK_CHANNEL_MISSING.
    if (TokPrsIsChar(pLE, '#')) {
        TknPubSkipToken(pLE);
        if (pChannelPCodes == nullptr) {
            return TOK_CHANNEL_NOT_ALLOWED;
        }
        // A complex channel must be a string, possibly by reference, and is compiled as a
        // reference argument; a simple channel is compiled as an expression of that type.
        if (eChannelVarType >= ZULTYPE_COMPLEX_TYPE) {
            DEVASSERT(( (UI16)((eChannelVarType)&(~ZULTYPE_REFTYPE_MASK)) )==ZULTYPE_STRING);
            rc = TokPrsCompileRefArg(psContext, eChannelVarType);
        } else {
            UI16 nType = eChannelVarType;
            rc = TokExpCompileExpression(psContext, &nType);
        }
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        // The comma is required, and the channel opcode follows the channel's code; after that the
        // items use the channel set's opcodes.
        rc = TokPubExpectChar(pLE, ',', TOK_MISSING_COMMA);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        DEVASSERT(pChannelPCodes->nPcodeChannel != 2);
        rc = TokPcwWrite1(psContext, pChannelPCodes->nPcodeChannel, 0);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        pSet = pChannelPCodes;
    } else if (pPrintPCodes == nullptr) {
        return TOK_CHANNEL_MISSING;
    }
    return TokPrsCompilePrintItems(psContext, pSet->nPcodeString, pSet->nPcodeSimple, pSet->nPcodeChar);
}

UI16 TokPrsParsePRINT(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey)
{
    (void)pRsrvdKey;
    return TokPrsCompilePrint(psContext, &gsTokPrintPcodes, nullptr, 0);
}

UI16 TokPrsParseSPRINT(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey)
{
    (void)pRsrvdKey;
    return TokPrsCompilePrint(psContext, nullptr, &gsTokSprintPcodes, ZULTYPE_STRING);
}
