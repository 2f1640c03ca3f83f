// Integer expressions: the operator-precedence loop, its two stacks, the
// end tests and the constant-only evaluation.

#include "tokexpr.h"

#include <new>

#include "tokbuiltin.h"
#include "tokassign.h"
#include "tokkeywords.h"
#include "toklookup.h"
#include "tokopcode.h"
#include "tokparsefuncs.h"
#include "tokwriter.h"
#include "tkspublic.h"
#include "zugpublic.h"
#include "zulpublic.h"

#include "devreport.h"
#include "resultcodes.h"

// ---------------------------------------------------------------- state

UI16 TokExpCreateEvalInfo(STokCONTEXT *psContext, STokEXPREVALINFO **ppExprEvalInfo)
{
    // Builds one evaluation state whose two stacks share its allocation. The stack sizes come from
    // the context, with a floor applied. Both stack positions start at -1 (empty), and the type
    // placeholder 0xFF is always overwritten by the entry points before compiling.
    DEVASSERT(psContext);
    DEVASSERT(ppExprEvalInfo);
    *ppExprEvalInfo = nullptr;
    UI16 nOpStackLen = psContext->mnOpStackSize;
    UI16 nConstStackLen = psContext->mnConstStackSize;
    // A context that was never reset still gets usable stacks.
    if (nOpStackLen < 16) {
        nOpStackLen = TOK_DEFAULT_OPSTACK;
    }
    if (nConstStackLen < 4) {
        nConstStackLen = TOK_DEFAULT_CONSTSTACK;
    }
    // One block for every expression: the state, then the constant stack,
    // then the operator stack.
    const UI32 nConstAt = (UI32)((sizeof(STokEXPREVALINFO) + alignof(I32) - 1) / alignof(I32) * alignof(I32));
    const UI32 nOpAt = nConstAt + (UI32)nConstStackLen * (UI32)sizeof(I32);
    UI8 *pBlock = (UI8 *)ZugPubMalloc(nOpAt + (UI32)nOpStackLen * (UI32)sizeof(I16));
    if (pBlock == nullptr) {
        return MALLOC_FAIL;
    }
    STokEXPREVALINFO *pInfo = new (pBlock) STokEXPREVALINFO{};
    pInfo->mOpStackLen = nOpStackLen;
    pInfo->mConstStackLen = nConstStackLen;
    pInfo->mpConstStack = reinterpret_cast<I32 *>(pBlock + nConstAt);
    pInfo->mpOperatorStack = reinterpret_cast<I16 *>(pBlock + nOpAt);
    pInfo->mOpStackPos = -1;
    pInfo->mConstStackPos = -1;
    pInfo->mfConstOnly = 0;
    pInfo->meVarType = 0xFF;
    *ppExprEvalInfo = pInfo;
    return SUCCESS;
}

void TokExpFreeEvalInfo(STokEXPREVALINFO **ppExprEvalInfo)
{
    DEVASSERT(ppExprEvalInfo);
    DEVASSERT(*ppExprEvalInfo);
    // The stacks live in the same block.
    ZugPubFree(ppExprEvalInfo);
}

UI16 TokExpCountOpenBrackets(const STokEXPREVALINFO *pExprEvalInfo)
{
    UI16 n = 0;
    // Only positions 0..mOpStackPos are live, and every "(" still waiting for its ")" sits among
    // them.
    for (I16 i = 0; i <= pExprEvalInfo->mOpStackPos; i++) {
        if (pExprEvalInfo->mpOperatorStack[i] == TOK_OPID_OPEN_BRACKET) {
            n++;
        }
    }
    return n;
}

// ------------------------------------------------------------ end tests

// The byte of a one-byte token, else 0: the end tests look at it once
// instead of once for each end mark.
static UI8 TokExpSingleByte(const STknLINEEXTRACT *pLineExtract)
{
    // A token may be split across the two ring segments. If the first segment holds exactly one
    // byte it is read there, otherwise the first byte of the second segment is read.
    if (pLineExtract->mnTokenLen != 1) {
        return 0;
    }
    const SRbfRINGBUF &sToken = pLineExtract->msToken;
    return sToken.mBuffer[0].mnLen == 1 ? sToken.mBuffer[0].u.mpuData[0] : sToken.mBuffer[1].u.mpuData[0];
}

