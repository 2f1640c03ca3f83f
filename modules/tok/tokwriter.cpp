/*
 * Writes p-code words to the context's file. Each instruction is built in an STokPCWINSTR, checked
 * against the room left (mnPcodeMaxWords less mnPcodeWords), written, and only then counted.
 * mnPcodeWords is the position TokPcwHere hands to callers for later patches. Words go out low
 * byte first. Words marked as placeholders are written as erased words, to be filled in by the
 * patch functions. These seek to a position, overwrite the words there and seek back. DIM and
 * label records also form chains, each patching the previous record's link word with its own
 * position.
 */
#include "tokwriter.h"

#include "devreport.h"
#include "resultcodes.h"
#include "tkspublic.h"
#include "tokopcode.h"
#include "zulpublic.h"

// Longest instruction a writer builds in one go (header, records, jumps).
constexpr UI16 TOK_PCW_MAX_INSTR = 16;

// Room is 0 once the count reaches or passes the maximum, so the subtraction never wraps.
static UI16 TokPcwPrvRoom(const STokCONTEXT *psContext)
{
    if (psContext->mnPcodeWords >= psContext->mnPcodeMaxWords) {
        return 0;
    }
    return (UI16)(psContext->mnPcodeMaxWords - psContext->mnPcodeWords);
}

// These are debug checks only: a non-null context whose magic field holds the value checked here.
static void TokPcwPrvCheckContext(const STokCONTEXT *psContext)
{
    DEVASSERT(psContext);
    DEVASSERT(psContext->mnMagicNumber == 0x12345678);
}

// An instruction as it is built before any of it is written: its words,
// which of them go out as placeholders (erased words), and for a STRCONST
// the text packed after them.
struct STokPCWINSTR
{
    PCODE maWords[TOK_PCW_MAX_INSTR];
    // TOK_PCW_MAX_INSTR is 16, so one bit per word fits in 32 bits.
    UI32 mnPlaceholders;        // bit i: word i is a placeholder
    UI16 mnLen;
    const SRbfRINGBUF *mpText;  // upper-cased packed text, or NULL
    // Counted in the instruction's total, although the text is not held in maWords.
    UI16 mnTextWords;
};

// A data word: written as it is, even 0xFFFF.
static void TokPcwPrvAdd(STokPCWINSTR *pInstr, PCODE nWord)
{
    // A word past the limit is asserted in debug builds and dropped otherwise, which shortens the
    // total.
    DEVASSERT(pInstr->mnLen < TOK_PCW_MAX_INSTR);
    if (pInstr->mnLen < TOK_PCW_MAX_INSTR) {
        pInstr->maWords[pInstr->mnLen++] = nWord;
    }
}

static void TokPcwPrvAddPlaceholder(STokPCWINSTR *pInstr)
{
    // The bit is set before the add, so bit i matches the index the word gets.
    if (pInstr->mnLen < TOK_PCW_MAX_INSTR) {
        pInstr->mnPlaceholders |= (UI32)1 << pInstr->mnLen;
    }
    TokPcwPrvAdd(pInstr, TOK_PCODE_PLACEHOLDER);
}

// An operand: 0xFFFF means "not known yet" and goes out as a placeholder.
static void TokPcwPrvAddOperand(STokPCWINSTR *pInstr, PCODE nWord)
{
    if (nWord == TOK_PCODE_PLACEHOLDER) {
        TokPcwPrvAddPlaceholder(pInstr);
    } else {
        TokPcwPrvAdd(pInstr, nWord);
    }
}

// A 32-bit value as two operands, high word first.
static void TokPcwPrvAddLong(STokPCWINSTR *pInstr, UI16 nVarType, UI32 nValue)
{
    // The reference bit is stripped first. 0x00010002 becomes 0x0001 and then 0x0002. A half of
    // 0xFFFF, as in -1, takes the placeholder path.
    UI16 nType = (UI16)(nVarType & ~ZULTYPE_REFTYPE_MASK);
    if (nType != ZULTYPE_ULONG && nType != ZULTYPE_SLONG) {
        DEVFAIL("Unexpected var type");
    }
    TokPcwPrvAddOperand(pInstr, (PCODE)(nValue >> 16));
    TokPcwPrvAddOperand(pInstr, (PCODE)(nValue & 0xFFFF));
}

