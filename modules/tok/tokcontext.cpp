/*
 * Creates, resets and tears down the compile context and its compiled file, and reads routine
 * signatures back from a compiled file. TokPubOpenAs allocates the zeroed context and its nesting
 * stack, optionally checks that a default file can be read, resets counters and settings through
 * TokMscResetContext, opens the output at the size that reset computed, and writes the header and
 * script name. Any failure frees everything and leaves the caller's pointer NULL. TokPubClose runs
 * TokMscFinishPcodeFile, which appends the end words and patches sizes and chain heads into the
 * header, then drops the name cache and index, closes the file and frees the context.
 * TokPubGetRoutineInfo and TokPubGetRoutineArgs answer questions about a routine by keyword lookup
 * or by reading label and DIM records back from the file.
 */
#include "tokcontext.h"

#include <cstring>

#include "devreport.h"
#include "resultcodes.h"
#include "tkspublic.h"
#include "tokparsefuncs.h"
#include "toklookup.h"
#include "toknameset.h"
#include "tokopcode.h"
#include "tokwriter.h"
#include "zugpublic.h"
#include "zulpublic.h"

// On success *ppContext receives a zero-filled block stamped with TOK_CONTEXT_MAGIC, which the
// DEVASSERTs of the other entry points check; on failure *ppContext is left untouched.
static UI16 TokPubAllocContext(STokCONTEXT **ppContext)
{
    STokCONTEXT *psContext = (STokCONTEXT *)ZugPubMalloc(sizeof(STokCONTEXT));
    if (psContext == nullptr) {
        return MALLOC_FAIL;
    }
    // Zeroing makes every pointer NULL, so the failure path of TokPubOpenAs can test mpFile and
    // free mpNest without knowing how far opening got.
    memset(psContext, 0, sizeof(STokCONTEXT));
    psContext->mnMagicNumber = TOK_CONTEXT_MAGIC;
    *ppContext = psContext;
    return SUCCESS;
}

static UI16 TokPubAllocNest(STokCONTEXT *psContext)
{
    psContext->mpNest = (STokNEST *)ZugPubMalloc(sizeof(STokNEST));
    if (psContext->mpNest == nullptr) {
        return MALLOC_FAIL;
    }
    memset(psContext->mpNest, 0, sizeof(STokNEST));
    // mTos -1 marks an empty stack; TokPrvEndState treats any other value as a block still open.
    psContext->mpNest->mTos = -1;
    return SUCCESS;
}

static void TokPubFreeNest(STokCONTEXT *psContext)
{
    ZugPubFree(&psContext->mpNest);
}

static void TokPubSetAtCmdWords(STokCONTEXT *psContext, const STokKEYNAME *pAtCmdWords)
{
    psContext->mpAtCmdWords = pAtCmdWords;
}

// Nothing to do before the compiled file is closed; kept as the one place
// where an output post-processing step would go.
static void TokPubOutputCloseHook(STokCONTEXT *psContext, UI16 nFlags)
{
    (void)psContext;
    (void)nFlags;
}

// The reset must run before the file opens, because it computes mnPcodeMaxWords, and the file is
// opened with mnPcodeMaxWords * 2 bytes of room (two bytes per word).
static UI16 TokPubOpenOutput(STokCONTEXT *psContext, UI32 nMediaType, const SRbfRINGBUF *pOutFileName,
                             UI32 maxPCodeSize)
{
    // A TOK_DISK_FULL from the reset stops here, before any file is created.
    UI16 nResult = TokMscResetContext(psContext, nMediaType, maxPCodeSize);
    if (RESULT_IS_FAIL(nResult)) {
        return nResult;
    }
    psContext->mnMediaType = nMediaType;
    UI16 resultCode = SUCCESS;
    psContext->mpFile = FsaPubOpen((I32)nMediaType, pOutFileName, FSA_OPENMODE_READWRITE,
                                   (UI32)psContext->mnPcodeMaxWords * 2, &resultCode);
    if (psContext->mpFile == nullptr) {
        // A NULL file must come with a failing result code, or the caller would take the open as a
        // success.
        DEVASSERT(( (resultCode)>=0x0100));
        return resultCode;
    }
    return SUCCESS;
}