// Keywords: those without parse record and statements end an expression,
// built-in routines do not.
static bool TokExpKeywordEnds(const STknLINEEXTRACT *pLineExtract, bool *pfEnds)
{
    // Returns false when the token is not a keyword, so the caller keeps looking. A keyword with
    // no primary info counts as an end, like a statement keyword.
    const STokRSRVDKEY *pKey = TokExtFindKeyword(pLineExtract);
    if (pKey == nullptr) {
        return false;
    }
    const STokPRIMKEYINFO *pPrim = pKey->mpPrimKeyInfo;
    *pfEnds = !(pPrim != nullptr &&
                (pPrim->mParseFunc == TokPrsParseBUILTinFUNC || pPrim->mParseFunc == TokPrsParseBUILTinSUB));
    return true;
}

bool TokExpIsEndOfExpr(const STokCONTEXT *psContext, const STokEXPREVALINFO *pExprEvalInfo)
{
    const STknLINEEXTRACT *pLE = &psContext->msLineExtract;
    // An empty token is the end of the line.
    if (pLE->mnTokenLen == 0) {
        return true;
    }
    switch (TokExpSingleByte(pLE)) {
    case ',': case ';': case ':': case ']':
        return true;
    // A ")" with no "(" open in this expression belongs to an enclosing construct, such as a
    // call's argument list, so it ends the expression. With a "(" open it is this expression's
    // bracket.
    case ')':
        return TokExpCountOpenBrackets(pExprEvalInfo) == 0;
    default:
        break;
    }
    bool fEnds = false;
    if (TokExpKeywordEnds(pLE, &fEnds)) {
        return fEnds;
    }
    return false;
}

bool TokExpIsEndOfStringExpr(const STknLINEEXTRACT *pLE)
{
    // Unlike the integer test, "]" does not end a string expression, and ")" always does, whatever
    // brackets are open.
    if (pLE->mnTokenLen == 0) {
        return true;
    }
    switch (TokExpSingleByte(pLE)) {
    case ',': case ';': case ':': case ')':
        return true;
    default:
        break;
    }
    bool fEnds = false;
    if (TokExpKeywordEnds(pLE, &fEnds)) {
        return fEnds;
    }
    return false;
}

// ------------------------------------------------------------- stacks

UI16 TokExpFlushConstants(STokCONTEXT *psContext, STokEXPREVALINFO *pExprEvalInfo)
{
    // A constant-only expression must leave exactly one folded value, which becomes the result.
    // Both an empty stack (-1) and leftover values give TOK_CONST_EXPR_ERROR.
    if (pExprEvalInfo->mfConstOnly) {
        if (pExprEvalInfo->mConstStackPos != 0) {
            return TOK_CONST_EXPR_ERROR;
        }
        pExprEvalInfo->mnConstValue = pExprEvalInfo->mpConstStack[0];
        return SUCCESS;
    }
    // Every constant is range-checked against the expression type before any is written, so an
    // out-of-range value writes no code at all.
    for (I16 i = 0; i <= pExprEvalInfo->mConstStackPos; i++) {
        if (!TokMscIsValueInTypeRange(pExprEvalInfo->meVarType, pExprEvalInfo->mpConstStack[i])) {
            return TOK_CONSTANT_OUTOF_RANGE;
        }
    }
    // Constants are written oldest first, so they reach the run-time stack in source order after
    // all code already written. The stack is emptied whether the writes succeed or fail.
    for (I16 i = 0; i <= pExprEvalInfo->mConstStackPos; i++) {
        UI16 rc = TokPcwWritePushImm(psContext, pExprEvalInfo->meVarType, (UI32)pExprEvalInfo->mpConstStack[i]);
        if (RESULT_IS_FAIL(rc)) {
            pExprEvalInfo->mConstStackPos = -1;
            return rc;
        }
    }
    pExprEvalInfo->mConstStackPos = -1;
    return SUCCESS;
}

