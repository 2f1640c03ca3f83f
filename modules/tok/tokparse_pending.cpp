#include "tokparsefuncs.h"

#include "resultcodes.h"
#include "tokcontext.h"

// Statements of the language proper are not compiled yet: each answers
// NOT_IMPLEMENTED so that a script using them fails instead of compiling to
// nothing. A handler leaves this file when its real one lands.

UI16 TokPrsParseBUILTinFUNC(STokCONTEXT *, const STokRSRVDKEY *)
{
    return NOT_IMPLEMENTED;
}

UI16 TokPrsParseBUILTinSUB(STokCONTEXT *, const STokRSRVDKEY *)
{
    return NOT_IMPLEMENTED;
}

UI16 TokPrsParsePRINT(STokCONTEXT *, const STokRSRVDKEY *)
{
    return NOT_IMPLEMENTED;
}

UI16 TokPrsParseSPRINT(STokCONTEXT *, const STokRSRVDKEY *)
{
    return NOT_IMPLEMENTED;
}

UI16 TokPrsParseBP(STokCONTEXT *, const STokRSRVDKEY *)
{
    return NOT_IMPLEMENTED;
}

UI16 TokPrsParseSTOP(STokCONTEXT *, const STokRSRVDKEY *)
{
    return NOT_IMPLEMENTED;
}

UI16 TokPrcCompileAssignment(STokCONTEXT *, STokVARDEF *, bool)
{
    return NOT_IMPLEMENTED;
}

UI16 TokPrcCompileUserCall(STokCONTEXT *, const STokCODELABELINFO *, UI16)
{
    return NOT_IMPLEMENTED;
}

UI16 TokExpCompileExpression(STokCONTEXT *, UI16 *)
{
    return NOT_IMPLEMENTED;
}

// A plain constant with an optional sign, ended by the line end, "," or ":".
// Anything else needs the expression compiler.
UI16 TokExpGetConstExpr(STokCONTEXT *psContext, I32 *pnValue)
{
    STknLINEEXTRACT *pExtract = &psContext->msLineExtract;
    *pnValue = 0;
    UI16 nResult = TknPubGetNextToken(pExtract);
    if (nResult != SUCCESS) {
        return nResult;
    }
    if (pExtract->mnTokenLen == 0) {
        return TOK_EMPTY_EXPRESSION;
    }
    bool fNegative = false;
    if (pExtract->mnTokenLen == 1 && (RbfPubIsCharAt(&pExtract->msToken, 0, '-', true) ||
                                      RbfPubIsCharAt(&pExtract->msToken, 0, '+', true))) {
        fNegative = RbfPubIsCharAt(&pExtract->msToken, 0, '-', true);
        nResult = TknPubGetNextToken(pExtract);
        if (nResult != SUCCESS) {
            return nResult;
        }
        if (pExtract->mnTokenLen == 0) {
            return TOK_EMPTY_EXPRESSION;
        }
    }
    if (TknPubConstantKind(&pExtract->msToken) == TKN_CONST_NONE) {
        return NOT_IMPLEMENTED;
    }
    UI32 nValue = 0;
    nResult = TknPubGetConstant(pExtract, &nValue);
    if (nResult != SUCCESS) {
        return nResult;
    }
    nResult = TknPubPeekToken(pExtract);
    if (nResult != SUCCESS) {
        return nResult;
    }
    if (pExtract->mnTokenLen != 0 && !RbfPubIsEqualCStr(&pExtract->msToken, ",") &&
        !RbfPubIsEqualCStr(&pExtract->msToken, ":")) {
        return NOT_IMPLEMENTED;
    }
    *pnValue = (I32)(fNegative ? 0u - nValue : nValue);
    return SUCCESS;
}

UI16 TokPrsSkipRestOfLine(STokCONTEXT *psContext)
{
    for (;;) {
        UI16 nResult = TknPubGetNextToken(&psContext->msLineExtract);
        if (nResult != SUCCESS || psContext->msLineExtract.mnTokenLen == 0) {
            return nResult;
        }
    }
}

UI16 TokPrsSkipToColon(STokCONTEXT *psContext)
{
    STknLINEEXTRACT *pExtract = &psContext->msLineExtract;
    for (;;) {
        UI16 nResult = TknPubPeekToken(pExtract);
        if (nResult != SUCCESS || pExtract->mnTokenLen == 0 || RbfPubIsEqualCStr(&pExtract->msToken, ":")) {
            return nResult;
        }
        TknPubSkipToken(pExtract);
    }
}
