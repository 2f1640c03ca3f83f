// SELECT [type] selector / CASE values / ... / CASE ELSE / ENDSELECT.
//
//   P0  JMPNEVER exit-slot, first-case-slot
//   P1  JMP P3
//   P2  selector; SELECT t, P0+2
//   P3  statements before the first CASE; JMP P2
//   C1  first test (P0+2 holds C1); its statements; JMPIC P0+1
//   C2  next test (the link of C1 holds C2) ...
//   CE  CASEELSE; its statements
//   X   after ENDSELECT (P0+1 holds X)

#include "tokselect.h"

#include "devreport.h"
#include "resultcodes.h"
#include "tkspublic.h"
#include "tokblock.h"
#include "tokformat.h"
#include "toklookup.h"
#include "tokopcode.h"
#include "tokparsefuncs.h"
#include "tokwriter.h"
#include "zugpublic.h"
#include "zultypes.h"

namespace {

// Word 0 of a long-form CASE before its length word is known.
constexpr UI16 CASE_LIST_HEAD_WORDS = 3;

// Only ZULTYPE_ULONG compares as unsigned. There -1 (0xFFFFFFFF) is above 1, while every other
// type puts it below.
bool LessOrEqual(UI16 eVarType, I32 a, I32 b)
{
    return eVarType == ZULTYPE_ULONG ? (UI32)a <= (UI32)b : a <= b;
}

// Both ends are inclusive, so with low 3 and high 7 the values 3 and 7 are both in range.
bool InRange(UI16 eVarType, I32 nValue, I32 nLow, I32 nHigh)
{
    return LessOrEqual(eVarType, nLow, nValue) && LessOrEqual(eVarType, nValue, nHigh);
}

// Reads one constant expression and refuses one outside the selector's type with
// TOK_CONSTANT_OUTOF_RANGE. The expression's own failure code is passed on.
UI16 GetCaseValue(STokCONTEXT *psContext, UI16 eVarType, I32 *pnValue)
{
    UI16 rc = TokExpGetConstExpr(psContext, pnValue);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    return TokMscIsValueInTypeRange(eVarType, *pnValue) ? SUCCESS : TOK_CONSTANT_OUTOF_RANGE;
}

// Closes the statements before this CASE: the selector's branch (first CASE)
// or the previous CASE's, whose link word then gets this position.
UI16 CloseBranchBefore(STokCONTEXT *psContext, STokBLOCKINFO *pBlockInfo, UI16 nSelectPos)
{
    UI16 rc;
    // For the first CASE, the statements before it jump back to the selector's code at mCodeOffset
    // (P2). The first-case slot at SELECT+2 then gets this position, and the block becomes CASE
    // with the high byte of mInfo kept.
    if (TokPrcBlockType(pBlockInfo) == ETOK_BLOCK_SELECT_START) {
        rc = TokPcwWriteJump(psContext, TOKOP_JMP, pBlockInfo->mCodeOffset);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        rc = TokPrcPatch(psContext, (UI16)(nSelectPos + 2), TokPcwHere(psContext));
        pBlockInfo->mInfo = (UI16)((pBlockInfo->mInfo & 0xFF00) | ETOK_BLOCK_CASE);
        return rc;
    }
    // For a later CASE, the previous branch ends with JMPIC through the exit slot SELECT+1, which
    // ENDSELECT patches.
    rc = TokPcwWriteJump(psContext, TOKOP_JMPIC, (UI16)(nSelectPos + 1));
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // mCodeOffset is the word before the previous test's link. For the short forms that is the
    // test itself, with its link at word 1. For a list it is test+1, with its link at word 2. One
    // increment reaches the link in both layouts.
    pBlockInfo->mCodeOffset++;
    return TokPrcPatch(psContext, pBlockInfo->mCodeOffset, TokPcwHere(psContext));
}

// A CASE test as read back from the file.
struct SCaseTest
{
    UI16 mnOpcode;
    UI16 mnContext;
    UI16 mnLen;        // length nibble, 0 for a list
    UI16 mnLink;
    UI16 mnValuesPos;
    UI16 mnValueWords;
};

UI16 ReadCaseTest(STokCONTEXT *psContext, UI16 nPos, SCaseTest *pTest)
{
    PCODE aWords[3] = {0, 0, 0};
    UI16 rc = TksPubReadWords(psContext->mpFile, nPos, aWords, 3);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    pTest->mnOpcode = TokFmtOpcode(aWords[0]);
    pTest->mnContext = TokFmtContext(aWords[0]);
    pTest->mnLen = TokFmtLen(aWords[0]);
    // In the short form the length nibble counts the whole test. A range of length 6 therefore has
    // its link at word 1 and 4 value words from test+2.
    if (pTest->mnLen != 0) {
        pTest->mnLink = aWords[1];
        pTest->mnValuesPos = (UI16)(nPos + 2);
        pTest->mnValueWords = (UI16)(pTest->mnLen - 2);
    } else {
        pTest->mnLink = aWords[2];
        pTest->mnValuesPos = (UI16)(nPos + 3);
        pTest->mnValueWords = (UI16)(aWords[1] - 2);
    }
    return SUCCESS;
}

UI16 ReadCaseValue(STokCONTEXT *psContext, UI16 eVarType, UI16 nPos, I32 *pnValue)
{
    PCODE aWords[2] = {0, 0};
    UI16 rc = TksPubReadWords(psContext->mpFile, nPos, aWords, 2);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    *pnValue = TokPrcCaseValueToNative(eVarType, aWords);
    return SUCCESS;
}

// A new single value or list against one earlier test.
UI16 TokPrcCheckValuesAgainstCase(STokCONTEXT *psContext, UI16 eVarType, const SCaseTest *pOld,
                                  const I32 *pnValues, UI16 nValues)
{
    // An earlier range covers a new value when low <= value <= high.
    if (pOld->mnOpcode == TOKOP_CASERANGE) {
        I32 nLow = 0;
        I32 nHigh = 0;
        UI16 rc = ReadCaseValue(psContext, eVarType, pOld->mnValuesPos, &nLow);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        rc = ReadCaseValue(psContext, eVarType, (UI16)(pOld->mnValuesPos + 2), &nHigh);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        for (UI16 n = 0; n < nValues; n++) {
            if (InRange(eVarType, pnValues[n], nLow, nHigh)) {
                return TOK_CASE_DUPLICATE;
            }
        }
        return SUCCESS;
    }
    // Otherwise the earlier test holds one value or a list. Each stored pair is compared for
    // equality with every new value.
    for (UI16 nWord = 0; nWord + 1 < pOld->mnValueWords; nWord = (UI16)(nWord + 2)) {
        I32 nOld = 0;
        UI16 rc = ReadCaseValue(psContext, eVarType, (UI16)(pOld->mnValuesPos + nWord), &nOld);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        for (UI16 n = 0; n < nValues; n++) {
            if (pnValues[n] == nOld) {
                return TOK_CASE_DUPLICATE;
            }
        }
    }
    return SUCCESS;
}

// A new range against one earlier test.
UI16 TokPrcCheckRangeAgainstCase(STokCONTEXT *psContext, UI16 eVarType, const SCaseTest *pOld, I32 nLow, I32 nHigh)
{
    if (pOld->mnOpcode == TOKOP_CASERANGE) {
        I32 nOldLow = 0;
        I32 nOldHigh = 0;
        UI16 rc = ReadCaseValue(psContext, eVarType, pOld->mnValuesPos, &nOldLow);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        rc = ReadCaseValue(psContext, eVarType, (UI16)(pOld->mnValuesPos + 2), &nOldHigh);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        // Two ranges overlap when each starts no later than the other ends. So 1 TO 5 and 5 TO 9
        // are refused, while 1 TO 5 and 6 TO 9 pass.
        bool fOverlap = LessOrEqual(eVarType, nLow, nOldHigh) && LessOrEqual(eVarType, nOldLow, nHigh);
        return fOverlap ? TOK_CASE_DUPLICATE : SUCCESS;
    }
    for (UI16 nWord = 0; nWord + 1 < pOld->mnValueWords; nWord = (UI16)(nWord + 2)) {
        I32 nOld = 0;
        UI16 rc = ReadCaseValue(psContext, eVarType, (UI16)(pOld->mnValuesPos + nWord), &nOld);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        if (InRange(eVarType, nOld, nLow, nHigh)) {
            return TOK_CASE_DUPLICATE;
        }
    }
    return SUCCESS;
}

// Visits the earlier tests from the first one along their links up to the
// new test.
UI16 CheckAgainstChain(STokCONTEXT *psContext, UI16 eVarType, UI16 nFirstPos, UI16 nTestPos, bool fRange,
                       const I32 *pnValues, UI16 nValues)
{
    UI16 nPos = nFirstPos;
    // The walk stops at the new test, which the previous link already names, or at a link still
    // unpatched.
    while (nPos != nTestPos && nPos != TOK_PCODE_PLACEHOLDER) {
        SCaseTest sOld = {};
        UI16 rc = ReadCaseTest(psContext, nPos, &sOld);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        if (fRange) {
            rc = TokPrcCheckRangeAgainstCase(psContext, eVarType, &sOld, pnValues[0], pnValues[1]);
        } else {
            rc = TokPrcCheckValuesAgainstCase(psContext, eVarType, &sOld, pnValues, nValues);
        }
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        nPos = sOld.mnLink;
    }
    return SUCCESS;
}

} // namespace

