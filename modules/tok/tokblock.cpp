// Block statements: IF/ELSEIF/ELSE/ENDIF, WHILE/ENDWHILE, DO/UNTIL/DOWHILE,
// FOR/NEXT, BREAK and CONTINUE, and the nesting stack they share with SELECT.

#include "tokblock.h"

#include "devreport.h"
#include "resultcodes.h"
#include "tkspublic.h"
#include "tokformat.h"
#include "tokopcode.h"
#include "toklookup.h"
#include "tokparsefuncs.h"
#include "tokwriter.h"
#include "zultypes.h"

namespace {

STokNEST *Nest(STokCONTEXT *psContext)
{
    // Each caller relies on the top index lying in -1 … TOK_NEST_DEPTH-1, where -1 means that no
    // block is open.
    DEVASSERT(psContext->mpNest);
    DEVASSERT(psContext->mpNest->mTos >= -1);
    DEVASSERT(psContext->mpNest->mTos < TOK_NEST_DEPTH);
    return psContext->mpNest;
}

// The optional type keyword and an integer condition.
UI16 CompileCondition(STokCONTEXT *psContext, UI16 *peVarType)
{
    // The type from the optional keyword, or the default the lookup gives, is passed into the
    // expression compiler, which compiles the condition against it.
    UI16 rc = TokPrcGetIntegerType(psContext, peVarType);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    return TokExpCompileExpression(psContext, peVarType);
}

UI16 ExpectThen(STokCONTEXT *psContext)
{
    STknLINEEXTRACT *pExtract = &psContext->msLineExtract;
    UI16 rc = TknPubGetNextToken(pExtract);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // An empty token means the line ended after the condition, so a missing THEN is reported the
    // same way as a wrong word; the word is compared case-insensitively.
    if (pExtract->mnTokenLen == 0 || !RbfPubIsEqualCStrNoCase(&pExtract->msToken, "THEN")) {
        return TOK_MISSING_THEN;
    }
    return SUCCESS;
}

// Leaves the branch of an IF just compiled: jump through the end-if slot and
// send the last false target here. Hands out the end-if slot.
UI16 CloseIfBranch(STokCONTEXT *psContext, UI16 *pnEndSlot)
{
    // The IF pushed its false slot first and its end slot second, so the first pop yields the end
    // slot and the second yields the false slot.
    UI16 rc = TokPrcNestPop(psContext, pnEndSlot, ETOK_BLOCK_IF);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // The jump must be written before the false slot is patched: the false target is then the word
    // after this jump, so a false condition skips the branch just ended and does not land on the
    // jump.
    rc = TokPcwWriteJump(psContext, TOKOP_JMPIC, *pnEndSlot);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    UI16 nFalseSlot = 0;
    rc = TokPrcNestPop(psContext, &nFalseSlot, ETOK_BLOCK_IF);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // Example: IF at 100 reserves slots 101 (false) and 102 (end); at ELSE the jump through 102 is
    // written, then 101 gets the current position, the start of the next branch.
    return TokPrcPatch(psContext, nFalseSlot, TokPcwHere(psContext));
}

} // namespace

UI16 TokPrcGetIntegerType(STokCONTEXT *psContext, UI16 *peVarType)
{
    UI16 rc = TokExtGetOptionalType(psContext, peVarType, 0);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // Only the string type is refused, so any other type the keyword names passes as an integer
    // type.
    return *peVarType == ZULTYPE_STRING ? TOK_TYPE_MISMATCH : SUCCESS;
}

UI16 TokPrcPatch(STokCONTEXT *psContext, UI16 nPos, UI16 nWord)
{
    // The patch writer reports success with 1; any other return value becomes a compile error.
    return TokPcwPatchWord(psContext->mpFile, nPos, nWord) == 1 ? SUCCESS : TOK_PCODE_WRITE_ERROR;
}

