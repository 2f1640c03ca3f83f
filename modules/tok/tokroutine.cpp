// ENDSUB, ENDFUNC, EXITSUB, EXITFUNC, ONERROR/ONFATALERROR, ONEVENT,
// WAITEVENT and THROWEVENT.

#include "tokroutine.h"

#include <cstring>

#include "devreport.h"
#include "resultcodes.h"
#include "tkspublic.h"
#include "tokblock.h"
#include "tokevents.h"
#include "tokexpr.h"
#include "tokformat.h"
#include "toklookup.h"
#include "tokopcode.h"
#include "tokparsefuncs.h"
#include "tokwriter.h"
#include "zugpublic.h"
#include "zultypes.h"

namespace {

// The mode becomes the ONERROR opcode's first operand; only REDO and NEXT carry a handler.
constexpr UI16 ONERROR_MODE_REDO = 0;
constexpr UI16 ONERROR_MODE_NEXT = 1;
constexpr UI16 ONERROR_MODE_EXIT = 2;
// THROWEVENT writes this value as its context operand for every event.
constexpr UI16 THROWEVENT_CONTEXT = 15;

// A SUB is an open routine whose return type is ZULTYPE_ILLEGAL. TokPrsEndRoutine resets the type
// to 0, so this test only means something while TokMscInRoutine holds.
bool InSub(const STokCONTEXT *psContext) { return psContext->msCurrentRoutine.meRetType == ZULTYPE_ILLEGAL; }

UI16 NextToken(STokCONTEXT *psContext)
{
    UI16 rc = TknPubGetNextToken(&psContext->msLineExtract);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // A missing token becomes TOK_INCOMPLETE_STATEMENT, so on success callers always have a token.
    return psContext->msLineExtract.mnTokenLen == 0 ? TOK_INCOMPLETE_STATEMENT : SUCCESS;
}

// Nothing may follow, not even ":".
UI16 ExpectEndOfLine(STokCONTEXT *psContext)
{
    UI16 rc = TknPubGetNextToken(&psContext->msLineExtract);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // Unlike TokMscIsEndOfStatement, a ":" here is an error.
    return psContext->msLineExtract.mnTokenLen == 0 ? SUCCESS : TOK_NOT_END_OF_STATEMENT;
}

// The result expression of ENDFUNC and EXITFUNC, of the function's type;
// outside a FUNCTION nothing is read (nInSubCode names the SUB's statement).
UI16 CompileResult(STokCONTEXT *psContext, UI16 nInSubCode)
{
    if (!TokMscInRoutine(psContext)) {
        return TOK_ORPHAN_END_EXIT;
    }
    // In a SUB, nInSubCode is returned as the error, so ENDFUNC there gives TOK_EXPECTED_ENDSUB
    // before any expression is read.
    if (InSub(psContext)) {
        return nInSubCode;
    }
    UI16 eRetType = psContext->msCurrentRoutine.meRetType;
    // A string result is compiled against its exact type; other results use the function's type as
    // the expression's starting type.
    if (eRetType == ZULTYPE_STRING) {
        return TokExpCompileTypedExpr(psContext, eRetType);
    }
    return TokExpCompileExpression(psContext, &eRetType);
}

// Reads a handler's record and checks it; the file position is put back in
// every case. fFunction: a FUNCTION that returns SLONG and takes pLetters;
// else a SUB that takes nothing.
UI16 CheckHandler(STokCONTEXT *psContext, UI16 nRecordPos, bool fFunction, const char *pLetters)
{
    // The saved position is restored even after a failure. A failed restore is reported only when
    // no earlier error is already being returned.
    SFsaFILE *pFile = psContext->mpFile;
    UI16 nSavedPos = TksPubGetFilePos(pFile);
    if (!TksPubSetFilePos(pFile, nRecordPos)) {
        return TOK_FILE_SEEK_ERROR;
    }
    UI16 rc = SUCCESS;
    // The record buffer is freed before the file position is restored, on every path that
    // allocated it.
    PCODE *pPCode = (PCODE *)ZugPubMalloc(TOK_RECORD_BUF_WORDS * sizeof(PCODE));
    if (pPCode == nullptr) {
        rc = MALLOC_FAIL;
    } else {
        UI16 nWords = TOK_RECORD_BUF_WORDS;
        rc = TksPubReadPcode(pFile, pPCode, &nWords);
        if (!RESULT_IS_FAIL(rc)) {
            // An event handler must return SLONG; then the arguments are checked, reading on from
            // where the label record ended.
            if (fFunction && pPCode[TOK_LBL_IDX_RET_TYPE] != ZULTYPE_SLONG) {
                rc = TOK_INCOMPATIBLE_ROUTINE;
            } else if (!TokPrsCheckRoutineArgs(psContext, nRecordPos, pLetters, pPCode, nWords)) {
                rc = TOK_INCOMPATIBLE_ROUTINE;
            }
        }
        ZugPubFree(&pPCode);
    }
    if (!TksPubSetFilePos(pFile, nSavedPos) && !RESULT_IS_FAIL(rc)) {
        rc = TOK_FILE_SEEK_ERROR;
    }
    return rc;
}

} // namespace