static UI16 TokPcwPrvTotal(const STokPCWINSTR *pInstr)
{
    return (UI16)(pInstr->mnLen + pInstr->mnTextWords);
}

// Writes the words as built; returns the words the file took.
static UI16 TokPcwPrvPutWords(SFsaFILE *psFile, const STokPCWINSTR *pInstr)
{
    UI16 nWritten = 0;
    UI16 i = 0;
    while (i < pInstr->mnLen) {
        // A placeholder is written on its own through TokPcwWritePlaceholder.
        if (pInstr->mnPlaceholders & ((UI32)1 << i)) {
            nWritten = (UI16)(nWritten + TokPcwWritePlaceholder(psFile));
            i++;
            continue;
        }
        // The data words up to the next placeholder go out in one write, low byte first.
        UI8 baRun[2 * TOK_PCW_MAX_INSTR];
        UI16 nRun = 0;
        while (i + nRun < pInstr->mnLen && !(pInstr->mnPlaceholders & ((UI32)1 << (i + nRun)))) {
            baRun[2 * nRun] = (UI8)(pInstr->maWords[i + nRun] & 0xFF);
            baRun[2 * nRun + 1] = (UI8)(pInstr->maWords[i + nRun] >> 8);
            nRun++;
        }
        // The count added is the items FsaPubWrite reports, so a short write makes nWritten fall
        // below the total.
        nWritten = (UI16)(nWritten + FsaPubWrite(psFile, baRun, nRun, 2));
        i = (UI16)(i + nRun);
    }
    if (pInstr->mpText != nullptr) {
        // The text is packed in upper case, with no minimum length.
        nWritten = (UI16)(nWritten + TokPcwWritePackedString(psFile, pInstr->mpText, true, 0));
    }
    return nWritten;
}

static bool TokPcwPrvHasRoom(const STokCONTEXT *psContext, UI32 nWords)
{
    return TokPcwPrvRoom(psContext) >= nWords;
}

// The common step once the room is checked: every word reaches the file,
// then the words count.
static UI16 TokPcwPrvEmit(STokCONTEXT *psContext, const STokPCWINSTR *pInstr)
{
    // Emit does not check room; every caller must check it first.
    UI16 nTotal = TokPcwPrvTotal(pInstr);
    if (TokPcwPrvPutWords(psContext->mpFile, pInstr) != nTotal) {
        return TOK_PCODE_WRITE_ERROR;
    }
    // The count moves only after a full write, so a failed instruction leaves TokPcwHere
    // unchanged.
    psContext->mnPcodeWords = (UI16)(psContext->mnPcodeWords + nTotal);
    return SUCCESS;
}

// All of it fits, all of it is written, then it counts.
static UI16 TokPcwPrvWriteInstr(STokCONTEXT *psContext, const STokPCWINSTR *pInstr)
{
    if (!TokPcwPrvHasRoom(psContext, TokPcwPrvTotal(pInstr))) {
        return TOK_PCODE_WRITE_OVERRUN;
    }
    return TokPcwPrvEmit(psContext, pInstr);
}

// Word 0 and the operands, each 0xFFFF a placeholder.
static UI16 TokPcwPrvWriteOperands(STokCONTEXT *psContext, PCODE nWord0, const PCODE *pOperands, UI16 nOperands)
{
    STokPCWINSTR sInstr = {};
    TokPcwPrvAddOperand(&sInstr, nWord0);
    for (UI16 i = 0; i < nOperands; i++) {
        // With no operand array, every operand is a placeholder; SELECT's JMPNEVER uses this.
        TokPcwPrvAddOperand(&sInstr, pOperands ? pOperands[i] : TOK_PCODE_PLACEHOLDER);
    }
    return TokPcwPrvWriteInstr(psContext, &sInstr);
}

UI16 TokPcwHere(const STokCONTEXT *psContext)
{
    return psContext->mnPcodeWords;
}

UI16 TokPcwWriteWord(SFsaFILE *psFile, PCODE nWord)
{
    // Little-endian, and returns 1 only when the file took the whole word.
    UI8 baWord[2] = {(UI8)(nWord & 0xFF), (UI8)(nWord >> 8)};
    return FsaPubWrite(psFile, baWord, 1, 2) == 1 ? 1 : 0;
}