// The close hook runs before the file is closed, and FsaPubClose also clears mpFile through the
// pointer it is given.
static UI16 TokPubCloseOutput(STokCONTEXT *pTokContext)
{
    DEVASSERT(pTokContext->mnMagicNumber == 0x12345678);
    TokPubOutputCloseHook(pTokContext, 0);
    DEVASSERT(pTokContext->mpFile);
    return FsaPubClose(&pTokContext->mpFile);
}

// Creates the file under the same name that SCRIPTNAME records.
UI16 TokPubOpen(UI32 nMediaType, const SRbfRINGBUF *pOutFileName, const char *pFactoryDefault,
                UI32 maxPCodeSize, const STokKEYNAME *pAtCmdWords, STokCONTEXT **ppTokContext)
{
    return TokPubOpenAs(nMediaType, pOutFileName, pOutFileName, pFactoryDefault, maxPCodeSize, pAtCmdWords,
                        ppTokContext);
}

UI16 TokPubOpenAs(UI32 nMediaType, const SRbfRINGBUF *pHostName, const SRbfRINGBUF *pOutFileName,
                  const char *pFactoryDefault, UI32 maxPCodeSize, const STokKEYNAME *pAtCmdWords,
                  STokCONTEXT **ppTokContext)
{
    // maxPCodeSize is a word count between 128 and 0xFFF0; TokMscResetContext asserts the same
    // range.
    DEVASSERT(ppTokContext);
    DEVASSERT(maxPCodeSize>=(128));
    DEVASSERT(maxPCodeSize<=(0xFFF0));
    *ppTokContext = nullptr;

    STokCONTEXT *psContext = nullptr;
    UI16 nResult = TokPubAllocContext(&psContext);
    if (RESULT_IS_FAIL(nResult)) {
        return nResult;
    }
    // The nest is a separate block, so a failure here frees only the context.
    nResult = TokPubAllocNest(psContext);
    if (RESULT_IS_FAIL(nResult)) {
        ZugPubFree(&psContext);
        return nResult;
    }
    *ppTokContext = psContext;
    // The at-command words are kept by pointer, not copied, so the table must outlive the context.
    TokPubSetAtCmdWords(psContext, pAtCmdWords);

    // A default file that cannot be opened turns its open error into the result, and the steps
    // below are skipped.
    if (pFactoryDefault) {
        // Only checked for being readable; nothing of it is used.
        SRbfRINGBUF sName;
        RbfPubInitFromCStr(&sName, pFactoryDefault);
        RbfPubStripQuotes(&sName);
        UI16 resultCode = SUCCESS;
        SFsaFILE *psDefault = FsaPubOpen((I32)nMediaType, &sName, FSA_OPENMODE_READ, 0, &resultCode);
        if (psDefault == nullptr) {
            nResult = resultCode;
        } else {
            FsaPubClose(&psDefault);
        }
    }
    // Each later step runs only while nResult is not a failure, so the first error is the one
    // returned.
    if (!RESULT_IS_FAIL(nResult)) {
        nResult = TokPubOpenOutput(psContext, nMediaType, pHostName, maxPCodeSize);
    }
    if (!RESULT_IS_FAIL(nResult)) {
        nResult = TokMscStartPcodeFile(psContext, pOutFileName);
    }
    // By this point *ppTokContext already holds the context; it is cleared again so that the
    // caller never sees a freed block.
    if (RESULT_IS_FAIL(nResult)) {
        if (psContext->mpFile) {
            FsaPubClose(&psContext->mpFile);
        }
        TokPubFreeNest(psContext);
        ZugPubFree(&psContext);
        *ppTokContext = nullptr;
        return nResult;
    }
    // The name cache is set up only after the file exists, so the failure path above never has
    // cache nodes to free.
    TokPrsV2NameCacheInit(psContext);
    // Without the index lookups walk the file and answer the same.
    TokExtIndexOpen(psContext);
    return SUCCESS;
}

