// String expressions and variable references: terms joined by "+" collected
// into a new string value, and references to variables or their elements.

#include "tokexpr.h"
#include "tokbuiltin.h"
#include "tokassign.h"
#include "tokkeywords.h"
#include "toklookup.h"
#include "tokopcode.h"
#include "tokwriter.h"
#include "tkspublic.h"
#include "zulpublic.h"
#include "devreport.h"
#include "resultcodes.h"

// The index of an array reference after its "[" or "(": a constant index is
// pushed as such, any other is computed; then "]" or ")".
static UI16 TokExpCompileRefIndex(STokCONTEXT *psContext, const STokVARDEF *pVarDef)
{
    bool fConst = false;
    I32 nIndex = 0;
    // A constant index is checked against the array length. A computed one is allowed here and is
    // written by TokExpCompileIndex itself, so only a constant index still needs a push.
    UI16 rc = TokExpCompileIndex(psContext, pVarDef->mArrayLength, true, &fConst, &nIndex);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    if (fConst) {
        // The constant becomes an SLONG immediate, so it ends up on the stack in the same place as
        // a computed index would.
        rc = TokPcwWritePushImm(psContext, ZULTYPE_SLONG, (UI32)nIndex);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
    }
    // The closing bracket is checked only after the index code is written. A pair such as "[i)" is
    // accepted.
    return TokExpExpectCloseIndex(&psContext->msLineExtract);
}

// Peeks for "[" or "("; *pfIndexed tells whether one was consumed.
static UI16 TokExpTakeOpenBracket(STknLINEEXTRACT *pLE, bool *pfIndexed)
{
    *pfIndexed = false;
    // The token is peeked, not taken, so when no bracket follows it stays for the caller.
    UI16 rc = TknPubPeekToken(pLE);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    if (pLE->mnTokenLen > 0 && TksPubIsOpenBracket(&pLE->msToken)) {
        TknPubSkipToken(pLE);
        *pfIndexed = true;
    }
    return SUCCESS;
}

UI16 TokExpCompileVarRef(STokCONTEXT *psContext, STokVARDEF *pVarDef)
{
    DEVASSERT(psContext);
    DEVASSERT(pVarDef);
    STknLINEEXTRACT *pLE = &psContext->msLineExtract;
    // The name is consumed here. A zero-length token means the expression ended before any name
    // appeared.
    UI16 rc = TknPubGetNextToken(pLE);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    if (pLE->mnTokenLen == 0) {
        return TOK_EMPTY_EXPRESSION;
    }
    if (!TokExpIsNameToken(&pLE->msToken)) {
        return TKS_VARIABLE_UNKNOWN;
    }
    rc = TokExtFindVariable(psContext, pLE, pVarDef);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    bool fIndexed = false;
    rc = TokExpTakeOpenBracket(pLE, &fIndexed);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    if (fIndexed) {
        // A length of 1 marks a scalar, so indexing one is refused; a length of 0 is refused too.
        if (pVarDef->mArrayLength <= 1) {
            return TOK_VARIABLE_NOT_AN_ARRAY;
        }
        return TokExpCompileRefIndex(psContext, pVarDef);
    }
    // An array named without an index is refused rather than referenced whole.
    if (pVarDef->mArrayLength > 1) {
        return TOK_VARIABLE_IS_ARRAY;
    }
    return SUCCESS;
}

UI16 TokExpCompileStringVarRef(STokCONTEXT *psContext, const STokVARDEF *pVarDef)
{
    DEVASSERT(psContext);
    DEVASSERT(pVarDef);
    STknLINEEXTRACT *pLE = &psContext->msLineExtract;
    // The reference is written before the index is read. The index pushed after it is combined
    // with it by REFOFFSETADD, which carries the array length as its operand.
    UI16 rc = TokPcwWriteNewReference(psContext, pVarDef);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    bool fIndexed = false;
    rc = TokExpTakeOpenBracket(pLE, &fIndexed);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    if (fIndexed) {
        if (pVarDef->mArrayLength < 2) {
            return TOK_VARIABLE_NOT_AN_ARRAY;
        }
        rc = TokExpCompileRefIndex(psContext, pVarDef);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        return TokPcwWrite2(psContext, TOKOP_REFOFFSETADD, 0, pVarDef->mArrayLength);
    }
    if (pVarDef->mArrayLength > 1) {
        return TOK_VARIABLE_IS_ARRAY;
    }
    return SUCCESS;
}

// A value just pushed is appended to the new string and dropped.
static UI16 TokExpAppendPushed(STokCONTEXT *psContext)
{
    UI16 rc = TokPcwWrite1(psContext, TOKOP_STRCAT, 0);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    return TokPcwWriteDrop(psContext, 1);
}