UI16 TokPcwWritePlaceholder(SFsaFILE *psFile)
{
    return FsaPubWriteErased(psFile, 1, 2) == 1 ? 1 : 0;
}

UI16 TokPcwPatchWords(SFsaFILE *psFile, UI16 nPos, const PCODE *pWords, UI16 nWords)
{
    // The current position is saved and restored, so appending continues where it was after the
    // patch.
    UI16 nHere = TksPubGetFilePos(psFile);
    TksPubSetFilePos(psFile, nPos);
    UI16 nWritten = 0;
    for (UI16 i = 0; i < nWords; i++) {
        nWritten = (UI16)(nWritten + TokPcwWriteWord(psFile, pWords[i]));
    }
    TksPubSetFilePos(psFile, nHere);
    return nWritten;
}

UI16 TokPcwPatchWord(SFsaFILE *psFile, UI16 nPos, PCODE nWord)
{
    return TokPcwPatchWords(psFile, nPos, &nWord, 1);
}

UI16 TokPcwWritePackedString(SFsaFILE *psFile, const SRbfRINGBUF *pText, bool fUpperCase, UI16 nMinLen)
{
    UI16 nLen = RbfPubGetDataLen(pText);
    // A nonzero nMinLen pads short text. The count is then rounded up to even: text of 5 gives 6
    // bytes (3 words), and with nMinLen 8 it gives 8 bytes (4 words).
    UI32 nCount = (nMinLen != 0 && nMinLen >= nLen) ? nMinLen : nLen;
    nCount = ((nCount + 1) / 2) * 2;
    UI32 nBytes = 0;
    for (UI32 i = 0; i < nCount; i++) {
        UI8 nByte = 0;
        if (i < nLen) {
            nByte = RbfPubGetByte(pText, (UI16)i);
            // Only ASCII a to z are raised. Pad bytes are 0.
            if (fUpperCase && nByte >= 'a' && nByte <= 'z') {
                nByte = (UI8)(nByte - 'a' + 'A');
            }
        }
        nBytes += FsaPubWrite(psFile, &nByte, 1, 1);
    }
    return (UI16)(nBytes / 2);
}

UI16 TokPcwWriteLong(STokCONTEXT *psContext, UI16 nVarType, UI32 nValue)
{
    STokPCWINSTR sInstr = {};
    TokPcwPrvAddLong(&sInstr, nVarType, nValue);
    return TokPcwPrvPutWords(psContext->mpFile, &sInstr);
}

UI16 TokPcwWriteValue(STokCONTEXT *psContext, UI16 nVarType, UI32 nValue)
{
    TokPcwPrvCheckContext(psContext);
    STokPCWINSTR sInstr = {};
    TokPcwPrvAddLong(&sInstr, nVarType, nValue);
    return TokPcwPrvWriteInstr(psContext, &sInstr);
}

UI16 TokPcwWrite1(STokCONTEXT *psContext, UI16 nOpcode, UI16 nContextField)
{
    TokPcwPrvCheckContext(psContext);
    DEVASSERT(nContextField<=( 0x0F ));
    // Word 0 alone, with a length field of 1.
    return TokPcwPrvWriteOperands(psContext, TokFmtWord(nOpcode, nContextField, 1), nullptr, 0);
}

UI16 TokPcwWrite2(STokCONTEXT *psContext, UI16 nOpcode, UI16 nContextField, UI16 nOperand)
{
    TokPcwPrvCheckContext(psContext);
    DEVASSERT(nContextField<=( 0x0F ));
    return TokPcwPrvWriteOperands(psContext, TokFmtWord(nOpcode, nContextField, 2), &nOperand, 1);
}

UI16 TokPcwWrite3(STokCONTEXT *psContext, UI16 nOpcode, UI16 nContextField, UI16 nOperand1, UI16 nOperand2)
{
    TokPcwPrvCheckContext(psContext);
    DEVASSERT(nContextField<=( 0x0F ));
    PCODE aw[2] = {nOperand1, nOperand2};
    return TokPcwPrvWriteOperands(psContext, TokFmtWord(nOpcode, nContextField, 3), aw, 2);
}