UI16 TokExpApplyOperator(STokCONTEXT *psContext, STokEXPREVALINFO *pExprEvalInfo, UI16 nOperatorId)
{
    const I16 nId = (I16)nOperatorId;
    I32 *pStack = pExprEvalInfo->mpConstStack;
    if (nId == TOK_OPID_OPEN_BRACKET || nId == TOK_OPID_CLOSE_BRACKET) {
        return SUCCESS; // brackets only group
    }
    // A pending constant stays on the constant stack, and the unary operator is folded into it in
    // place. For example "-5" stores -5 and writes no code.
    if (TokMscIsUnaryOperator(nId) && pExprEvalInfo->mConstStackPos >= 0) {
        I32 *pTop = &pStack[pExprEvalInfo->mConstStackPos];
        return TokExpFoldOperator(nId, *pTop, 0, pTop);
    }
    // With two constants on top, both operands are compile-time values, e.g. "2 * 3" folds to 6,
    // which replaces the left operand, and the stack shrinks by one. A fold failure leaves the
    // stack unchanged.
    if (TokMscIsBinaryOperator(nId) && pExprEvalInfo->mConstStackPos >= 1) {
        const I32 nRight = pStack[pExprEvalInfo->mConstStackPos];
        I32 *pLeft = &pStack[pExprEvalInfo->mConstStackPos - 1];
        UI16 rc = TokExpFoldOperator(nId, *pLeft, nRight, pLeft);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        pExprEvalInfo->mConstStackPos--;
        return SUCCESS;
    }
    // An operand is code already written. Every operand of a constant
    // expression is a constant, so this is never reached there; refuse
    // rather than write.
    if (pExprEvalInfo->mfConstOnly) {
        return TOK_CONST_EXPR_ERROR;
    }
    // Every written operand flushes the constant stack first. So at this point any remaining
    // constants are later operands than the written code. They are flushed so that both operands
    // are on the run-time stack before the operator's pcode. For "a + 5", 5 is pushed as an
    // immediate after a, then the add is written.
    UI16 rc = TokExpFlushConstants(psContext, pExprEvalInfo);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    if (nId == TOK_OPID_POSITIVE) {
        return SUCCESS; // writes nothing
    }
    DEVASSERT(pExprEvalInfo->meVarType < ZULTYPE_COMPLEX_TYPE);
    return TokPcwWrite1(psContext, TokExpOperatorToPcode(nId), pExprEvalInfo->meVarType);
}

UI16 TokExpPushOperator(STokCONTEXT *psContext, STokEXPREVALINFO *pExprEvalInfo, I16 nOperatorId)
{
    I16 *pStack = pExprEvalInfo->mpOperatorStack;
    if (nOperatorId == TOK_OPID_CLOSE_BRACKET) {
        // ")" only pops: a full stack of "(" must still close.
        for (;;) {
            if (pExprEvalInfo->mOpStackPos < 0) {
                return TOK_EXPR_RPN_UNDERFLOW;
            }
            I16 nTop = pStack[pExprEvalInfo->mOpStackPos--];
            if (nTop == TOK_OPID_OPEN_BRACKET) {
                return SUCCESS;
            }
            UI16 rc = TokExpApplyOperator(psContext, pExprEvalInfo, (UI16)nTop);
            if (RESULT_IS_FAIL(rc)) {
                return rc;
            }
        }
    }
    if (pExprEvalInfo->mOpStackPos + 1 >= (I32)pExprEvalInfo->mOpStackLen) {
        return TOK_EXPR_RPN_OVERFLOW;
    }
    // A binary operator first applies every stacked operator whose id is not above its own,
    // stopping at a "(". Lower ids are therefore applied first, and equal ids are applied left to
    // right. Unary operators and "(" are pushed without popping anything.
    if (TokMscIsBinaryOperator(nOperatorId)) {
        while (pExprEvalInfo->mOpStackPos >= 0) {
            I16 nTop = pStack[pExprEvalInfo->mOpStackPos];
            if (nTop == TOK_OPID_OPEN_BRACKET || nTop > nOperatorId) {
                break;
            }
            pExprEvalInfo->mOpStackPos--;
            UI16 rc = TokExpApplyOperator(psContext, pExprEvalInfo, (UI16)nTop);
            if (RESULT_IS_FAIL(rc)) {
                return rc;
            }
        }
    }
    pStack[++pExprEvalInfo->mOpStackPos] = nOperatorId;
    return SUCCESS;
}