UI16 TokPrcNestPush(STokCONTEXT *psContext, UI16 nCodeOffset, UI16 nBlockType)
{
    DEVASSERT(nBlockType != 0);
    DEVASSERT(nBlockType < 9);
    STokNEST *pNest = Nest(psContext);
    // The last free index is TOK_NEST_DEPTH-1, so a push at that top index is refused and the
    // stack is left unchanged.
    if (pNest->mTos >= TOK_NEST_DEPTH - 1) {
        return TOK_IF_NESTING_OVERFLOW;
    }
    pNest->mTos++;
    // A plain push leaves the high byte that holds the variable type at zero; the block type must
    // fit the low four bits that TokPrcBlockType masks out, hence the assertion of 1 to 8.
    pNest->maBlockInfo[pNest->mTos].mInfo = nBlockType;
    pNest->maBlockInfo[pNest->mTos].mCodeOffset = nCodeOffset;
    return SUCCESS;
}

UI16 TokPrcNestPushTyped(STokCONTEXT *psContext, UI16 nCodeOffset, UI16 nBlockType, UI16 eVarType)
{
    DEVASSERT(eVarType <= 0xFF);
    UI16 rc = TokPrcNestPush(psContext, nCodeOffset, nBlockType);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    STokNEST *pNest = psContext->mpNest;
    // The push just succeeded, so mTos now indexes the new entry, whose info is rewritten with the
    // variable type in the high byte.
    pNest->maBlockInfo[pNest->mTos].mInfo = (UI16)(nBlockType | (eVarType << 8));
    return SUCCESS;
}

UI16 TokPrcNestPop(STokCONTEXT *psContext, UI16 *pnCodeOffset, UI16 nBlockType)
{
    STokNEST *pNest = Nest(psContext);
    if (pNest->mTos < 0) {
        return TOK_IF_NESTING_UNDERFLOW;
    }
    const STokBLOCKINFO *pBlockInfo = &pNest->maBlockInfo[pNest->mTos];
    // The entry is dropped and its offset handed out before the type is checked, so a mismatch
    // still consumes one stack level.
    pNest->mTos--;
    *pnCodeOffset = pBlockInfo->mCodeOffset;
    return TokPrcBlockType(pBlockInfo) == nBlockType ? SUCCESS : TOK_BLOCK_END_MISMATCH;
}

UI16 TokPrcNestPopAny(STokCONTEXT *psContext)
{
    STokNEST *pNest = Nest(psContext);
    if (pNest->mTos < 0) {
        return TOK_IF_NESTING_UNDERFLOW;
    }
    pNest->mTos--;
    return SUCCESS;
}

STokBLOCKINFO *TokPrcNestFindNonIf(STokCONTEXT *psContext)
{
    STokNEST *pNest = Nest(psContext);
    // The search runs from the innermost entry outward; the pointer returned refers into the stack
    // array and stays valid only until that level is pushed over.
    for (I16 n = pNest->mTos; n >= 0; n--) {
        if (TokPrcBlockType(&pNest->maBlockInfo[n]) != ETOK_BLOCK_IF) {
            return &pNest->maBlockInfo[n];
        }
    }
    return nullptr;
}

UI16 TokPrcNestFindSelect(STokCONTEXT *psContext, UI16 *pnCodeOffset, bool fSkipIf)
{
    STokNEST *pNest = Nest(psContext);
    I16 nTos = pNest->mTos;
    if (fSkipIf) {
        // Skipping IF entries lets a BREAK inside an IF within a CASE still find the CASE entry
        // that lies directly above its SELECT.
        while (nTos >= 0 && TokPrcBlockType(&pNest->maBlockInfo[nTos]) == ETOK_BLOCK_IF) {
            nTos--;
        }
    }
    DEVASSERT(nTos >= 1);
    // The SELECT entry is expected one level below the found entry, the CASE or start entry that
    // SELECT pushed on top of it.
    const STokBLOCKINFO *pBlockInfo = &pNest->maBlockInfo[nTos - 1];
    if (TokPrcBlockType(pBlockInfo) != ETOK_BLOCK_SELECT) {
        return TOK_BLOCK_END_MISMATCH;
    }
    *pnCodeOffset = pBlockInfo->mCodeOffset;
    return SUCCESS;
}