UI16 TokPcwWriteN(STokCONTEXT *psContext, UI16 nOpcode, UI16 nContextField, const UI16 *pParms, UI16 nNumOfParms)
{
    TokPcwPrvCheckContext(psContext);
    DEVASSERT(nContextField<=( 0x0F ));
    DEVASSERT(nNumOfParms>0);
    // The length field counts word 0 as well, so at most 14 operands fit its 0x0F limit.
    UI16 nLenField = (UI16)(nNumOfParms + 1);
    DEVASSERT(nLenField<=( 0x0F ));
    return TokPcwPrvWriteOperands(psContext, TokFmtWord(nOpcode, nContextField, nLenField), pParms, nNumOfParms);
}

UI16 TokPcwWriteCondJump(STokCONTEXT *psContext, UI16 nOpcode, UI16 nVarType, const UI16 *pAddrs, UI16 nNumOfAddrs)
{
    TokPcwPrvCheckContext(psContext);
    DEVASSERT(nNumOfAddrs>0);
    DEVASSERT(nVarType < ZULTYPE_COMPLEX_TYPE);
    DEVASSERT(nVarType != ZULTYPE_EMPTY);
    UI16 nLenField = (UI16)(nNumOfAddrs + 1);
    DEVASSERT(nLenField<=( 0x0F ));
    // The variable type goes in the context field of word 0.
    return TokPcwPrvWriteOperands(psContext, TokFmtWord(nOpcode, nVarType, nLenField), pAddrs, nNumOfAddrs);
}

UI16 TokPcwWriteJump(STokCONTEXT *psContext, UI16 nOpcode, UI16 nTarget)
{
    TokPcwPrvCheckContext(psContext);
    return TokPcwPrvWriteOperands(psContext, TokFmtWord(nOpcode, 0, 2), &nTarget, 1);
}

UI16 TokPcwReserveWords(STokCONTEXT *psContext, UI16 nNumOfWords)
{
    TokPcwPrvCheckContext(psContext);
    DEVASSERT(nNumOfWords>0);
    // Room is checked for all the words before any is written.
    if (!TokPcwPrvHasRoom(psContext, nNumOfWords)) {
        return TOK_PCODE_WRITE_OVERRUN;
    }
    UI16 nWritten = 0;
    for (UI16 i = 0; i < nNumOfWords; i++) {
        nWritten = (UI16)(nWritten + TokPcwWritePlaceholder(psContext->mpFile));
    }
    if (nWritten != nNumOfWords) {
        return TOK_PCODE_WRITE_ERROR;
    }
    psContext->mnPcodeWords = (UI16)(psContext->mnPcodeWords + nNumOfWords);
    return SUCCESS;
}

UI16 TokPcwWriteHeader(STokCONTEXT *psContext)
{
    TokPcwPrvCheckContext(psContext);
    if (!TokPcwPrvHasRoom(psContext, TOK_HDR_WORDS)) {
        return TOK_PCODE_WRITE_OVERRUN;
    }
    // The header must be the file's first words.
    if (TksPubGetFilePos(psContext->mpFile) != 0) {
        return TOK_HEADER_POS_NOT_AS_EXPECTED;
    }
    DEVASSERT(gnLangHashWordsLen == 2);
    STokPCWINSTR sInstr = {};
    TokPcwPrvAdd(&sInstr, TOK_HDR_WORD0);
    TokPcwPrvAdd(&sInstr, TOK_HDR_VERSION);
    // The words between the version and the language hash are placeholders for later patches.
    while (sInstr.mnLen < TOK_HDR_IDX_LANG_HASH0) {
        TokPcwPrvAddPlaceholder(&sInstr);
    }
    // The hash words are data, never placeholders, whatever their value.
    TokPcwPrvAdd(&sInstr, gaLangHashWords[0]);
    TokPcwPrvAdd(&sInstr, gaLangHashWords[1]);
    DEVASSERT(sInstr.mnLen == TOK_HDR_WORDS);
    return TokPcwPrvEmit(psContext, &sInstr);
}

