// Assignments and user routine calls. An array element's index is read
// before the value stored into it, so the element form runs through three
// jumps; a call reads the routine's argument records back from the
// compiled file in step with the arguments.

#include "tokassign.h"
#include "tokblock.h"
#include "tokexpr.h"
#include "toklookup.h"
#include "tokopcode.h"
#include "tokwriter.h"
#include "tkspublic.h"
#include "zugpublic.h"
#include "zulpublic.h"
#include "devreport.h"
#include "resultcodes.h"

// ----------------------------------------------------------- assignment

// The value of an assignment or argument of the given (non-reference) type.
static UI16 TokPrcCompileValue(STokCONTEXT *psContext, UI16 nType)
{
    // Types below ZULTYPE_COMPLEX_TYPE go through the general expression compiler. It gets a copy
    // of the type by pointer, and whatever the copy holds afterwards is dropped. A complex type
    // needs an expression of exactly that type.
    if (nType < ZULTYPE_COMPLEX_TYPE) {
        UI16 nExprType = nType;
        return TokExpCompileExpression(psContext, &nExprType);
    }
    return TokExpCompileTypedExpr(psContext, nType);
}

UI16 TokPrcAssignScalar(STokCONTEXT *psContext, const STokVARDEF *pVarDef)
{
    UI16 rc = TokPubExpectChar(&psContext->msLineExtract, '=', TOK_MISSING_EQUAL);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    const UI16 nType = pVarDef->mVarType;
    // For a reference variable, the value has the referenced base type and is stored through the
    // reference, not into the variable itself.
    if (nType & ZULTYPE_REFTYPE_MASK) {
        rc = TokPrcCompileValue(psContext, (UI16)(nType & ~ZULTYPE_REFTYPE_MASK));
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        return TokPcwWritePopRef(psContext, pVarDef);
    }
    rc = TokPrcCompileValue(psContext, nType);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    if (nType < ZULTYPE_COMPLEX_TYPE) {
        return TokPcwWritePopVar(psContext, pVarDef);
    }
    return TokPcwWritePopComplex(psContext, pVarDef);
}

//   S    JMP E
//   S+2  the store (index code and array pop, or the element's pop)
//   X    JMP end
//   E    the value
//        JMP S+2
//   end
UI16 TokPrcAssignArrayElement(STokCONTEXT *psContext, STokVARDEF *pVarDef, bool fAllowComputedIndex)
{
    STknLINEEXTRACT *pLE = &psContext->msLineExtract;
    UI16 rc = TknPubGetNextToken(pLE);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    if (pLE->mnTokenLen == 0 || !TksPubIsOpenBracket(&pLE->msToken)) {
        return TOK_MISSING_OPEN_SQUARE_BRACKET;
    }
    // S is the word position of the first JMP. Its target word at S+1 is patched later to point to
    // E.
    const UI16 nLabelS = psContext->mnPcodeWords;
    rc = TokPcwWriteJump(psContext, TOKOP_JMP, TOK_PCODE_PLACEHOLDER);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }

    bool fConst = false;
    I32 nIndex = 0;
    // The index is compiled here, ahead of the value, but the jumps make it run after the value at
    // run time.
    rc = TokExpCompileIndex(psContext, pVarDef->mArrayLength, fAllowComputedIndex, &fConst, &nIndex);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // A constant index folds into the address, and the caller's pVarDef is changed. For example,
    // base 100, index 3 and an element size of 2 base items give address 106, stored with a plain
    // pop; only a computed index needs the array pop.
    if (fConst) {
        pVarDef->mAddress = (UI16)(pVarDef->mAddress + (UI32)nIndex * ZulPubSizeOfInBaseItems(pVarDef->mVarType));
        if (pVarDef->mVarType < ZULTYPE_COMPLEX_TYPE) {
            rc = TokPcwWritePopVar(psContext, pVarDef);
        } else {
            rc = TokPcwWritePopComplex(psContext, pVarDef);
        }
    } else {
        rc = TokPcwWritePopArr(psContext, pVarDef);
    }
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }

    const UI16 nLabelX = psContext->mnPcodeWords;
    rc = TokPcwWriteJump(psContext, TOKOP_JMP, TOK_PCODE_PLACEHOLDER);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // E lies just after X's two-word JMP, where the value code begins.
    const UI16 nLabelE = (UI16)(nLabelX + 2);

    rc = TokExpExpectCloseIndex(pLE);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    rc = TokPubExpectChar(pLE, '=', TOK_MISSING_EQUAL);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    rc = TokPrcCompileValue(psContext, pVarDef->mVarType);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    DEVASSERT((UI16)(nLabelS+2) != (0xFFFF));
    // After the value, control jumps back to S+2, so the store runs with the value on the stack.
    rc = TokPcwWriteJump(psContext, TOKOP_JMP, (UI16)(nLabelS + 2));
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // S's target is patched to E, and X's target to the current end, which lies after the value's
    // jump back.
    rc = TokPrcPatch(psContext, (UI16)(nLabelS + 1), nLabelE);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    return TokPrcPatch(psContext, (UI16)(nLabelX + 1), psContext->mnPcodeWords);
}