I32 TokPrcCaseValueToNative(UI16 eVarType, const PCODE *pWords)
{
    // For the long types word 0 is the high half. Words 0x0001 and 0x0002 give 0x00010002, which
    // is 65538.
    if (eVarType == ZULTYPE_ULONG || eVarType == ZULTYPE_SLONG) {
        return (I32)(((UI32)pWords[0] << 16) | pWords[1]);
    }
    return (I32)(((UI32)pWords[1] << 16) | pWords[0]);
}

UI16 TokPrcParseSELECT(STokCONTEXT *psContext, const STokRSRVDKEY *)
{
    UI16 eVarType = 0;
    UI16 rc = TokPrcGetIntegerType(psContext, &eVarType);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // P0 becomes the SELECT block's mCodeOffset, which CASE and ENDSELECT read back.
    UI16 nSelect = TokPcwHere(psContext);
    rc = TokPrcNestPushTyped(psContext, nSelect, ETOK_BLOCK_SELECT, eVarType);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // JMPNEVER is written with two placeholder operands: P0+1 is the exit slot and P0+2 the
    // first-case slot.
    rc = TokPcwWriteN(psContext, TOKOP_JMPNEVER, 0, nullptr, 2);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    UI16 nJump = TokPcwHere(psContext);
    // P1's target is the code after SELECT (P3), which is known only once the selector is
    // compiled.
    rc = TokPcwWriteJump(psContext, TOKOP_JMP, TOK_PCODE_PLACEHOLDER);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    rc = TokPrcNestPushTyped(psContext, TokPcwHere(psContext), ETOK_BLOCK_SELECT_START, eVarType);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // The expression may change eVarType, so the type is stored again through TokPrcNestSetType.
    rc = TokExpCompileExpression(psContext, &eVarType);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    DEVASSERT(eVarType != ZULTYPE_EMPTY);
    TokPrcNestSetType(psContext, 0, eVarType);
    TokPrcNestSetType(psContext, 1, eVarType);
    // SELECT's operand is nJump-1, which is P0+2, the first-case slot.
    rc = TokPcwWriteSelect(psContext, eVarType, nJump);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // Patches P1's jump so that the statements before the first CASE start right after SELECT.
    return TokPrcPatch(psContext, (UI16)(nJump + 1), TokPcwHere(psContext));
}