// Returns every per-compile counter, chain head and setting to its start value; the setting maxima
// come back to their defaults, so #SET lines must be compiled again for each file.
UI16 TokMscResetContext(STokCONTEXT *psContext, UI32 nMediaType, UI32 maxPCodeSize)
{
    DEVASSERT(psContext);
    DEVASSERT(psContext->mnMagicNumber==0x12345678);
    DEVASSERT(maxPCodeSize>=(128));
    DEVASSERT(maxPCodeSize<=(0xFFF0));

    psContext->mnPcodeWords = 0;
    psContext->mnSimpleGlobalSize = 0;
    psContext->mnComplexGlobalSize = 0;
    // 0xFFFF (TOK_PCODE_PLACEHOLDER) in both words marks an empty chain, and new DIM records go
    // into the global chain until a routine header switches mpVarChain.
    psContext->msGlobalVars.mnFirst = TOK_PCODE_PLACEHOLDER;
    psContext->msGlobalVars.mnLastLink = TOK_PCODE_PLACEHOLDER;
    psContext->msLocalVars.mnFirst = TOK_PCODE_PLACEHOLDER;
    psContext->msLocalVars.mnLastLink = TOK_PCODE_PLACEHOLDER;
    psContext->mpVarChain = &psContext->msGlobalVars;
    psContext->mnFirstLabel = TOK_PCODE_PLACEHOLDER;
    psContext->mnLastLabelLink = TOK_PCODE_PLACEHOLDER;
    // A label position of 0 means no routine is open, which TokPrvEndState and the DIM space
    // choice rely on.
    psContext->msCurrentRoutine.mnLabelPos = 0;
    TokExtIndexReset(psContext);

    // mpNest is NULL when this runs on a context without a nest; only an existing stack is
    // emptied.
    if (psContext->mpNest) {
        memset(psContext->mpNest, 0, sizeof(STokNEST));
        psContext->mpNest->mTos = -1;
    }

    psContext->mnArgFlags = TOK_DEFAULT_ARG_FLAGS;
    psContext->mnCmpifMask = TOK_DEFAULT_CMPIF_MASK;
    psContext->mnOpStackSize = TOK_DEFAULT_OPSTACK;
    psContext->mnConstStackSize = TOK_DEFAULT_CONSTSTACK;
    psContext->mnSimpleGlobalMax = TOK_DEFAULT_SIMPLE_GLOBAL;
    psContext->mnComplexGlobalMax = TOK_DEFAULT_COMPLEX_GLOBAL;
    psContext->mnSimpleLocalMax = TOK_DEFAULT_SIMPLE_LOCAL;
    psContext->mnComplexLocalMax = TOK_DEFAULT_COMPLEX_LOCAL;
    psContext->mnSimpleArrayMax = TOK_DEFAULT_SIMPLE_ARRAY;
    psContext->mnComplexArrayMax = TOK_DEFAULT_COMPLEX_ARRAY;

    // The capacity in words is the smallest of half the medium's byte limit, maxPCodeSize and
    // TOK_PCODE_LIMIT_WORDS; for example, a 0x8000-byte limit and a maxPCodeSize of 0x1000 give
    // 0x1000 words before the final cap.
    UI32 n = FsaPubGetMaxFileSize((I32)nMediaType) / 2;
    if (n > maxPCodeSize) {
        n = maxPCodeSize;
    }
    psContext->mnPcodeMaxWords = (UI16)(n > TOK_PCODE_LIMIT_WORDS ? TOK_PCODE_LIMIT_WORDS : n);
    // The minimum is tested on n before the TOK_PCODE_LIMIT_WORDS cap, and mnPcodeMaxWords is
    // stored even when TOK_DISK_FULL is returned.
    return n < TOK_PCODE_MIN_WORDS ? TOK_DISK_FULL : SUCCESS;
}

UI16 TokMscStartPcodeFile(STokCONTEXT *psContext, const SRbfRINGBUF *pName)
{
    DEVASSERT(psContext);
    if (psContext == nullptr) {
        return NULL_POINTER;
    }
    DEVASSERT(psContext->mnMagicNumber==0x12345678);
    // The header comes first; TokMscFinishPcodeFile later patches the words at its TOK_HDR_IDX_*
    // positions.
    UI16 nResult = TokPcwWriteHeader(psContext);
    if (RESULT_IS_FAIL(nResult)) {
        return nResult;
    }
    // A NULL or empty name writes no SCRIPTNAME, and the header's result is returned.
    if (pName && RbfPubGetDataLen(pName) > 0) {
        nResult = TokPcwWrite1(psContext, TOKOP_SCRIPTNAME, 0);
        if (RESULT_IS_FAIL(nResult)) {
            return nResult;
        }
        nResult = TokPcwWriteStrConst(psContext, pName);
    }
    return nResult;
}