UI16 TokExpReduceAll(STokCONTEXT *psContext, STokEXPREVALINFO *pExprEvalInfo)
{
    // Applies every remaining operator from the top down. A "(" still on the stack means its ")"
    // never came.
    while (pExprEvalInfo->mOpStackPos >= 0) {
        I16 nTop = pExprEvalInfo->mpOperatorStack[pExprEvalInfo->mOpStackPos--];
        if (nTop == TOK_OPID_OPEN_BRACKET) {
            return TOK_MISSING_CLOSE_BRACKET;
        }
        UI16 rc = TokExpApplyOperator(psContext, pExprEvalInfo, (UI16)nTop);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
    }
    // After the last operator, any constants left over are flushed. In constant-only mode, the
    // single folded value is taken as the result.
    return TokExpFlushConstants(psContext, pExprEvalInfo);
}

// ----------------------------------------------------------- operands

UI16 TokExpRestorePosition(STknLINEEXTRACT *pLE, UI16 nPos)
{
    // Skips the set when the extractor is already at nPos.
    if (TokExtGetPosition(pLE) == nPos) {
        return SUCCESS;
    }
    return TokExtSetPosition(pLE, nPos);
}

bool TokExpIsNameToken(const SRbfRINGBUF *pToken)
{
    // The first byte comes from the first non-empty ring segment. A name starts with a letter, "_"
    // or "$", so digits and operator characters are ruled out.
    if (RbfPubGetDataLen(pToken) == 0) {
        return false;
    }
    const UI8 c = pToken->mBuffer[0].mnLen > 0 ? pToken->mBuffer[0].u.mpuData[0] : pToken->mBuffer[1].u.mpuData[0];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$';
}

// Fixes or checks the expression's type against an operand's type.
static UI16 TokExpTakeOperandType(STokEXPREVALINFO *pInfo, bool *pfTypeOpen, UI16 nType)
{
    // A type of 0 that is still open is fixed by the first typed operand, unless that type is
    // complex. After that, each operand must match exactly.
    if (*pfTypeOpen && pInfo->meVarType == 0) {
        if (nType >= ZULTYPE_COMPLEX_TYPE) {
            return TOK_TYPE_MISMATCH;
        }
        pInfo->meVarType = nType;
    }
    *pfTypeOpen = false;
    if (nType != pInfo->meVarType) {
        return TOK_TYPE_MISMATCH;
    }
    return SUCCESS;
}

UI16 TokExpCompileIndex(STokCONTEXT *psContext, UI16 nArrayLength, bool fAllowComputed, bool *pfConst,
                        I32 *pnIndex)
{
    STknLINEEXTRACT *pLE = &psContext->msLineExtract;
    *pfConst = false;
    // First tries the index as a constant expression. A constant must lie in 0..nArrayLength-1,
    // e.g. length 4 rejects index 4. Any other failure rewinds to the index start and, if computed
    // indexes are allowed, compiles the index as an SLONG expression left on the run-time stack.
    const UI16 nPos = TokExtGetPosition(pLE);
    UI16 rc = TokExpGetConstExpr(psContext, pnIndex);
    if (rc == SUCCESS) {
        if (*pnIndex < 0 || *pnIndex >= (I32)nArrayLength) {
            return TOK_ARRINDEX_OUTOF_RANGE;
        }
        *pfConst = true;
        return SUCCESS;
    }
    rc = TokExpRestorePosition(pLE, nPos);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    if (!fAllowComputed) {
        return TOK_VARINDEX_NOT_ALLOWED;
    }
    UI16 nIndexType = ZULTYPE_SLONG;
    return TokExpCompileExpression(psContext, &nIndexType);
}