UI16 TokPrcParseCASE(STokCONTEXT *psContext, const STokRSRVDKEY *)
{
    STknLINEEXTRACT *pExtract = &psContext->msLineExtract;
    // CASE is accepted only in the SELECT_START block or after another CASE, so no CASE may follow
    // CASE ELSE.
    STokBLOCKINFO *pBlockInfo = TokPrcNestFindNonIf(psContext);
    if (pBlockInfo == nullptr || (TokPrcBlockType(pBlockInfo) != ETOK_BLOCK_SELECT_START &&
                                  TokPrcBlockType(pBlockInfo) != ETOK_BLOCK_CASE)) {
        return TOK_UNEXPECTED_CASE;
    }
    UI16 rc = TknPubPeekToken(pExtract);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    if (pExtract->mnTokenLen == 0) {
        return TOK_INCOMPLETE_STATEMENT;
    }
    UI16 nSelect = 0;
    rc = TokPrcNestFindSelect(psContext, &nSelect, false);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    if (TokExtKeywordEnum(pExtract) == TOK_KW_ELSE) {
        // CASE ELSE needs at least one CASE before it.
        if (TokPrcBlockType(pBlockInfo) != ETOK_BLOCK_CASE) {
            return TOK_MISSING_CASE_XX;
        }
        TknPubSkipToken(pExtract);
        return TokPrcParseCASEELSE(psContext, pBlockInfo, nSelect);
    }
    UI16 nTest = 0;
    rc = TokPrcParseCaseValues(psContext, pBlockInfo, nSelect, &nTest);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // The duplicate check runs after the test is written and reads it back from the file.
    return TokPrcCheckCaseDuplicates(psContext, TokPrcBlockVarType(pBlockInfo), nSelect, nTest);
}