UI16 TokPcwWriteStrConst(STokCONTEXT *psContext, const SRbfRINGBUF *pText)
{
    TokPcwPrvCheckContext(psContext);
    UI16 nLen = pText ? RbfPubGetDataLen(pText) : 0;
    UI16 nTextWords = (UI16)((nLen + 1) / 2);
    // Room for the long form is asked also for the short one.
    if (!TokPcwPrvHasRoom(psContext, (UI32)nTextWords + 3)) {
        return TOK_PCODE_WRITE_OVERRUN;
    }
    STokPCWINSTR sInstr = {};
    // In the short form the length field holds text words + 2. The long form writes length 0 and
    // puts that count in its own word. Text "ABC" is 3 bytes and 2 text words.
    if (nTextWords <= TOK_STRCONST_SHORT_MAX_WORDS) {
        TokPcwPrvAdd(&sInstr, TokFmtWord(TOKOP_STRCONST, 0, (UI16)(nTextWords + 2)));
    } else {
        TokPcwPrvAdd(&sInstr, TokFmtWord(TOKOP_STRCONST, 0, 0));
        TokPcwPrvAdd(&sInstr, (PCODE)(nTextWords + 2));
    }
    // The byte count follows, then the text. With no text nothing comes after the count.
    TokPcwPrvAdd(&sInstr, nLen);
    if (nLen > 0) {
        sInstr.mpText = pText;
    }
    sInstr.mnTextWords = nTextWords;
    return TokPcwPrvEmit(psContext, &sInstr);
}

UI16 TokPcwWriteStringLiteral(STokCONTEXT *psContext, SRbfRINGBUF *pLiteral)
{
    TokPcwPrvCheckContext(psContext);
    // Room is checked from the undecoded literal, half its length plus 4.
    UI32 nNeed = (UI32)RbfPubGetDataLen(pLiteral) / 2 + 4;
    if (!TokPcwPrvHasRoom(psContext, nNeed)) {
        return TOK_PCODE_WRITE_OVERRUN;
    }
    UI16 nStart = TksPubGetFilePos(psContext->mpFile);
    // The word count and the byte count are known once the text is decoded.
    STokPCWINSTR sInstr = {};
    // Long-form head. The word count and the byte count are placeholders until the text is
    // written.
    TokPcwPrvAdd(&sInstr, TokFmtWord(TOKOP_STRCONST, 0, 0));
    TokPcwPrvAddPlaceholder(&sInstr);
    TokPcwPrvAddPlaceholder(&sInstr);
    UI16 nResult = TokPcwPrvEmit(psContext, &sInstr);
    if (RESULT_IS_FAIL(nResult)) {
        return nResult;
    }

    UI16 nBytes = 0;
    nResult = TksPubWriteStringToFile(psContext->mpFile, pLiteral, &nBytes, false);
    if (RESULT_IS_FAIL(nResult)) {
        return nResult;
    }
    // An odd byte count gets one zero pad byte, so 5 bytes become 3 words.
    if (nBytes & 1) {
        UI8 nZero = 0;
        if (FsaPubWrite(psContext->mpFile, &nZero, 1, 1) != 1) {
            return TOK_PCODE_WRITE_ERROR;
        }
    }
    UI16 nTextWords = (UI16)((nBytes + 1) / 2);
    psContext->mnPcodeWords = (UI16)(psContext->mnPcodeWords + nTextWords);
    // For 5 bytes the patch writes 5 (3 + 2) and 5 into words 1 and 2.
    PCODE aw[2] = {(PCODE)(nTextWords + 2), nBytes};
    if (TokPcwPatchWords(psContext->mpFile, (UI16)(nStart + 1), aw, 2) != 2) {
        return TOK_PCODE_WRITE_ERROR;
    }
    return SUCCESS;
}

// A record about to be written at the current position joins its chain: the
// previous record's link word gets this position, and the new record's link
// word becomes the one to patch next.
static UI16 TokPcwPrvLinkRecord(STokCONTEXT *psContext, UI16 *pnLastLink, UI16 nLinkIndex, UI16 *pnHere)
{
    UI16 nHere = TksPubGetFilePos(psContext->mpFile);
    // With the last link at 40 and a new record at 100 with link index 1, word 40 gets 100 and 101
    // becomes the last link. At the chain's start no patch is made.
    if (*pnLastLink != TOK_PCODE_PLACEHOLDER) {
        if (TokPcwPatchWord(psContext->mpFile, *pnLastLink, nHere) != 1) {
            return TOK_PCODE_WRITE_ERROR;
        }
    }
    *pnLastLink = (UI16)(nHere + nLinkIndex);
    *pnHere = nHere;
    return SUCCESS;
}