UI16 TokPrcCompileAssignment(STokCONTEXT *psContext, STokVARDEF *pVarDef, bool fAllowComputedIndex)
{
    DEVASSERT(psContext);
    DEVASSERT(pVarDef);
    DEVASSERT(pVarDef->mArrayLength!=0);
    // An array length of 2 or more means an array, and 1 means a scalar.
    if (pVarDef->mArrayLength >= 2) {
        return TokPrcAssignArrayElement(psContext, pVarDef, fAllowComputedIndex);
    }
    STknLINEEXTRACT *pLE = &psContext->msLineExtract;
    // A peek leaves the token in place for the check of '=' that follows; a bracket after a scalar
    // is an error.
    UI16 rc = TknPubPeekToken(pLE);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    if (pLE->mnTokenLen > 0 && TksPubIsOpenBracket(&pLE->msToken)) {
        return TOK_VARIABLE_NOT_AN_ARRAY;
    }
    return TokPrcAssignScalar(psContext, pVarDef);
}

// ------------------------------------------------------------ user call

// A by-reference argument: a variable (an element for an array) of the
// parameter's base type, or a reference of the parameter's own type.
static UI16 TokPrcCompileRefArgument(STokCONTEXT *psContext, UI16 nParamType)
{
    STokVARDEF sVar{};
    UI16 rc = TokExpCompileVarRef(psContext, &sVar);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // A reference variable must match the parameter type exactly and is pushed as it is. A plain
    // variable must match the base type and gets a new reference.
    if (sVar.mVarType & ZULTYPE_REFTYPE_MASK) {
        if (sVar.mVarType != nParamType) {
            return TOK_TYPE_MISMATCH;
        }
        rc = TokPcwWritePushComplex(psContext, &sVar);
    } else {
        if (sVar.mVarType != (UI16)(nParamType & ~ZULTYPE_REFTYPE_MASK)) {
            return TOK_TYPE_MISMATCH;
        }
        rc = TokPcwWriteNewReference(psContext, &sVar);
    }
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    if (sVar.mArrayLength >= 2) {
        return TokPcwWrite2(psContext, TOKOP_REFOFFSETADD, 0, sVar.mArrayLength);
    }
    return SUCCESS;
}