UI16 TokPrcParseCASEELSE(STokCONTEXT *psContext, STokBLOCKINFO *pBlockInfo, UI16 nSelectPos)
{
    UI16 rc = CloseBranchBefore(psContext, pBlockInfo, nSelectPos);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // The high byte of mInfo is kept. CASE_ELSE is what ENDSELECT requires.
    pBlockInfo->mInfo = (UI16)((pBlockInfo->mInfo & 0xFF00) | ETOK_BLOCK_CASE_ELSE);
    return TokPcwWrite1(psContext, TOKOP_CASEELSE, 0);
}

// CASE v, CASE lo TO hi, CASE v1, v2, ...  A ":" ends the values like the
// end of the line, so statements may follow on the same line.
UI16 TokPrcParseCaseValues(STokCONTEXT *psContext, STokBLOCKINFO *pBlockInfo, UI16 nSelectPos, UI16 *pnTestPos)
{
    STknLINEEXTRACT *pExtract = &psContext->msLineExtract;
    UI16 eVarType = TokPrcBlockVarType(pBlockInfo);
    I32 nLow = 0;
    I32 nHigh = 0;
    UI16 rc = GetCaseValue(psContext, eVarType, &nLow);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    rc = TknPubPeekToken(pExtract);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    enum { SINGLE, RANGE, LIST } eForm = SINGLE;
    // The token after the first value picks the form: end of statement, TO or a comma.
    if (TokMscIsEndOfStatement(pExtract)) {
        eForm = SINGLE;
    } else if (RbfPubIsEqualCStrNoCase(&pExtract->msToken, "TO")) {
        eForm = RANGE;
    } else if (TokMscIsToken(pExtract, ",")) {
        eForm = LIST;
    } else {
        return TOK_UNEXPECTED_TOKEN_IN_CMD;
    }
    if (eForm != SINGLE) {
        TknPubSkipToken(pExtract);
    }
    if (eForm == RANGE) {
        rc = GetCaseValue(psContext, eVarType, &nHigh);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        // high must be strictly above low. Both 5 TO 5 and 7 TO 3 give TOK_ILLEGAL_CASE_RANGE.
        if (LessOrEqual(eVarType, nHigh, nLow)) {
            return TOK_ILLEGAL_CASE_RANGE;
        }
    }

    // For the single and range forms, every value is read and checked before any word is written.
    rc = CloseBranchBefore(psContext, pBlockInfo, nSelectPos);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    UI16 nTest = TokPcwHere(psContext);
    // The next CASE's CloseBranchBefore adds one to this to reach the link.
    pBlockInfo->mCodeOffset = nTest;
    *pnTestPos = nTest;

    if (eForm == SINGLE) {
        return TokPcwWriteCase(psContext, TOKOP_CASE, eVarType, (UI32)nLow, 0);
    }
    if (eForm == RANGE) {
        return TokPcwWriteCase(psContext, TOKOP_CASERANGE, eVarType, (UI32)nLow, (UI32)nHigh);
    }

    // A list first writes three placeholders (head, count, link) and then its values. The head and
    // count are patched at the end.
    rc = TokPcwReserveWords(psContext, CASE_LIST_HEAD_WORDS);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    rc = TokPcwWriteValue(psContext, eVarType, (UI32)nLow);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // Counts value words, two per value. CASE 1, 2, 3 ends with 6, and the count word gets 8.
    UI32 nValueWords = 2;
    for (;;) {
        I32 nValue = 0;
        rc = GetCaseValue(psContext, eVarType, &nValue);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        rc = TokPcwWriteValue(psContext, eVarType, (UI32)nValue);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        nValueWords += 2;
        rc = TknPubPeekToken(pExtract);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        if (TokMscIsEndOfStatement(pExtract)) {
            break;
        }
        if (!TokMscIsToken(pExtract, ",")) {
            return TOK_UNEXPECTED_TOKEN_IN_CMD;
        }
        TknPubSkipToken(pExtract);
    }
    // A length nibble of 0 marks the long form for ReadCaseTest.
    rc = TokPrcPatch(psContext, nTest, TokFmtWord(TOKOP_CASE, eVarType, 0));
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    pBlockInfo->mCodeOffset = (UI16)(nTest + 1);
    return TokPrcPatch(psContext, (UI16)(nTest + 1), (UI16)(nValueWords + 2));
}