// A routine still open is reported before an open block, so a routine that also contains an
// unclosed block reports TOK_CANNOT_END_IN_ROUTINE_BLOCK.
static UI16 TokPrvEndState(const STokCONTEXT *psContext)
{
    if (TokMscInRoutine(psContext)) {
        return TOK_CANNOT_END_IN_ROUTINE_BLOCK;
    }
    if (psContext->mpNest->mTos != -1) {
        return TOK_OPEN_CODE_BLOCK;
    }
    return SUCCESS;
}

UI16 TokMscFinishPcodeFile(STokCONTEXT *psContext, bool fInvalidate)
{
    DEVASSERT(psContext);
    if (psContext == nullptr) {
        return NULL_POINTER;
    }
    DEVASSERT(psContext->mnMagicNumber==0x12345678);

    // The end sequence is always written from aEndOps, one word per entry.
    static const UI16 aEndOps[TOK_END_WORDS] = {TOKOP_STATEMENT, TOKOP_END, TOKOP_ENDIMM};
    // A statement that failed half-way may have left bytes past the words
    // counted so far, even an odd number: the end words go after the count.
    if (!TksPubSetFilePos(psContext->mpFile, psContext->mnPcodeWords)) {
        return TOK_FILE_SEEK_ERROR;
    }
    for (UI16 i = 0; i < TOK_END_WORDS; i++) {
        UI16 nResult = TokPcwWrite1(psContext, aEndOps[i], 0);
        if (RESULT_IS_FAIL(nResult)) {
            return nResult;
        }
    }
    // nEnd, taken after the end words, is the file size written into the header.
    SFsaFILE *psFile = psContext->mpFile;
    UI16 nEnd = TksPubGetFilePos(psFile);
    UI16 nAsked = 0;
    UI16 nWritten = 0;
    // Invalidating zeroes the header's opcode word, and that write counts toward the words that
    // must all succeed.
    if (fInvalidate) {
        nAsked++;
        nWritten = (UI16)(nWritten + TokPcwPatchWord(psFile, TOK_HDR_IDX_OPCODE, 0));
    }
    // The patched header words hold the size, both global block sizes and the heads of the
    // global-variable and label chains.
    PCODE aw[TOK_HDR_PATCH_WORDS] = {nEnd, psContext->mnSimpleGlobalSize, psContext->mnComplexGlobalSize,
                                     psContext->msGlobalVars.mnFirst, psContext->mnFirstLabel};
    nAsked = (UI16)(nAsked + TOK_HDR_PATCH_WORDS);
    nWritten = (UI16)(nWritten + TokPcwPatchWords(psFile, TOK_HDR_IDX_FILE_SIZE, aw, TOK_HDR_PATCH_WORDS));
    // Position is restored to nEnd whatever the patches returned, so later reads or writes
    // continue after the end words.
    TksPubSetFilePos(psFile, nEnd);
    if (nWritten != nAsked) {
        return TOK_PCODE_WRITE_ERROR;
    }
    // Even after a complete write, a routine or block still open makes this call fail.
    return TokPrvEndState(psContext);
}

UI16 TokPubCheckEnd(STokCONTEXT *psContext)
{
    DEVASSERT(psContext);
    if (psContext == nullptr) {
        return NULL_POINTER;
    }
    DEVASSERT(psContext->mnMagicNumber==0x12345678);
    return TokPrvEndState(psContext);
}

// Each cleanup step runs even when finishing failed, and *ppTokContext is NULL afterwards.
UI16 TokPubClose(STokCONTEXT **ppTokContext, bool fInvalidate)
{
    DEVASSERT(ppTokContext);
    DEVASSERT(*ppTokContext);
    STokCONTEXT *psContext = *ppTokContext;
    UI16 nResult = TokMscFinishPcodeFile(psContext, fInvalidate);
    TokPrsNameCacheClose(psContext);
    TokExtIndexClose(psContext);
    // A file the host could not complete fails the close as well.
    UI16 nCloseResult = TokPubCloseOutput(psContext);
    // A finishing error takes precedence; the close error is reported only when finishing
    // succeeded.
    if (!RESULT_IS_FAIL(nResult) && RESULT_IS_FAIL(nCloseResult)) {
        nResult = nCloseResult;
    }
    TokPubFreeNest(psContext);
    ZugPubFree(ppTokContext);
    return nResult;
}