UI16 TokPcwWriteDim(STokCONTEXT *psContext, UI16 nAddress, UI16 nVarType, UI16 *pArrayLenPos, UI16 nSearchHash)
{
    TokPcwPrvCheckContext(psContext);
    DEVASSERT(pArrayLenPos);
    DEVASSERT(psContext->mpVarChain);
    if (!TokPcwPrvHasRoom(psContext, TOK_DIM_WORDS)) {
        return TOK_PCODE_WRITE_OVERRUN;
    }
    UI16 nHere = 0;
    UI16 nResult = TokPcwPrvLinkRecord(psContext, &psContext->mpVarChain->mnLastLink, TOK_DIM_IDX_NEXT, &nHere);
    if (RESULT_IS_FAIL(nResult)) {
        return nResult;
    }
    STokPCWINSTR sInstr = {};
    TokPcwPrvAdd(&sInstr, TOK_DIM_WORD0);
    TokPcwPrvAddPlaceholder(&sInstr);
    TokPcwPrvAdd(&sInstr, nSearchHash);
    TokPcwPrvAdd(&sInstr, nAddress);
    TokPcwPrvAdd(&sInstr, nVarType);
    // A known array length is written as data. Otherwise the word is a placeholder and its
    // position goes back through *pArrayLenPos for the caller to patch.
    if (*pArrayLenPos != 0) {
        DEVASSERT(*pArrayLenPos >= 1);
        TokPcwPrvAdd(&sInstr, *pArrayLenPos);
    } else {
        *pArrayLenPos = (UI16)(nHere + TOK_DIM_IDX_ARRAYLEN);
        TokPcwPrvAddPlaceholder(&sInstr);
    }
    return TokPcwPrvEmit(psContext, &sInstr);
}

UI16 TokPcwWriteLabel(STokCONTEXT *psContext, UI16 nSearchHash, UI16 nOpcode, UI16 nRetType)
{
    TokPcwPrvCheckContext(psContext);
    DEVASSERT(nOpcode == TOKOP_SUB || nOpcode == TOKOP_FUNCTION);
    UI16 nLen = (nOpcode == TOKOP_FUNCTION) ? TOK_FUNCTION_WORDS : TOK_SUB_WORDS;
    if (!TokPcwPrvHasRoom(psContext, nLen)) {
        return TOK_PCODE_WRITE_OVERRUN;
    }
    UI16 nHere = 0;
    UI16 nResult = TokPcwPrvLinkRecord(psContext, &psContext->mnLastLabelLink, TOK_LBL_IDX_NEXT, &nHere);
    if (RESULT_IS_FAIL(nResult)) {
        return nResult;
    }
    STokPCWINSTR sInstr = {};
    TokPcwPrvAdd(&sInstr, TokFmtWord(nOpcode, 0, nLen));
    TokPcwPrvAddPlaceholder(&sInstr);
    TokPcwPrvAdd(&sInstr, nSearchHash);
    // Argument count, code start and the local block sizes come later.
    while (sInstr.mnLen < TOK_LBL_IDX_RET_TYPE) {
        TokPcwPrvAddPlaceholder(&sInstr);
    }
    if (nOpcode == TOKOP_FUNCTION) {
        // ZULTYPE_ILLEGAL leaves the return type as a placeholder.
        TokPcwPrvAddOperand(&sInstr, nRetType == ZULTYPE_ILLEGAL ? TOK_PCODE_PLACEHOLDER : nRetType);
    }
    return TokPcwPrvEmit(psContext, &sInstr);
}

UI16 TokPcwWriteCase(STokCONTEXT *psContext, UI16 nOpcode, UI16 nVarType, UI32 nLowValue, UI32 nHighValue)
{
    TokPcwPrvCheckContext(psContext);
    DEVASSERT(nVarType < ZULTYPE_COMPLEX_TYPE);
    UI16 nSize = ZulPubSizeOfInBaseItems(nVarType);
    // The test length is the value size + 2 (head and link), and a range adds one more value. The
    // link is word 1, which ReadCaseTest in tokselect.cpp expects.
    UI16 nLen = (UI16)(nSize + 2);
    if (nOpcode == TOKOP_CASERANGE) {
        nLen = (UI16)(nLen + nSize);
    }
    if (!TokPcwPrvHasRoom(psContext, nLen)) {
        return TOK_PCODE_WRITE_OVERRUN;
    }
    STokPCWINSTR sInstr = {};
    TokPcwPrvAdd(&sInstr, TokFmtWord(nOpcode, nVarType, nLen));
    TokPcwPrvAddPlaceholder(&sInstr);
    TokPcwPrvAddLong(&sInstr, nVarType, nLowValue);
    if (nOpcode == TOKOP_CASERANGE) {
        TokPcwPrvAddLong(&sInstr, nVarType, nHighValue);
    }
    return TokPcwPrvEmit(psContext, &sInstr);
}