UI16 TokExpExpectCloseIndex(STknLINEEXTRACT *pLE)
{
    UI16 rc = TknPubGetNextToken(pLE);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // Only a closing bracket is accepted after an index. Running out of tokens gives the same
    // error.
    if (pLE->mnTokenLen == 0 || !TksPubIsCloseBracket(&pLE->msToken)) {
        return TOK_MISSING_CLOSING_SQUARE_BRACKET;
    }
    return SUCCESS;
}

// An element of an integer array: a constant index pushes the element
// itself, any other index is computed and the array push takes it.
static UI16 TokExpPushElement(STokCONTEXT *psContext, STokEXPREVALINFO *pInfo)
{
    // Works on a copy of the variable so that the address can be moved without changing the
    // looked-up definition. A length below 2 means the variable is not an array.
    STokVARDEF sVar = pInfo->uData.msVarDef;
    if (sVar.mArrayLength < 2) {
        return TOK_VARIABLE_NOT_AN_ARRAY;
    }
    bool fConst = false;
    I32 nIndex = 0;
    UI16 rc = TokExpCompileIndex(psContext, sVar.mArrayLength, true, &fConst, &nIndex);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    if (fConst) {
        // A constant index becomes a plain variable push at the element's address. For example,
        // address 10, index 3 and an element size of 2 from ZulPubSizeOfInUI16 gives address 16.
        sVar.mAddress = (UI16)(sVar.mAddress + (UI32)nIndex * ZulPubSizeOfInUI16(pInfo->meVarType));
        rc = TokPcwWritePushVar(psContext, &sVar);
    } else {
        rc = TokPcwWritePushArr(psContext, &sVar);
    }
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    return TokExpExpectCloseIndex(&psContext->msLineExtract);
}

// Step of the loop for a variable found into uData.msVarDef.
static UI16 TokExpVariableOperand(STokCONTEXT *psContext, STokEXPREVALINFO *pExprEvalInfo, bool *pfTypeOpen)
{
    STokEXPREVALINFO *pInfo = pExprEvalInfo;
    STknLINEEXTRACT *pLE = &psContext->msLineExtract;
    const STokVARDEF *pVar = &pInfo->uData.msVarDef;
    // Variables are never allowed in a constant-only expression.
    if (pInfo->mfConstOnly) {
        return TOK_EXPRESSION_NOT_CONSTANT;
    }
    const UI16 nBase = (UI16)(pVar->mVarType & ~ZULTYPE_REFTYPE_MASK);
    if (*pfTypeOpen && pInfo->meVarType == 0) {
        if (nBase >= ZULTYPE_COMPLEX_TYPE) {
            return TOK_TYPE_MISMATCH;
        }
        pInfo->meVarType = nBase;
    }
    *pfTypeOpen = false;
    // Earlier constants are written before the variable, keeping source order on the run-time
    // stack.
    UI16 rc = TokExpFlushConstants(psContext, pInfo);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // This is an exact match, so a variable carrying the reference mark never takes this branch. A
    // following "[" selects an element. Without one, an array cannot be used whole.
    if (pVar->mVarType == pInfo->meVarType) {
        rc = TknPubPeekToken(pLE);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        if (pLE->mnTokenLen > 0 && TksPubIsOpenBracket(&pLE->msToken)) {
            TknPubSkipToken(pLE);
            return TokExpPushElement(psContext, pInfo);
        }
        if (pVar->mArrayLength > 1) {
            return TOK_VARIABLE_IS_ARRAY;
        }
        return TokPcwWritePushVar(psContext, pVar);
    }
    // A reference whose base type matches pushes through the reference.
    if ((pVar->mVarType & ZULTYPE_REFTYPE_MASK) && nBase == pInfo->meVarType) {
        DEVASSERT(pExprEvalInfo->uData.msVarDef.mArrayLength == 1);
        return TokPcwWritePushRef(psContext, pVar);
    }
    return TOK_TYPE_MISMATCH;
}