// Upper-case letters give value types and lower-case letters give the same types with
// ZULTYPE_REFTYPE_MASK; A and C both give unsigned, and B and D both give signed.
UI16 TokPubLetterToType(char cLetter, UI16 *pType)
{
    switch (cLetter) {
    case 'A':
    case 'C':
        *pType = ZULTYPE_ULONG;
        break;
    case 'B':
    case 'D':
        *pType = ZULTYPE_SLONG;
        break;
    case 'E':
        *pType = ZULTYPE_STRING;
        break;
    case 'a':
    case 'c':
        *pType = ZULTYPE_ULONG | ZULTYPE_REFTYPE_MASK;
        break;
    case 'b':
    case 'd':
        *pType = ZULTYPE_SLONG | ZULTYPE_REFTYPE_MASK;
        break;
    case 'e':
        *pType = ZULTYPE_STRING | ZULTYPE_REFTYPE_MASK;
        break;
    default:
        DEVFAIL("Unknown Type Letter");
    }
    return SUCCESS;
}

// The reference bit is masked off to pick the letter, then restored by the ASCII case offset:
// SLONG with the reference bit gives 'D' + 0x20, which is 'd'.
UI16 TokPubTypeToLetter(UI16 nType, char *pLetter)
{
    char cLetter;
    switch (nType & ~ZULTYPE_REFTYPE_MASK) {
    case ZULTYPE_ULONG:
        cLetter = TOK_ARGLETTER_ULONG;
        break;
    case ZULTYPE_SLONG:
        cLetter = TOK_ARGLETTER_SLONG;
        break;
    case ZULTYPE_STRING:
        cLetter = TOK_ARGLETTER_STRING;
        break;
    default:
        DEVFAIL("Unknown Type");
    }
    if (nType & ZULTYPE_REFTYPE_MASK) {
        cLetter = (char)(cLetter + 0x20);
    }
    *pLetter = cLetter;
    return SUCCESS;
}

// A reserved keyword answers the question without the file; a keyword without primary info, or one
// whose parser is neither built-in SUB nor FUNCTION, gives TOK_NOT_BUILTIN_ROUTINE.
UI16 TokPubGetRoutineInfo(SFsaFILE *psFsaFile, STknLINEEXTRACT *pLineExtract, STokROUTINEINFO *psRoutineInfo)
{
    DEVASSERT(pLineExtract);
    psRoutineInfo->u.mpRsrvdKey = TokExtFindKeyword(pLineExtract);
    if (psRoutineInfo->u.mpRsrvdKey) {
        if (psRoutineInfo->u.mpRsrvdKey->mpPrimKeyInfo == nullptr) {
            return TOK_NOT_BUILTIN_ROUTINE;
        }
        DEVASSERT(psRoutineInfo->u.mpRsrvdKey->mpPrimKeyInfo);
        DEVASSERT(psRoutineInfo->u.mpRsrvdKey->mpPrimKeyInfo->mParseFunc);
        FTokParseFunc fParse = psRoutineInfo->u.mpRsrvdKey->mpPrimKeyInfo->mParseFunc;
        // The kind is told apart by comparing parse-function pointers.
        if (fParse == TokPrsParseBUILTinSUB) {
            psRoutineInfo->meKind = ETOK_ROUTINE_BUILTIN_SUB;
        } else if (fParse == TokPrsParseBUILTinFUNC) {
            psRoutineInfo->meKind = ETOK_ROUTINE_BUILTIN_FUNCTION;
        } else {
            return TOK_NOT_BUILTIN_ROUTINE;
        }
        return SUCCESS;
    }
    // Only user routines need the file; a NULL file gives CMD_NO_SCRIPT_CONTEXT.
    if (psFsaFile == nullptr) {
        return CMD_NO_SCRIPT_CONTEXT;
    }
    PCODE nFirstLabel;
    // The header's first-label word is where the label chain starts, and TokExtReadLabel follows
    // that chain to the name.
    UI16 nResult = TksPubReadWords(psFsaFile, TOK_HDR_IDX_FIRST_LABEL, &nFirstLabel, 1);
    if (RESULT_IS_FAIL(nResult)) {
        return nResult;
    }
    nResult = TokExtReadLabel(psFsaFile, pLineExtract, nFirstLabel, &psRoutineInfo->u.msCodeLabelInfo);
    if (RESULT_IS_FAIL(nResult)) {
        return nResult;
    }
    if (psRoutineInfo->u.msCodeLabelInfo.eType == ETOK_LABEL_TYPE_SUB) {
        psRoutineInfo->meKind = ETOK_ROUTINE_USER_SUB;
    } else {
        DEVASSERT(psRoutineInfo->u.msCodeLabelInfo.eType == ETOK_LABEL_TYPE_FUNCTION);
        psRoutineInfo->meKind = ETOK_ROUTINE_USER_FUNCTION;
    }
    return SUCCESS;
}