UI16 TokPcwWriteSelect(STokCONTEXT *psContext, UI16 nVarType, UI16 nPos)
{
    TokPcwPrvCheckContext(psContext);
    DEVASSERT(nVarType < ZULTYPE_COMPLEX_TYPE);
    // From TokPrcParseSELECT, nPos is the JMP after the three-word JMPNEVER, so nPos-1 is its
    // first-case slot.
    PCODE nSlot = (PCODE)(nPos - 1);
    return TokPcwPrvWriteOperands(psContext, TokFmtWord(TOKOP_SELECT, nVarType, 2), &nSlot, 1);
}

UI16 TokPcwWriteBuiltinCall(STokCONTEXT *psContext, bool fFunction, UI16 nRoutine, UI16 nSimpleVars, UI16 nComplexVars)
{
    TokPcwPrvCheckContext(psContext);
    DEVASSERT(nSimpleVars<=255);
    DEVASSERT(nComplexVars<=255);
    // Room is checked before the bank, as for every other writer.
    if (!TokPcwPrvHasRoom(psContext, 3)) {
        return TOK_PCODE_WRITE_OVERRUN;
    }
    UI16 nOpcode;
    // The bank comes from the high byte, 0 or 1, and picks the opcode pair. The low byte becomes
    // operand 1.
    if ((nRoutine & 0xFF00) == 0) {
        nOpcode = fFunction ? TOKOP_BUILTFNC0 : TOKOP_BUILTSUB0;
    } else if ((nRoutine & 0xFF00) == 0x0100) {
        nOpcode = fFunction ? TOKOP_BUILTFNC1 : TOKOP_BUILTSUB1;
    } else {
        DEVFAIL("Unknown Built In Mask");
    }
    // The second operand packs the complex count above the simple one, so 3 simple and 2 complex
    // give 0x0203.
    PCODE aw[2] = {(PCODE)(nRoutine & 0xFF), (PCODE)((nComplexVars << 8) + nSimpleVars)};
    return TokPcwPrvWriteOperands(psContext, TokFmtWord(nOpcode, 0, 3), aw, 2);
}

UI16 TokPcwWritePushImm(STokCONTEXT *psContext, UI16 nVarType, UI32 nValue)
{
    TokPcwPrvCheckContext(psContext);
    UI16 nType = (UI16)(nVarType & ~ZULTYPE_REFTYPE_MASK);
    DEVASSERT(nType < ZULTYPE_COMPLEX_TYPE);
    // The length is word 0 plus the value's size in 16-bit words.
    UI16 nLen = (UI16)(ZulPubSizeOfInUI16(nType) + 1);
    if (!TokPcwPrvHasRoom(psContext, nLen)) {
        return TOK_PCODE_WRITE_OVERRUN;
    }
    STokPCWINSTR sInstr = {};
    TokPcwPrvAdd(&sInstr, TokFmtWord(TOKOP_PUSHIMM, 0, nLen));
    TokPcwPrvAddLong(&sInstr, nType, nValue);
    return TokPcwPrvEmit(psContext, &sInstr);
}

UI16 TokPcwWriteNewReference(STokCONTEXT *psContext, const STokVARDEF *pVarDef)
{
    TokPcwPrvCheckContext(psContext);
    DEVASSERT(pVarDef->mMemSpace <= 0xFF);
    DEVASSERT((pVarDef->mVarType | 0x80) <= 0xFF);
    // The second operand has the memory space in its high byte and the type with the reference bit
    // in its low byte.
    PCODE aw[2] = {pVarDef->mAddress, (PCODE)((pVarDef->mMemSpace << 8) | (pVarDef->mVarType | ZULTYPE_REFTYPE_MASK))};
    return TokPcwPrvWriteOperands(psContext, TokFmtWord(TOKOP_NEWREFERENCE, 0, 3), aw, 2);
}

UI16 TokPcwWriteDrop(STokCONTEXT *psContext, UI16 nCount)
{
    // DROP with context 1, and with context 0 below, where the count must be even.
    return TokPcwWrite2(psContext, TOKOP_DROP, 1, nCount);
}