// pLetters holds one type letter per argument. Each argument is a DIM record that follows the
// label record and is read in turn from the current file position, so the caller must have just
// read the label record. "" with 0 arguments passes, while "L" with 2 arguments fails.
bool TokPrsCheckRoutineArgs(STokCONTEXT *psContext, UI16, const char *pLetters, const PCODE *pRecord, UI16 nWords)
{
    DEVASSERT(nWords > TOK_LBL_IDX_NUM_ARGS);
    UI16 nArgs = pRecord[TOK_LBL_IDX_NUM_ARGS];
    size_t nLetters = std::strlen(pLetters);
    if (nLetters == 0 && nArgs == 0) {
        return true;
    }
    if (nLetters != nArgs) {
        return false;
    }
    PCODE aArg[TOK_RECORD_BUF_WORDS];
    for (size_t n = 0; n < nLetters; n++) {
        UI16 nRead = TOK_RECORD_BUF_WORDS;
        if (RESULT_IS_FAIL(TksPubReadPcode(psContext->mpFile, aArg, &nRead))) {
            DEVMSG("Should not have happened");
            return false;
        }
        DEVASSERT(TokFmtOpcode(aArg[0]) == TOKOP_DIM);
        DEVASSERT(aArg[TOK_DIM_IDX_ARRAYLEN] == 1);
        DEVASSERT((aArg[TOK_DIM_IDX_TYPE] & 0xFF) != ZULTYPE_EMPTY);
        UI16 eLetterType = ZULTYPE_EMPTY;
        TokPubLetterToType(pLetters[n], &eLetterType);
        // Only the low byte of the DIM type is compared with the letter's type.
        if (eLetterType != (aArg[TOK_DIM_IDX_TYPE] & 0xFF)) {
            return false;
        }
    }
    return true;
}

UI16 TokPrsEndRoutine(STokCONTEXT *psContext, UI16 nOpcode)
{
    if (!TokMscInRoutine(psContext)) {
        return TOK_ORPHAN_END_EXIT;
    }
    // The checks run in order: an open routine, the end keyword matching SUB or FUNCTION, no open
    // block (a top of -1 means an empty nest), and both local frames under 0x8000.
    if (!InSub(psContext) && nOpcode != TOKOP_ENDFUNC) {
        return TOK_EXPECTED_ENDFUNC;
    }
    if (InSub(psContext) && nOpcode != TOKOP_ENDSUB) {
        return TOK_EXPECTED_ENDSUB;
    }
    if (psContext->mpNest != nullptr && psContext->mpNest->mTos != -1) {
        return TOK_OPEN_CODE_BLOCK;
    }
    if (psContext->mnSimpleLocalSize >= 0x8000) {
        return TOK_LOCAL_SIMPLE_FRAME_OVERFLOW;
    }
    if (psContext->mnComplexLocalSize >= 0x8000) {
        return TOK_LOCAL_COMPLEX_FRAME_OVERFLOW;
    }
    UI16 nRecordPos = psContext->msCurrentRoutine.mnLabelPos;
    // The end opcode carries the routine's record position.
    UI16 rc = TokPcwWrite2(psContext, nOpcode, 0, nRecordPos);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // The jump in front of the record skips the routine, this end included.
    rc = TokPrcPatch(psContext, (UI16)(nRecordPos - 1), psContext->mnPcodeWords);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // The simple frame is rounded up to even before it is patched, so 5 is stored as 6.
    rc = TokPrcPatch(psContext, (UI16)(nRecordPos + TOK_LBL_IDX_SIMPLE_LOCAL),
                     (UI16)(psContext->mnSimpleLocalSize + (psContext->mnSimpleLocalSize & 1)));
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    rc = TokPrcPatch(psContext, (UI16)(nRecordPos + TOK_LBL_IDX_COMPLEX_LOCAL), psContext->mnComplexLocalSize);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // This closes the routine and empties the local variable chain, so later lookups search only
    // the globals.
    psContext->msCurrentRoutine.mnLabelPos = 0;
    psContext->msCurrentRoutine.meRetType = 0;
    psContext->msLocalVars.mnFirst = TOK_PCODE_PLACEHOLDER;
    psContext->msLocalVars.mnLastLink = TOK_PCODE_PLACEHOLDER;
    psContext->mpVarChain = &psContext->msGlobalVars;
    return SUCCESS;
}