// A FUNCTION's return type takes slot 0 with address 0, so the argument letters start at index 1,
// and pChArg always ends in NUL.
UI16 TokPubGetRoutineArgs(SFsaFILE *psFsaFile, const STokCODELABELINFO *pCodeLabelInfo, char *pChArg,
                          UI16 *pArgAddr)
{
    // One record at a time, in a buffer of the caller's frame: this runs
    // for every call of a user routine.
    PCODE aPCode[TOK_RECORD_BUF_WORDS];
    UI16 nWords = 0;
    DEVASSERT(pCodeLabelInfo);
    DEVASSERT(psFsaFile);
    DEVASSERT(pChArg);

    UI16 nResult = SUCCESS;
    UI16 nLetters = 0;
    pChArg[0] = 0;
    // Reading starts at the routine's own record; for a FUNCTION its return-type word gives the
    // first letter.
    if (!TksPubSetFilePos(psFsaFile, pCodeLabelInfo->mLabelOffset)) {
        nResult = TOK_FILE_SEEK_ERROR;
    } else {
        nWords = TOK_RECORD_BUF_WORDS;
        nResult = TksPubReadPcode(psFsaFile, aPCode, &nWords);
    }
    if (!RESULT_IS_FAIL(nResult) && pCodeLabelInfo->eType == ETOK_LABEL_TYPE_FUNCTION) {
        nResult = TokPubTypeToLetter(aPCode[TOK_LBL_IDX_RET_TYPE], &pChArg[nLetters]);
        pArgAddr[nLetters] = 0;
        pChArg[++nLetters] = 0;
    }
    // Each pass reads one argument record; the loop stops at the first failing read.
    for (UI16 i = 0; i < pCodeLabelInfo->mNumArgs && !RESULT_IS_FAIL(nResult); i++) {
        nWords = TOK_RECORD_BUF_WORDS;
        nResult = TksPubReadPcode(psFsaFile, aPCode, &nWords);
        // The argument records follow the routine's record; a name
        // constant in front of one is stepped over.
        if (!RESULT_IS_FAIL(nResult) && TokFmtOpcode(aPCode[0]) == TOKOP_STRCONST) {
            nWords = TOK_RECORD_BUF_WORDS;
            nResult = TksPubReadPcode(psFsaFile, aPCode, &nWords);
        }
        if (RESULT_IS_FAIL(nResult)) {
            break;
        }
        // The records reached here are expected to be the argument DIM records, with a non-empty
        // type word.
        DEVASSERT(((UI16)( (aPCode[0]) & 0xFF ))==128);
        DEVASSERT(aPCode[5]==1);
        DEVASSERT(aPCode[TOK_DIM_IDX_TYPE] != ZULTYPE_EMPTY);
        nResult = TokPubTypeToLetter(aPCode[TOK_DIM_IDX_TYPE], &pChArg[nLetters]);
        pArgAddr[nLetters] = aPCode[TOK_DIM_IDX_ADDRESS];
        pChArg[++nLetters] = 0;
    }
    return nResult;
}

// Frees every list node, then the hash slots; mpNameCache is left NULL so a second call does
// nothing.
UI16 TokPrsNameCacheFree(STokCONTEXT *psContext)
{
    STokNAMECACHE *pNode = psContext->mpNameCache;
    while (pNode) {
        STokNAMECACHE *pNext = pNode->mpNext;
        ZugPubFree(&pNode);
        pNode = pNext;
    }
    psContext->mpNameCache = nullptr;
    TokNameSetFree(&psContext->msNameSet);
    return SUCCESS;
}

UI16 TokPrsNameCacheClose(STokCONTEXT *psContext)
{
    return TokPrsNameCacheFree(psContext);
}

// The cache must be empty; freeing here resets the name set before the first declaration.
UI16 TokPrsV2NameCacheInit(STokCONTEXT *psContext)
{
    DEVASSERT(psContext->mpNameCache==((void*) 0));
    return TokPrsNameCacheFree(psContext);
}

void TokPubPreInit(void) {}
void TokPubPostInit(void) {}
