// Built-in routine calls, BP and STOP.

#include "tokbuiltin.h"
#include "tokexpr.h"
#include "tokkeywords.h"
#include "tokopcode.h"
#include "tokwriter.h"
#include "zulpublic.h"
#include "devreport.h"
#include "resultcodes.h"

UI16 TokPrsCompileRefArg(STokCONTEXT *psContext, UI16 nVarType)
{
    // The wanted base type with the reference bits cleared; the variable's base type must equal it
    // exactly.
    const UI16 nWanted = (UI16)(nVarType & ~ZULTYPE_REFTYPE_MASK);
    STokVARDEF sVar{};
    UI16 rc = TokExpCompileVarRef(psContext, &sVar);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // A variable that already holds a reference is pushed as it is; a plain variable gets a new
    // reference made to it.
    if (sVar.mVarType & ZULTYPE_REFTYPE_MASK) {
        if ((UI16)(sVar.mVarType & ~ZULTYPE_REFTYPE_MASK) != nWanted) {
            return TOK_TYPE_MISMATCH;
        }
        rc = TokPcwWritePushComplex(psContext, &sVar);
    } else {
        if (sVar.mVarType != nWanted) {
            return TOK_TYPE_MISMATCH;
        }
        rc = TokPcwWriteNewReference(psContext, &sVar);
    }
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // For an array longer than one element, its length is added as the operand of REFOFFSETADD.
    if (sVar.mArrayLength > 1) {
        return TokPcwWrite2(psContext, TOKOP_REFOFFSETADD, 0, sVar.mArrayLength);
    }
    return SUCCESS;
}

UI16 TokPrsCompileBuiltinArgs(STokCONTEXT *psContext, const char *pArgLetters, UI16 *pnSimpleVars,
                              UI16 *pnComplexVars)
{
    DEVASSERT(psContext);
    DEVASSERT(pnSimpleVars);
    DEVASSERT(pnComplexVars);
    *pnSimpleVars = 0;
    *pnComplexVars = 0;
    // The counts are zeroed first, so a routine with no argument list reads nothing and reports
    // zero of each.
    if (pArgLetters == nullptr) {
        return SUCCESS;
    }
    for (const char *p = pArgLetters; *p != '\0'; p++) {
        UI16 nType = 0;
        UI16 rc = TokPubLetterToType(*p, &nType);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        // Each complex argument counts as one, whether it is passed as a reference or compiled as
        // a typed expression.
        if (nType >= ZULTYPE_COMPLEX_TYPE) {
            if (nType & ZULTYPE_REFTYPE_MASK) {
                rc = TokPrsCompileRefArg(psContext, nType);
            } else {
                rc = TokExpCompileTypedExpr(psContext, nType);
            }
            if (RESULT_IS_FAIL(rc)) {
                return rc;
            }
            (*pnComplexVars)++;
        } else {
            // Simple arguments add their size in 16-bit words, taken from the type after
            // compiling; for example, one-word and two-word values total 3.
            rc = TokExpCompileExpression(psContext, &nType);
            if (RESULT_IS_FAIL(rc)) {
                return rc;
            }
            *pnSimpleVars = (UI16)(*pnSimpleVars + ZulPubSizeOfInUI16(nType));
        }
        // A comma is required between arguments but not after the last one, so the letter list
        // fixes the argument count.
        if (p[1] != '\0') {
            rc = TokPubExpectChar(&psContext->msLineExtract, ',', TOK_MISSING_COMMA);
            if (RESULT_IS_FAIL(rc)) {
                return rc;
            }
        }
    }
    return SUCCESS;
}

UI16 TokPrsParseBUILTinSUB(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey)
{
    DEVASSERT(psContext);
    DEVASSERT(pRsrvdKey && pRsrvdKey->mpPrimKeyInfo);
    const STokPRIMKEYINFO *pPrim = pRsrvdKey->mpPrimKeyInfo;
    STknLINEEXTRACT *pLE = &psContext->msLineExtract;
    UI16 rc = TokPubExpectChar(pLE, '(', TOK_MISSING_OPEN_BRACKET);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    UI16 nSimple = 0;
    UI16 nComplex = 0;
    rc = TokPrsCompileBuiltinArgs(psContext, pPrim->mpArgumentList, &nSimple, &nComplex);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // The call is written before the closing bracket is checked, so a missing ")" fails after the
    // call's code has been written.
    rc = TokPcwWriteBuiltinCall(psContext, false, pPrim->mnId, nSimple, nComplex);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    return TokPubExpectChar(pLE, ')', TOK_MISSING_CLOSE_BRACKET);
}

// The expression compiler knows built-in FUNCTIONs by this handler; as the
// start of a statement they are refused.
UI16 TokPrsParseBUILTinFUNC(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey)
{
    (void)psContext;
    (void)pRsrvdKey;
    return TOK_BUILTIN_FNC_LHS_NOTALLOWED;
}

// BP takes the ":" after it, so it always ends its line.
UI16 TokPrsParseBP(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey)
{
    DEVASSERT(psContext);
    DEVASSERT(pRsrvdKey && pRsrvdKey->mpPrimKeyInfo);
    STknLINEEXTRACT *pLE = &psContext->msLineExtract;
    I32 nValue = 0;
    UI16 rc = TokExpGetConstExpr(psContext, &nValue);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // The value becomes a single 16-bit operand word, so it must lie between 0 and 0xFFFF.
    if (nValue < 0 || nValue > 0xFFFF) {
        return TOK_VALUE_OUT_OF_BOUND;
    }
    rc = TknPubGetNextToken(pLE);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // Only the end of the line or a single ":" may follow the value; anything else gives
    // TOK_NOT_END_OF_STATEMENT.
    if (pLE->mnTokenLen != 0 && !(pLE->mnTokenLen == 1 && RbfPubIsCharAt(&pLE->msToken, 0, (UI8)':', true))) {
        return TOK_NOT_END_OF_STATEMENT;
    }
    return TokPcwWrite2(psContext, pRsrvdKey->mpPrimKeyInfo->mnId, 0, (UI16)nValue);
}

UI16 TokPrsParseSTOP(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey)
{
    DEVASSERT(psContext);
    DEVASSERT(pRsrvdKey && pRsrvdKey->mpPrimKeyInfo);
    // STOP compiles to its opcode alone, written with a type of 0.
    return TokPcwWrite1(psContext, pRsrvdKey->mpPrimKeyInfo->mnId, 0);
}