void TokPrcNestSetType(STokCONTEXT *psContext, UI16 nDepth, UI16 eVarType)
{
    STokNEST *pNest = Nest(psContext);
    DEVASSERT(((I16)(pNest->mTos - nDepth)) >= 0);
    DEVASSERT(eVarType <= 0xFF);
    STokBLOCKINFO *pBlockInfo = &pNest->maBlockInfo[pNest->mTos - nDepth];
    // nDepth counts down from the innermost entry (0 is the top); only the low four bits, the
    // block type, are kept, and the high byte is replaced.
    pBlockInfo->mInfo = (UI16)((pBlockInfo->mInfo & 0x0F) | (eVarType << 8));
}

// IF [type] condition THEN: JMPEQ with the false-target slot W+1 and the
// end-if slot W+2.
UI16 TokPrcParseIF(STokCONTEXT *psContext, const STokRSRVDKEY *)
{
    UI16 eVarType = 0;
    UI16 rc = CompileCondition(psContext, &eVarType);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // W is the position of the JMPEQ that is written next, so its two slot words are W+1 and W+2;
    // both are pushed before the jump is written.
    UI16 nPos = TokPcwHere(psContext);
    rc = TokPrcNestPush(psContext, (UI16)(nPos + 1), ETOK_BLOCK_IF);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    rc = TokPrcNestPush(psContext, (UI16)(nPos + 2), ETOK_BLOCK_IF);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // Both slot words are left for ENDIF, ELSE or ELSEIF to patch.
    rc = TokPcwWriteCondJump(psContext, TOKOP_JMPEQ, eVarType, nullptr, 2);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    return ExpectThen(psContext);
}

UI16 TokPrcParseELSE(STokCONTEXT *psContext, const STokRSRVDKEY *)
{
    UI16 nEndSlot = 0;
    UI16 rc = CloseIfBranch(psContext, &nEndSlot);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // The false slot is already patched, so ENDIF's two pops both get the end slot and patch it
    // twice with the same position.
    rc = TokPrcNestPush(psContext, nEndSlot, ETOK_BLOCK_IF);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    return TokPrcNestPush(psContext, nEndSlot, ETOK_BLOCK_IF);
}

UI16 TokPrcParseELSEIF(STokCONTEXT *psContext, const STokRSRVDKEY *)
{
    UI16 nEndSlot = 0;
    UI16 rc = CloseIfBranch(psContext, &nEndSlot);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    UI16 eVarType = 0;
    rc = CompileCondition(psContext, &eVarType);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // The ELSEIF's own jump has only a false slot at nPos+1; every branch of the chain leaves
    // through the first IF's end slot, which stays on top.
    UI16 nPos = TokPcwHere(psContext);
    rc = TokPrcNestPush(psContext, (UI16)(nPos + 1), ETOK_BLOCK_IF);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    rc = TokPrcNestPush(psContext, nEndSlot, ETOK_BLOCK_IF);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    rc = TokPcwWriteCondJump(psContext, TOKOP_JMPEQ, eVarType, nullptr, 1);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    return ExpectThen(psContext);
}

// ENDIF writes nothing: both slots of the IF get the position after it.
UI16 TokPrcParseENDIF(STokCONTEXT *psContext, const STokRSRVDKEY *)
{
    UI16 nPos = TokPcwHere(psContext);
    // Pops the end slot first and the last false slot second; with no ELSE both get this position,
    // so a false last condition falls through to here.
    for (int n = 0; n < 2; n++) {
        UI16 nSlot = 0;
        UI16 rc = TokPrcNestPop(psContext, &nSlot, ETOK_BLOCK_IF);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        rc = TokPrcPatch(psContext, nSlot, nPos);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
    }
    return SUCCESS;
}