UI16 TokPrcCheckCaseDuplicates(STokCONTEXT *psContext, UI16 eVarType, UI16 nSelectPos, UI16 nTestPos)
{
    PCODE nFirst = TOK_PCODE_PLACEHOLDER;
    // When the first-case slot already holds the new test's position, this is the first CASE and
    // nothing is compared.
    UI16 rc = TksPubReadWords(psContext->mpFile, (UI16)(nSelectPos + 2), &nFirst, 1);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    if (nFirst == nTestPos) {
        return SUCCESS;
    }
    SCaseTest sNew = {};
    rc = ReadCaseTest(psContext, nTestPos, &sNew);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    DEVASSERT(sNew.mnValueWords >= 2);
    DEVASSERT(sNew.mnContext == eVarType);
    bool fRange = sNew.mnOpcode == TOKOP_CASERANGE;
    if (fRange) {
        DEVASSERT(sNew.mnLen == 2 * 2 + 2);
    }
    // One I32 per value: 2 for a range (low and high), 3 for a list of 6 value words.
    UI16 nValues = (UI16)(sNew.mnValueWords / 2);
    I32 *pnValues = (I32 *)ZugPubMalloc((UI32)nValues * sizeof(I32));
    if (pnValues == nullptr) {
        return MALLOC_FAIL;
    }
    // The loop stops at the first failed read. That code is returned after the buffer is freed.
    for (UI16 n = 0; n < nValues && !RESULT_IS_FAIL(rc); n++) {
        rc = ReadCaseValue(psContext, eVarType, (UI16)(sNew.mnValuesPos + 2 * n), &pnValues[n]);
    }
    if (!RESULT_IS_FAIL(rc)) {
        rc = CheckAgainstChain(psContext, eVarType, nFirst, nTestPos, fRange, pnValues, nValues);
    }
    ZugPubFree(&pnValues);
    return rc;
}

UI16 TokPrcParseENDSELECT(STokCONTEXT *psContext, const STokRSRVDKEY *)
{
    const STokBLOCKINFO *pBlockInfo = TokPrcNestFindNonIf(psContext);
    if (pBlockInfo == nullptr) {
        return TOK_BLOCK_END_MISMATCH;
    }
    if (TokPrcBlockType(pBlockInfo) != ETOK_BLOCK_CASE_ELSE) {
        return TOK_MISSING_CASE_ELSE;
    }
    UI16 rc = TokPrcNestPopAny(psContext);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    pBlockInfo = TokPrcNestFindNonIf(psContext);
    if (pBlockInfo == nullptr || TokPrcBlockType(pBlockInfo) != ETOK_BLOCK_SELECT) {
        return TOK_BLOCK_END_MISMATCH;
    }
    // nSelect is P0. Its exit slot P0+1 gets the position after ENDSELECT, which every JMPIC goes
    // through.
    UI16 nSelect = pBlockInfo->mCodeOffset;
    rc = TokPrcNestPopAny(psContext);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    return TokPrcPatch(psContext, (UI16)(nSelect + 1), TokPcwHere(psContext));
}