// One term of a string expression; the term's first token is current.
static UI16 TokExpStringTerm(STokCONTEXT *psContext)
{
    STknLINEEXTRACT *pLE = &psContext->msLineExtract;
    UI16 rc;

    if (TknPubIsStringToken(&pLE->msToken)) {
        // nStart is the position where the literal's STRCONST begins. STRCAT with context 1 names
        // that position instead of using a pushed value, so no DROP follows.
        const UI16 nStart = psContext->mnPcodeWords;
        SRbfRINGBUF sLiteral = pLE->msToken; // the writer strips the quotes off its view
        rc = TokPcwWriteStringLiteral(psContext, &sLiteral);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        return TokPcwWrite2(psContext, TOKOP_STRCAT, 1, nStart);
    }
    if (!TokExpIsNameToken(&pLE->msToken)) {
        return TOK_UNEXPECTED_TOKEN_IN_EXPR;
    }

    STokVARDEF sVar{};
    rc = TokExtFindVariable(psContext, pLE, &sVar);
    // Names are looked up as a variable first, then as a user FUNCTION, then as a builtin
    // function. Only TKS_VARIABLE_UNKNOWN moves the search on; any other failure ends the term.
    if (rc == SUCCESS) {
        if (sVar.mVarType == ZULTYPE_STRING) {
            rc = TokExpCompileStringVarRef(psContext, &sVar);
        } else if (sVar.mVarType == (ZULTYPE_STRING | ZULTYPE_REFTYPE_MASK)) {
            // A STRING with the reference bit set is pushed whole by TokPcwWritePushComplex rather
            // than getting a new reference.
            rc = TokPcwWritePushComplex(psContext, &sVar);
        } else {
            return TOK_TYPE_MISMATCH;
        }
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        return TokExpAppendPushed(psContext);
    }
    if (rc != TKS_VARIABLE_UNKNOWN) {
        return rc;
    }

    STokCODELABELINFO sLabel{};
    // A user label must be a FUNCTION that returns STRING. It is called with TOKOP_GOFUNC and its
    // result is appended.
    if (TokExtFindLabel(psContext, pLE, &sLabel) == SUCCESS) {
        if (sLabel.eType != ETOK_LABEL_TYPE_FUNCTION) {
            return TOK_TOKEN_IS_NOT_FUNCTION;
        }
        if (sLabel.mRetType != ZULTYPE_STRING) {
            return TOK_TYPE_MISMATCH;
        }
        rc = TokPrcCompileUserCall(psContext, &sLabel, TOKOP_GOFUNC);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        return TokExpAppendPushed(psContext);
    }

    const STokPRIMKEYINFO *pPrim = nullptr;
    if (TokExtGetBuiltinFunc(psContext, &pPrim) != SUCCESS) {
        return TOK_UNEXPECTED_TOKEN_IN_EXPR;
    }
    rc = TokPubExpectChar(pLE, '(', TOK_MISSING_OPEN_BRACKET);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    DEVASSERT(pPrim->mpArgumentList);
    UI16 nRetType = 0;
    // The first letter of the argument list gives the return type. The remaining letters describe
    // the arguments, which TokPrsCompileBuiltinArgs compiles and counts as simple or complex.
    rc = TokPubLetterToType(pPrim->mpArgumentList[0], &nRetType);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    if (nRetType != ZULTYPE_STRING) {
        return TOK_TYPE_MISMATCH;
    }
    UI16 nSimple = 0;
    UI16 nComplex = 0;
    rc = TokPrsCompileBuiltinArgs(psContext, pPrim->mpArgumentList + 1, &nSimple, &nComplex);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // Those counts go into the call instruction, and the closing bracket is checked only after the
    // call is written.
    rc = TokPcwWriteBuiltinCall(psContext, true, pPrim->mnId, nSimple, nComplex);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    rc = TokPubExpectChar(pLE, ')', TOK_MISSING_CLOSE_BRACKET);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    return TokExpAppendPushed(psContext);
}

UI16 TokExpCompileStringExpr(STokCONTEXT *psContext)
{
    DEVASSERT(psContext);
    STknLINEEXTRACT *pLE = &psContext->msLineExtract;
    // A new STRING is created first, and every term appends to it, so the whole expression leaves
    // one new string value.
    UI16 rc = TokPcwWrite2(psContext, TOKOP_NEWCOMPLEX, 1, ZULTYPE_STRING);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    rc = TknPubGetNextToken(pLE);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // A line that ends here fails with TOK_EMPTY_EXPRESSION, but the NEWCOMPLEX instruction has
    // already been written.
    if (pLE->mnTokenLen == 0) {
        return TOK_EMPTY_EXPRESSION;
    }
    // Terms and "+" alternate. For "a" + "b": term a, peek "+", skip, check '+', peek "b", skip,
    // term b, peek the end, break.
    bool fTermDue = true;
    for (;;) {
        if (fTermDue) {
            rc = TokExpStringTerm(psContext);
            if (RESULT_IS_FAIL(rc)) {
                return rc;
            }
            fTermDue = false;
        } else {
            if (!(pLE->mnTokenLen == 1 && RbfPubIsCharAt(&pLE->msToken, 0, (UI8)'+', true))) {
                return TOK_UNEXPECTED_TOKEN_IN_EXPR;
            }
            fTermDue = true;
        }
        // Peeking leaves the token that ends the expression for the caller; only a token that
        // belongs to the expression is skipped into current.
        rc = TknPubPeekToken(pLE);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        if (TokExpIsEndOfStringExpr(pLE)) {
            break;
        }
        TknPubSkipToken(pLE);
    }
    // Ending right after a "+", as in "a" +, leaves a term due, which makes the expression
    // incomplete.
    return fTermDue ? TOK_EXPRESSION_INCOMPLETE : SUCCESS;
}