// WHILE: T condition; W JMPEQ exit-slot, T; body; JMP T (ENDWHILE).
UI16 TokPrcParseWHILE(STokCONTEXT *psContext, const STokRSRVDKEY *)
{
    UI16 eVarType = 0;
    UI16 rc = TokPrcGetIntegerType(psContext, &eVarType);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // T is taken after the type keyword, so the loop goes back to the first word of the
    // condition's code.
    UI16 nTop = TokPcwHere(psContext);
    rc = TokExpCompileExpression(psContext, &eVarType);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // The entry holds W, the JMPEQ's position: W+1 is the exit slot, and W+2 keeps T, because an
    // entry can store only one offset.
    rc = TokPrcNestPush(psContext, TokPcwHere(psContext), ETOK_BLOCK_WHILE);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    const UI16 aSlots[2] = {TOK_PCODE_PLACEHOLDER, nTop};
    return TokPcwWriteCondJump(psContext, TOKOP_JMPEQ, eVarType, aSlots, 2);
}

UI16 TokPrcParseENDWHILE(STokCONTEXT *psContext, const STokRSRVDKEY *)
{
    UI16 nWhile = 0;
    UI16 rc = TokPrcNestPop(psContext, &nWhile, ETOK_BLOCK_WHILE);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    PCODE nStartOffset = TOK_PCODE_PLACEHOLDER;
    // T is read back from the word W+2 of the code written so far.
    rc = TksPubReadWords(psContext->mpFile, (UI16)(nWhile + 2), &nStartOffset, 1);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    DEVASSERT(nStartOffset != TOK_PCODE_PLACEHOLDER);
    // Here+2 counts the JMP written next as two words, so the exit slot gets the word after that
    // jump.
    rc = TokPrcPatch(psContext, (UI16)(nWhile + 1), (UI16)(TokPcwHere(psContext) + 2));
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    return TokPcwWriteJump(psContext, TOKOP_JMP, nStartOffset);
}

// DO: JMPNEVER exit-slot; D body ...
UI16 TokPrcParseDO(STokCONTEXT *psContext, const STokRSRVDKEY *)
{
    // JMPNEVER never branches; it only reserves the exit slot, the last word before D.
    UI16 rc = TokPcwWriteN(psContext, TOKOP_JMPNEVER, 0, nullptr, 1);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // D, the first word of the body, is both the loop-back target and the base from which BREAK
    // finds the exit slot at D-1.
    return TokPrcNestPush(psContext, TokPcwHere(psContext), ETOK_BLOCK_DO);
}

// ... condition; JMPEQ D (UNTIL) or JMPNE D (DOWHILE); the exit slot D-1
// gets the position after it.
UI16 TokPrcParseUNTIL(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey)
{
    bool fUntil = pRsrvdKey->mnKeywordEnum == TOK_KW_UNTIL;
    if (!fUntil) {
        DEVASSERT(pRsrvdKey->mnKeywordEnum == TOK_KW_DOWHILE);
    }
    UI16 nBody = 0;
    // The DO entry is popped before the condition is compiled; a non-DO entry gives
    // TOK_BLOCK_END_MISMATCH.
    UI16 rc = TokPrcNestPop(psContext, &nBody, ETOK_BLOCK_DO);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    UI16 eVarType = 0;
    rc = CompileCondition(psContext, &eVarType);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    rc = TokPcwWriteCondJump(psContext, fUntil ? TOKOP_JMPEQ : TOKOP_JMPNE, eVarType, &nBody, 1);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // The exit slot is patched after the conditional jump has been written, so BREAK lands behind
    // the loop test.
    return TokPrcPatch(psContext, (UI16)(nBody - 1), TokPcwHere(psContext));
}