// Step of the loop for a built-in FUNCTION.
static UI16 TokExpBuiltinOperand(STokCONTEXT *psContext, STokEXPREVALINFO *pInfo, bool *pfTypeOpen,
                                 const STokPRIMKEYINFO *pPrim)
{
    STknLINEEXTRACT *pLE = &psContext->msLineExtract;
    if (pInfo->mfConstOnly) {
        return TOK_EXPRESSION_NOT_CONSTANT;
    }
    UI16 rc = TokExpFlushConstants(psContext, pInfo);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // The argument list's first letter is the return type and the rest describe the arguments.
    // Constants are flushed before the call so that they stay ahead of its result on the run-time
    // stack.
    rc = TokPubExpectChar(pLE, '(', TOK_MISSING_OPEN_BRACKET);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    DEVASSERT(pPrim->mpArgumentList);
    UI16 nRetType = 0;
    rc = TokPubLetterToType(pPrim->mpArgumentList[0], &nRetType);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    rc = TokExpTakeOperandType(pInfo, pfTypeOpen, nRetType);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    UI16 nSimple = 0;
    UI16 nComplex = 0;
    rc = TokPrsCompileBuiltinArgs(psContext, pPrim->mpArgumentList + 1, &nSimple, &nComplex);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    rc = TokPcwWriteBuiltinCall(psContext, true, pPrim->mnId, nSimple, nComplex);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    return TokPubExpectChar(pLE, ')', TOK_MISSING_CLOSE_BRACKET);
}

// Step of the loop for a user FUNCTION found into uData.msCodeLabelInfo.
static UI16 TokExpUserFuncOperand(STokCONTEXT *psContext, STokEXPREVALINFO *pInfo, bool *pfTypeOpen)
{
    if (pInfo->mfConstOnly) {
        return TOK_EXPRESSION_NOT_CONSTANT;
    }
    const STokCODELABELINFO sLabel = pInfo->uData.msCodeLabelInfo;
    // The label may be a SUB or another label kind. Only a FUNCTION returns a value.
    if (sLabel.eType != ETOK_LABEL_TYPE_FUNCTION) {
        return TOK_TOKEN_IS_NOT_FUNCTION;
    }
    UI16 rc = TokExpTakeOperandType(pInfo, pfTypeOpen, sLabel.mRetType);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    rc = TokExpFlushConstants(psContext, pInfo);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    return TokPrcCompileUserCall(psContext, &sLabel, TOKOP_GOFUNC);
}

// ------------------------------------------------------------- the loop