UI16 TokPrcCompileUserCallArgs(STokCONTEXT *psContext, const STokCODELABELINFO *pLabelInfo,
                               STokUSERCALL *pUserContext)
{
    STknLINEEXTRACT *pLE = &psContext->msLineExtract;
    SFsaFILE *pFile = psContext->mpFile;
    UI16 rc = TokPubExpectChar(pLE, '(', TOK_MISSING_OPEN_BRACKET);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // The routine's label record is read first, and the position after it is where the first
    // argument record starts.
    if (!TksPubSetFilePos(pFile, pLabelInfo->mLabelOffset)) {
        return TOK_FILE_SEEK_ERROR;
    }
    UI16 nWords = pUserContext->nPCodeLen;
    rc = TksPubReadPcode(pFile, pUserContext->pPCode, &nWords);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    pUserContext->nRecordPos = TksPubGetFilePos(pFile);
    pUserContext->nArgsLeft = pLabelInfo->mNumArgs;

    // A routine without arguments takes "()" and nothing more.
    if (pUserContext->nArgsLeft == 0) {
        return TokPubExpectChar(pLE, ')', TOK_MISSING_CLOSE_BRACKET);
    }

    // Each round seeks to the next argument record and reads it, then seeks back to the end of the
    // code written so far so that the argument's code is appended there.
    while (pUserContext->nArgsLeft > 0) {
        if (!TksPubSetFilePos(pFile, pUserContext->nRecordPos)) {
            return TOK_FILE_SEEK_ERROR;
        }
        nWords = pUserContext->nPCodeLen;
        rc = TksPubReadPcode(pFile, pUserContext->pPCode, &nWords);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        DEVASSERT(((UI16)( (pUserContext->pPCode[0]) & 0xFF ))==128);
        DEVASSERT(pUserContext->pPCode[5]==1);
        DEVASSERT(((pUserContext->pPCode[4])&0xFF)!=ZULTYPE_EMPTY);

        // Each argument definition is pushed onto the front of the list, so the list runs from the
        // last argument to the first.
        STokARGDEF *pArg = (STokARGDEF *)ZugPubMalloc(sizeof(STokARGDEF));
        if (pArg == nullptr) {
            return MALLOC_FAIL;
        }
        pArg->sArgDef.mMemSpace = ZULVARSPACE_LOCAL;
        pArg->sArgDef.mAddress = pUserContext->pPCode[TOK_DIM_IDX_ADDRESS];
        pArg->sArgDef.mVarType = (UI16)(pUserContext->pPCode[TOK_DIM_IDX_TYPE] & 0xFF);
        pArg->sArgDef.mArrayLength = 1;
        pArg->pNext = pUserContext->psArgDefLL;
        pUserContext->psArgDefLL = pArg;
        pUserContext->psArgDef = pArg;

        pUserContext->nRecordPos = TksPubGetFilePos(pFile);
        if (!TksPubSetFilePos(pFile, pUserContext->nCodePos)) {
            return TOK_FILE_SEEK_ERROR;
        }
        const UI16 nParamType = pArg->sArgDef.mVarType;
        if (nParamType & ZULTYPE_REFTYPE_MASK) {
            rc = TokPrcCompileRefArgument(psContext, nParamType);
        } else {
            rc = TokPrcCompileValue(psContext, nParamType);
        }
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        // nCodePos follows the end of the code, so the next seek back lands after this argument's
        // code.
        pUserContext->nCodePos = psContext->mnPcodeWords;
        pUserContext->nArgsLeft--;
        if (pUserContext->nArgsLeft > 0) {
            rc = TokPubExpectChar(pLE, ',', TOK_MISSING_COMMA);
            if (RESULT_IS_FAIL(rc)) {
                return rc;
            }
        }
    }

    // Pops into the called routine's slots, the last argument first; bit 15
    // addresses the callee's local block rather than the caller's.
    for (STokARGDEF *pArg = pUserContext->psArgDefLL; pArg != nullptr; pArg = pArg->pNext) {
        STokVARDEF sSlot = pArg->sArgDef;
        sSlot.mAddress = (UI16)(sSlot.mAddress + 0x8000);
        sSlot.mMemSpace = ZULVARSPACE_LOCAL;
        if (sSlot.mVarType >= ZULTYPE_COMPLEX_TYPE) {
            rc = TokPcwWritePopComplex(psContext, &sSlot);
        } else {
            rc = TokPcwWritePopVar(psContext, &sSlot);
        }
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        pUserContext->nCodePos = psContext->mnPcodeWords;
    }
    return TokPubExpectChar(pLE, ')', TOK_MISSING_CLOSE_BRACKET);
}

UI16 TokPrcCompileUserCall(STokCONTEXT *psContext, const STokCODELABELINFO *pLabelInfo, UI16 nOpcode)
{
    DEVASSERT(psContext);
    DEVASSERT(pLabelInfo);
    // The argument list and the record buffer are freed on every path once the argument compile
    // returns.
    STokUSERCALL *pUserContext = (STokUSERCALL *)ZugPubMalloc(sizeof(STokUSERCALL));
    if (pUserContext == nullptr) {
        return MALLOC_FAIL;
    }
    *pUserContext = STokUSERCALL{};
    pUserContext->pPCode = (PCODE *)ZugPubMalloc(TOK_USERCALL_PCODE_WORDS * sizeof(PCODE));
    if (pUserContext->pPCode == nullptr) {
        ZugPubFree(&pUserContext);
        return MALLOC_FAIL;
    }
    pUserContext->nPCodeLen = TOK_USERCALL_PCODE_WORDS;
    // The code for the arguments starts at the current end of the written code.
    pUserContext->nCodePos = psContext->mnPcodeWords;

    UI16 rc = TokPrcCompileUserCallArgs(psContext, pLabelInfo, pUserContext);

    while (pUserContext->psArgDefLL != nullptr) {
        STokARGDEF *pNext = pUserContext->psArgDefLL->pNext;
        ZugPubFree(&pUserContext->psArgDefLL);
        pUserContext->psArgDefLL = pNext;
    }
    // Back to the end of the code written, whatever happened.
    if (!TksPubSetFilePos(psContext->mpFile, psContext->mnPcodeWords) && !RESULT_IS_FAIL(rc)) {
        rc = TOK_FILE_SEEK_ERROR;
    }
    ZugPubFree(&pUserContext->pPCode);
    ZugPubFree(&pUserContext);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // The call instruction comes after the argument pops, with the routine's label offset as its
    // operand.
    return TokPcwWrite2(psContext, nOpcode, 0, pLabelInfo->mLabelOffset);
}