// Unlike the end, an exit checks neither open blocks nor frames and patches nothing, so it may
// appear anywhere inside the routine.
UI16 TokPrsExitRoutine(STokCONTEXT *psContext, UI16 nOpcode)
{
    if (!TokMscInRoutine(psContext)) {
        return TOK_ORPHAN_END_EXIT;
    }
    if (!InSub(psContext) && nOpcode != TOKOP_EXITFUNC) {
        return TOK_EXPECTED_EXITFUNC;
    }
    if (InSub(psContext) && nOpcode != TOKOP_EXITSUB) {
        return TOK_EXPECTED_EXITSUB;
    }
    return TokPcwWrite2(psContext, nOpcode, 0, psContext->msCurrentRoutine.mnLabelPos);
}

UI16 TokPrsParseENDSUB(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey)
{
    return TokPrsEndRoutine(psContext, pRsrvdKey->mpPrimKeyInfo->mnId);
}

UI16 TokPrsParseEXITSUB(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey)
{
    return TokPrsExitRoutine(psContext, pRsrvdKey->mpPrimKeyInfo->mnId);
}

UI16 TokPrsParseENDFUNC(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey)
{
    // The result expression is written before the end opcode, so it comes first in the code.
    UI16 rc = CompileResult(psContext, TOK_EXPECTED_ENDSUB);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    return TokPrsEndRoutine(psContext, pRsrvdKey->mpPrimKeyInfo->mnId);
}

UI16 TokPrsParseEXITFUNC(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey)
{
    UI16 rc = CompileResult(psContext, TOK_EXPECTED_EXITSUB);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    return TokPrsExitRoutine(psContext, pRsrvdKey->mpPrimKeyInfo->mnId);
}

// Reads the handler's name and finds it: an error handler must be a SUB,
// an event handler a FUNCTION, with the arguments its event hands over.
static UI16 TakeHandler(STokCONTEXT *psContext, UI16 nMissingCode, bool fFunction, const char *pArgs,
                        UI16 *pnOffset)
{
    // A missing label is reported with the caller's code, so errors and events get their own
    // messages.
    UI16 rc = NextToken(psContext);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    STokCODELABELINFO sLabelInfo = {};
    rc = TokExtFindLabel(psContext, &psContext->msLineExtract, &sLabelInfo);
    if (rc == TOK_LABEL_MISSING) {
        return nMissingCode;
    }
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // An error handler passes no argument letters, so it must be a SUB with no arguments.
    if (fFunction && sLabelInfo.eType == ETOK_LABEL_TYPE_SUB) {
        return TOK_TOKEN_IS_NOT_FUNCTION;
    }
    if (!fFunction && sLabelInfo.eType == ETOK_LABEL_TYPE_FUNCTION) {
        return TOK_TOKEN_IS_NOT_SUBROUTINE;
    }
    rc = CheckHandler(psContext, sLabelInfo.mLabelOffset, fFunction, pArgs);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    *pnOffset = sLabelInfo.mLabelOffset;
    return SUCCESS;
}