UI16 TokPcwWriteDropItems(STokCONTEXT *psContext, UI16 nCount)
{
    DEVASSERT((nCount & 1) == 0);
    return TokPcwWrite2(psContext, TOKOP_DROP, 0, nCount);
}

UI16 TokPcwWritePushVar(STokCONTEXT *psContext, const STokVARDEF *pVarDef)
{
    DEVASSERT(pVarDef->mVarType < ZULTYPE_COMPLEX_TYPE);
    return TokPcwWrite2(psContext, TokMscPushOpcode(pVarDef), TokMscVarSize(pVarDef), pVarDef->mAddress);
}

UI16 TokPcwWritePushComplex(STokCONTEXT *psContext, const STokVARDEF *pVarDef)
{
    DEVASSERT(pVarDef->mVarType >= ZULTYPE_COMPLEX_TYPE);
    // Complex variables always use context field 1.
    return TokPcwWrite2(psContext, TokMscPushOpcode(pVarDef), 1, pVarDef->mAddress);
}

UI16 TokPcwWritePopVar(STokCONTEXT *psContext, const STokVARDEF *pVarDef)
{
    return TokPcwWrite2(psContext, TokMscPopOpcode(pVarDef), TokMscVarSize(pVarDef), pVarDef->mAddress);
}

UI16 TokPcwWritePopComplex(STokCONTEXT *psContext, const STokVARDEF *pVarDef)
{
    return TokPcwWrite2(psContext, TokMscPopOpcode(pVarDef), 1, pVarDef->mAddress);
}

UI16 TokPcwWritePushArr(STokCONTEXT *psContext, const STokVARDEF *pVarDef)
{
    return TokPcwWrite3(psContext, TokMscPushArrOpcode(pVarDef), TokMscVarSize(pVarDef), pVarDef->mAddress,
                        pVarDef->mArrayLength);
}

UI16 TokPcwWritePopArr(STokCONTEXT *psContext, const STokVARDEF *pVarDef)
{
    return TokPcwWrite3(psContext, TokMscPopArrOpcode(pVarDef), TokMscVarSize(pVarDef), pVarDef->mAddress,
                        pVarDef->mArrayLength);
}

UI16 TokPcwWritePushRef(STokCONTEXT *psContext, const STokVARDEF *pVarDef)
{
    return TokPcwWrite2(psContext, TokMscPushOpcodeRef(pVarDef), TokMscRefValueSize(pVarDef), pVarDef->mAddress);
}

UI16 TokPcwWritePopRef(STokCONTEXT *psContext, const STokVARDEF *pVarDef)
{
    return TokPcwWrite2(psContext, TokMscPopOpcodeRef(pVarDef), TokMscRefValueSize(pVarDef), pVarDef->mAddress);
}

// The FOR variable: a simple value, held directly or through a reference.
static bool TokPcwPrvIsSimpleTarget(const STokVARDEF *pVarDef, bool *pfRef)
{
    *pfRef = (pVarDef->mVarType & ZULTYPE_REFTYPE_MASK) != 0;
    UI16 nType = (UI16)(pVarDef->mVarType & ~ZULTYPE_REFTYPE_MASK);
    return nType < ZULTYPE_COMPLEX_TYPE;
}

UI16 TokPcwWritePushAny(STokCONTEXT *psContext, const STokVARDEF *pVarDef)
{
    bool fRef;
    if (!TokPcwPrvIsSimpleTarget(pVarDef, &fRef)) {
        return TOK_TYPE_MISMATCH;
    }
    // A reference takes the Ref writer, and a plain value the Var writer. A complex type gives
    // TOK_TYPE_MISMATCH before anything is written.
    return fRef ? TokPcwWritePushRef(psContext, pVarDef) : TokPcwWritePushVar(psContext, pVarDef);
}

UI16 TokPcwWritePopAny(STokCONTEXT *psContext, const STokVARDEF *pVarDef)
{
    bool fRef;
    if (!TokPcwPrvIsSimpleTarget(pVarDef, &fRef)) {
        return TOK_TYPE_MISMATCH;
    }
    return fRef ? TokPcwWritePopRef(psContext, pVarDef) : TokPcwWritePopVar(psContext, pVarDef);
}