// FOR v = start TO|DOWNTO end [STEP step]:
//   F   JMPNEVER step-slot, body-slot, exit-slot
//   F+4 v = start
//   L   push v; end; LE|GE; JMPNEIC body-slot; JMPIC exit-slot
//   S   push v; step; ADD|SUBTRACT; pop v; JMP L
//   B   body ... JMPIC step-slot (NEXT)
UI16 TokPrcParseFOR(STokCONTEXT *psContext, const STokRSRVDKEY *)
{
    STknLINEEXTRACT *pExtract = &psContext->msLineExtract;
    // F is pushed before anything is written, so slots F+1 (step), F+2 (body) and F+3 (exit)
    // follow the JMPNEVER's opcode word.
    UI16 nFor = TokPcwHere(psContext);
    UI16 rc = TokPrcNestPush(psContext, nFor, ETOK_BLOCK_FOR);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    rc = TokPcwWriteN(psContext, TOKOP_JMPNEVER, 0, nullptr, 3);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }

    rc = TknPubGetNextToken(pExtract);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    STokVARDEF sVarDef = {};
    // Any lookup failure is reported as TOK_VARIABLE_EXPECTED, and so is an empty token at the end
    // of the line.
    if (pExtract->mnTokenLen == 0 || RESULT_IS_FAIL(TokExtFindVariable(psContext, pExtract, &sVarDef))) {
        return TOK_VARIABLE_EXPECTED;
    }
    // A computed index is refused, so sVarDef names one fixed element that the later push and pop
    // of v reuse.
    rc = TokPrcCompileAssignment(psContext, &sVarDef, false);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }

    rc = TknPubGetNextToken(pExtract);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    UI16 nKeyword = TokExtKeywordEnum(pExtract);
    if (nKeyword != TOK_KW_TO && nKeyword != TOK_KW_DOWNTO) {
        return TOK_EXPECTED_TO_OR_DOWNTO;
    }
    bool fUp = nKeyword == TOK_KW_TO;

    UI16 nTest = TokPcwHere(psContext);
    rc = TokPcwWritePushAny(psContext, &sVarDef);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    UI16 eVarType = (UI16)(sVarDef.mVarType & ~ZULTYPE_REFTYPE_MASK);
    rc = TokExpCompileExpression(psContext, &eVarType);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // The end expression may have changed eVarType, so it is reset to the loop variable's type
    // without the reference bits before the compare, the jumps and the step are written.
    eVarType = (UI16)(sVarDef.mVarType & ~ZULTYPE_REFTYPE_MASK);
    rc = TokPcwWrite1(psContext, fUp ? TOKOP_LE : TOKOP_GE, eVarType);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // A true test jumps through the body slot and a false one through the exit slot; both targets
    // are patched later.
    const UI16 nBodySlot = (UI16)(nFor + 2);
    rc = TokPcwWriteCondJump(psContext, TOKOP_JMPNEIC, eVarType, &nBodySlot, 1);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    rc = TokPcwWriteJump(psContext, TOKOP_JMPIC, (UI16)(nFor + 3));
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // The step code S starts here; NEXT and CONTINUE reach it through slot F+1.
    rc = TokPrcPatch(psContext, (UI16)(nFor + 1), TokPcwHere(psContext));
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }

    rc = TokPcwWritePushAny(psContext, &sVarDef);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    rc = TknPubPeekToken(pExtract);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // With no STEP the step is an immediate 1.
    if (TokMscIsEndOfStatement(pExtract)) {
        rc = TokPcwWritePushImm(psContext, eVarType, 1);
    } else {
        if (TokExtKeywordEnum(pExtract) != TOK_KW_STEP) {
            return TOK_EXPECTING_STEP;
        }
        TknPubSkipToken(pExtract);
        // A copy of the type is used so that eVarType stays the loop variable's type for the ADD
        // or SUBTRACT.
        UI16 eStepType = eVarType;
        rc = TokExpCompileExpression(psContext, &eStepType);
    }
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // DOWNTO always subtracts the step: FOR i = 10 DOWNTO 1 STEP 2 gives 10, 8, 6, 4, 2, after
    // which 0 fails the GE test.
    rc = TokPcwWrite1(psContext, fUp ? TOKOP_ADD : TOKOP_SUBTRACT, eVarType);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    rc = TokPcwWritePopAny(psContext, &sVarDef);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    rc = TokPcwWriteJump(psContext, TOKOP_JMP, nTest);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // The body starts after the JMP back to L. Example: i = 1 TO 2 tests 1 and 2, which enter the
    // body; the step then makes 3 and the test leaves through the exit slot.
    return TokPrcPatch(psContext, nBodySlot, TokPcwHere(psContext));
}