// ONERROR REDO|NEXT handler, ONERROR EXIT (ONFATALERROR alike).
UI16 TokPrsParseONERROR(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey)
{
    STknLINEEXTRACT *pExtract = &psContext->msLineExtract;
    UI16 nOpcode = pRsrvdKey->mpPrimKeyInfo->mnId;
    UI16 rc = NextToken(psContext);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    UI16 nMode;
    // The mode keyword is matched without regard to case; any other word is a syntax error.
    if (RbfPubIsEqualCStrNoCase(&pExtract->msToken, "REDO")) {
        nMode = ONERROR_MODE_REDO;
    } else if (RbfPubIsEqualCStrNoCase(&pExtract->msToken, "NEXT")) {
        nMode = ONERROR_MODE_NEXT;
    } else if (RbfPubIsEqualCStrNoCase(&pExtract->msToken, "EXIT")) {
        nMode = ONERROR_MODE_EXIT;
    } else {
        return TOK_SYNTAX_ERROR;
    }
    // EXIT has no handler, must end the line and is written with the mode alone.
    if (nMode == ONERROR_MODE_EXIT) {
        rc = ExpectEndOfLine(psContext);
        if (RESULT_IS_FAIL(rc)) {
            return rc;
        }
        return TokPcwWrite1(psContext, nOpcode, nMode);
    }
    UI16 nHandler = 0;
    rc = TakeHandler(psContext, TOK_UNKNOWN_ERRHANDLER, false, "", &nHandler);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    return TokPcwWrite2(psContext, nOpcode, nMode, nHandler);
}

// ONEVENT event CALL handler, ONEVENT event DISABLE.
UI16 TokPrsParseONEVENT(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey)
{
    STknLINEEXTRACT *pExtract = &psContext->msLineExtract;
    UI16 nOpcode = pRsrvdKey->mpPrimKeyInfo->mnId;
    const STokSYMBOLICDEF *pEvent = nullptr;
    bool fMsgEvent = false;
    UI16 rc = TokPrsFindEvent(psContext, &pEvent, &fMsgEvent);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // Message events write context 1 and plain events 0; DISABLE writes 0 in place of the handler
    // offset.
    UI16 nContext = fMsgEvent ? 1 : 0;
    UI16 nValue = (UI16)pEvent->mnSymbolValue;
    rc = NextToken(psContext);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    if (RbfPubIsEqualCStrNoCase(&pExtract->msToken, "DISABLE")) {
        return TokPcwWrite3(psContext, nOpcode, nContext, nValue, 0);
    }
    if (!RbfPubIsEqualCStrNoCase(&pExtract->msToken, "CALL")) {
        return TOK_SYNTAX_ERROR;
    }
    UI16 nHandler = 0;
    // The letters the handler's arguments must match come from the event, through
    // TokPrsMsgEventArgList.
    rc = TakeHandler(psContext, TOK_UNKNOWN_EVENTFUNC, true, TokPrsMsgEventArgList(pEvent, fMsgEvent), &nHandler);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    return TokPcwWrite3(psContext, nOpcode, nContext, nValue, nHandler);
}

// WAITEVENT, then a JMPNE back to it.
UI16 TokPrsParseWAITEVENT(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey)
{
    // The position is taken before the write, so the conditional jump goes back to the WAITEVENT
    // opcode itself.
    const UI16 nPos = psContext->mnPcodeWords;
    UI16 rc = TokPcwWrite1(psContext, pRsrvdKey->mpPrimKeyInfo->mnId, 0);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    return TokPcwWriteCondJump(psContext, TOKOP_JMPNE, ZULTYPE_SLONG, &nPos, 1);
}

// A plain event's number and a message event's index go out alike.
UI16 TokPrsParseTHROWEVENT(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey)
{
    const STokSYMBOLICDEF *pEvent = nullptr;
    bool fMsgEvent = false;
    UI16 rc = TokPrsFindEvent(psContext, &pEvent, &fMsgEvent);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    rc = ExpectEndOfLine(psContext);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    // The event's symbol value is cut to 16 bits for the operand.
    return TokPcwWrite2(psContext, pRsrvdKey->mpPrimKeyInfo->mnId, THROWEVENT_CONTEXT, (UI16)pEvent->mnSymbolValue);
}