UI16 TokExpCompile(STokCONTEXT *psContext, STokEXPREVALINFO *pExprEvalInfo)
{
    DEVASSERT(psContext);
    DEVASSERT(pExprEvalInfo);
    DEVASSERT(pExprEvalInfo->mpOperatorStack);
    DEVASSERT(pExprEvalInfo->mConstStackPos < 0);
    DEVASSERT(pExprEvalInfo->mOpStackPos < 0);
    STokEXPREVALINFO *pInfo = pExprEvalInfo;
    STknLINEEXTRACT *pLE = &psContext->msLineExtract;

    // A complex expression type cannot be compiled here. Type 0 leaves the type open to be fixed
    // by the first operand.
    if (pInfo->meVarType >= ZULTYPE_COMPLEX_TYPE) {
        return TOK_INVALID_EXPRESSION_TYPE;
    }
    UI16 rc = TknPubPeekToken(pLE);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // The peek leaves the first token unread. An end mark before any token means there is nothing
    // to compile.
    if (TokExpIsEndOfExpr(psContext, pInfo)) {
        return TOK_EMPTY_EXPRESSION;
    }
    bool fOperandExpected = true;
    bool fTypeOpen = true;
    bool fMayEnd = false;
    for (;;) {
        bool fHandled = false;
        fMayEnd = false;
        // Each pass consumes one token. nPos is kept so that a ")" belonging to the caller can be
        // put back.
        const UI16 nPos = TokExtGetPosition(pLE);
        TknPubSkipToken(pLE);
        const SRbfRINGBUF sToken = pLE->msToken;

        // Constant.
        if (TknPubConstantKind(&sToken) >= 0) {
            // Two operands side by side would leave the run-time stack
            // unbalanced.
            if (!fOperandExpected) {
                return TOK_UNEXPECTED_TOKEN_IN_EXPR;
            }
            // A leading constant fixes an open type as SLONG.
            if (fTypeOpen && pInfo->meVarType == 0) {
                pInfo->meVarType = ZULTYPE_SLONG;
            }
            fTypeOpen = false;
            UI32 nValue = 0;
            rc = TknPubGetConstant(pLE, &nValue);
            if (RESULT_IS_FAIL(rc)) {
                return rc;
            }
            pInfo->mnConstValue = (I32)nValue;
            fOperandExpected = false;
            // The constant stack overflows at mConstStackLen values, since positions run
            // 0..mConstStackLen-1.
            if (pInfo->mConstStackPos >= (I32)pInfo->mConstStackLen - 1) {
                return TOK_CONST_STACK_OVERFLOW;
            }
            pInfo->mpConstStack[++pInfo->mConstStackPos] = pInfo->mnConstValue;
            fHandled = true;
            fMayEnd = true;
        }

        // Only an identifier can name a variable or a routine; other tokens
        // skip the read-back lookups.
        const bool fName = TokExpIsNameToken(&sToken);

        // Variable.
        if (!fHandled && fName) {
            rc = TokExtFindVariable(psContext, pLE, &pInfo->uData.msVarDef);
            // Only TKS_VARIABLE_UNKNOWN lets the token be tried as a routine. Any other lookup
            // failure stops the compile.
            if (rc == SUCCESS) {
                if (!fOperandExpected) {
                    return TOK_UNEXPECTED_TOKEN_IN_EXPR;
                }
                rc = TokExpVariableOperand(psContext, pInfo, &fTypeOpen);
                if (RESULT_IS_FAIL(rc)) {
                    return rc;
                }
                fOperandExpected = false;
                fHandled = true;
                fMayEnd = true;
            } else if (rc != TKS_VARIABLE_UNKNOWN) {
                return rc;
            }
        }

        // Built-in FUNCTION.
        if (!fHandled && fName) {
            const STokPRIMKEYINFO *pPrim = nullptr;
            rc = TokExtGetBuiltinFunc(psContext, &pPrim);
            // A built-in SUB returns no value, so it is an error here. Any other failure falls
            // through to the user-routine lookup.
            if (rc == SUCCESS) {
                if (!fOperandExpected) {
                    return TOK_UNEXPECTED_TOKEN_IN_EXPR;
                }
                rc = TokExpBuiltinOperand(psContext, pInfo, &fTypeOpen, pPrim);
                if (RESULT_IS_FAIL(rc)) {
                    return rc;
                }
                fOperandExpected = false;
                fHandled = true;
                fMayEnd = true;
            } else if (rc == TOK_IS_SUBROUTINE) {
                return TOK_SUBROUTINE_IN_EXPR;
            }
        }

        // User FUNCTION.
        if (!fHandled && fName) {
            rc = TokExtFindLabel(psContext, pLE, &pInfo->uData.msCodeLabelInfo);
            if (rc == SUCCESS) {
                if (!fOperandExpected) {
                    return TOK_UNEXPECTED_TOKEN_IN_EXPR;
                }
                rc = TokExpUserFuncOperand(psContext, pInfo, &fTypeOpen);
                if (RESULT_IS_FAIL(rc)) {
                    return rc;
                }
                fOperandExpected = false;
                fHandled = true;
                fMayEnd = true;
            }
        }

        // Operators and brackets.
        if (!fHandled) {
            // The same spelling can be unary or binary, so fOperandExpected chooses which operator
            // id is returned.
            const I16 nId = TokExtGetOperatorId(&sToken, fOperandExpected);
            if (nId < 0) {
                return TOK_UNEXPECTED_TOKEN_IN_EXPR;
            }
            if (nId == TOK_OPID_OPEN_BRACKET) {
                // "(" and unary operators keep fOperandExpected set, because an operand must still
                // follow them.
                if (!fOperandExpected) {
                    return TOK_UNEXPECTED_TOKEN_IN_EXPR;
                }
                rc = TokExpPushOperator(psContext, pInfo, nId);
                if (RESULT_IS_FAIL(rc)) {
                    return rc;
                }
                fHandled = true;
            } else if (fOperandExpected) {
                if (!TokMscIsUnaryOperator(nId)) {
                    return TOK_UNEXPECTED_OPERATOR_IN_EXPR;
                }
                rc = TokExpPushOperator(psContext, pInfo, nId);
                if (RESULT_IS_FAIL(rc)) {
                    return rc;
                }
                fHandled = true;
            } else if (TokMscIsBinaryOperator(nId)) {
                rc = TokExpPushOperator(psContext, pInfo, nId);
                if (RESULT_IS_FAIL(rc)) {
                    return rc;
                }
                fHandled = true;
                fOperandExpected = true;
            } else if (nId == TOK_OPID_CLOSE_BRACKET) {
                // With nothing open, the ")" is given back to the caller and the expression ends
                // on the next peek. Otherwise it closes a group, and the expression may end once
                // every group is closed.
                if (TokExpCountOpenBrackets(pInfo) == 0) {
                    // The ")" belongs to the caller, e.g. a call's argument list.
                    rc = TokExtSetPosition(pLE, nPos);
                    if (RESULT_IS_FAIL(rc)) {
                        return rc;
                    }
                    fMayEnd = true;
                } else {
                    rc = TokExpPushOperator(psContext, pInfo, nId);
                    if (RESULT_IS_FAIL(rc)) {
                        return rc;
                    }
                    if (TokExpCountOpenBrackets(pInfo) == 0) {
                        fMayEnd = true;
                    }
                }
                fHandled = true;
            }
        }
        if (!fHandled) {
            return TOK_UNEXPECTED_TOKEN_IN_EXPR;
        }

        // The next token is only peeked, so the end mark stays for the caller.
        rc = TknPubPeekToken(pLE);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        if (TokExpIsEndOfExpr(psContext, pInfo)) {
            break;
        }
    }
    // fMayEnd is set only after an operand or a ")". For example "3 +" ends incomplete. "(3"
    // passes this test, but the reduce then reports the missing ")".
    if (!fMayEnd) {
        return TOK_EXPRESSION_INCOMPLETE;
    }
    return TokExpReduceAll(psContext, pInfo);
}