UI16 TokPrcParseNEXT(STokCONTEXT *psContext, const STokRSRVDKEY *)
{
    UI16 nFor = 0;
    UI16 rc = TokPrcNestPop(psContext, &nFor, ETOK_BLOCK_FOR);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // The jump goes through the step slot, so NEXT runs the step and then the test at L.
    rc = TokPcwWriteJump(psContext, TOKOP_JMPIC, (UI16)(nFor + 1));
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // The exit slot gets the position after NEXT's jump, which is also the target of BREAK.
    return TokPrcPatch(psContext, (UI16)(nFor + 3), TokPcwHere(psContext));
}

// BREAK leaves the innermost loop or SELECT that is not an IF.
UI16 TokPrcParseBREAK(STokCONTEXT *psContext, const STokRSRVDKEY *)
{
    const STokBLOCKINFO *pBlockInfo = TokPrcNestFindNonIf(psContext);
    if (pBlockInfo == nullptr) {
        return TOK_UNEXPECTED_BREAK;
    }
    UI16 nOffset = pBlockInfo->mCodeOffset;
    // Only the innermost non-IF block counts, so a BREAK in an IF inside a loop leaves that loop,
    // and the IF entries are skipped.
    switch (TokPrcBlockType(pBlockInfo)) {
    case ETOK_BLOCK_WHILE:
        return TokPcwWriteJump(psContext, TOKOP_JMPIC, (UI16)(nOffset + 1));
    case ETOK_BLOCK_DO:
        // A DO entry stores its body start, so its exit slot lies one word before it.
        return TokPcwWriteJump(psContext, TOKOP_JMPIC, (UI16)(nOffset - 1));
    case ETOK_BLOCK_FOR:
        return TokPcwWriteJump(psContext, TOKOP_JMPIC, (UI16)(nOffset + 3));
    case ETOK_BLOCK_SELECT_START:
    case ETOK_BLOCK_CASE:
    case ETOK_BLOCK_CASE_ELSE: {
        UI16 nSelect = 0;
        // The SELECT entry is found below the CASE entry found above; it is the word after the
        // SELECT's offset that serves as the jump target.
        UI16 rc = TokPrcNestFindSelect(psContext, &nSelect, true);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        return TokPcwWriteJump(psContext, TOKOP_JMPIC, (UI16)(nSelect + 1));
    }
    default:
        return TOK_UNEXPECTED_BREAK;
    }
}

// CONTINUE goes on with the next pass of the innermost loop; a DO goes back
// to its first statement without testing.
UI16 TokPrcParseCONTINUE(STokCONTEXT *psContext, const STokRSRVDKEY *)
{
    const STokBLOCKINFO *pBlockInfo = TokPrcNestFindNonIf(psContext);
    if (pBlockInfo == nullptr) {
        return TOK_UNEXPECTED_CONTINUE;
    }
    UI16 nOffset = pBlockInfo->mCodeOffset;
    // A CASE or SELECT as the innermost non-IF block ends in the default, even when a loop
    // encloses it.
    switch (TokPrcBlockType(pBlockInfo)) {
    case ETOK_BLOCK_WHILE:
        return TokPcwWriteJump(psContext, TOKOP_JMPIC, (UI16)(nOffset + 2));
    case ETOK_BLOCK_DO:
        // A DO jumps straight to its body start D, so the UNTIL or DOWHILE test is skipped for
        // that pass.
        return TokPcwWriteJump(psContext, TOKOP_JMP, nOffset);
    case ETOK_BLOCK_FOR:
        return TokPcwWriteJump(psContext, TOKOP_JMPIC, (UI16)(nOffset + 1));
    default:
        return TOK_UNEXPECTED_CONTINUE;
    }
}