// ------------------------------------------------------- entry points

UI16 TokExpCompileExpression(STokCONTEXT *psContext, UI16 *pnType)
{
    DEVASSERT(psContext);
    DEVASSERT(pnType);
    STokEXPREVALINFO *pInfo = nullptr;
    UI16 rc = TokExpCreateEvalInfo(psContext, &pInfo);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    pInfo->mfConstOnly = 0;
    // *pnType is both input and output. A type of 0 on input lets the first operand decide it, and
    // the final type is written back even when the compile fails.
    pInfo->meVarType = *pnType;
    rc = TokExpCompile(psContext, pInfo);
    *pnType = pInfo->meVarType;
    TokExpFreeEvalInfo(&pInfo);
    return rc;
}

UI16 TokExpGetConstExpr(STokCONTEXT *psContext, I32 *pnValue)
{
    DEVASSERT(psContext);
    DEVASSERT(pnValue);
    STokEXPREVALINFO *pInfo = nullptr;
    UI16 rc = TokExpCreateEvalInfo(psContext, &pInfo);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // Constant-only mode writes no code. The result is the single folded value, and it is stored
    // in *pnValue even on failure.
    pInfo->mfConstOnly = 1;
    pInfo->meVarType = ZULTYPE_SLONG;
    rc = TokExpCompile(psContext, pInfo);
    *pnValue = pInfo->mnConstValue;
    TokExpFreeEvalInfo(&pInfo);
    return rc;
}

UI16 TokExpCompileTypedExpr(STokCONTEXT *psContext, UI16 nComplexType)
{
    if (nComplexType == ZULTYPE_STRING) {
        return TokExpCompileStringExpr(psContext);
    }
    DEVMSG("Cannot deal with complex vars yet");
    return CODE_TOBE_WRITTEN;
}
