#include "tokwriter.h"

#include "devreport.h"
#include "resultcodes.h"
#include "tkspublic.h"
#include "tokopcode.h"
#include "zulpublic.h"

// Longest instruction a writer builds in one go (header, records, jumps).
constexpr UI16 TOK_PCW_MAX_INSTR = 16;

static UI16 TokPcwPrvRoom(const STokCONTEXT *psContext)
{
    if (psContext->mnPcodeWords >= psContext->mnPcodeMaxWords) {
        return 0;
    }
    return (UI16)(psContext->mnPcodeMaxWords - psContext->mnPcodeWords);
}

static void TokPcwPrvCheckContext(const STokCONTEXT *psContext)
{
    DEVASSERT(psContext);
    DEVASSERT(psContext->mnMagicNumber == 0x12345678);
}

// One word; 0xFFFF goes out as an erased (placeholder) word.
static UI16 TokPcwPrvPutWord(SFsaFILE *psFile, PCODE nWord)
{
    if (nWord == TOK_PCODE_PLACEHOLDER) {
        return TokPcwWritePlaceholder(psFile);
    }
    return TokPcwWriteWord(psFile, nWord);
}

// The common frame: all of it fits, all of it is written, then it counts.
static UI16 TokPcwPrvWriteInstr(STokCONTEXT *psContext, const PCODE *pWords, UI16 nLen)
{
    if (TokPcwPrvRoom(psContext) < nLen) {
        return TOK_PCODE_WRITE_OVERRUN;
    }
    UI16 nWritten = 0;
    UI16 i = 0;
    while (i < nLen) {
        if (pWords[i] == TOK_PCODE_PLACEHOLDER) {
            nWritten = (UI16)(nWritten + TokPcwWritePlaceholder(psContext->mpFile));
            i++;
            continue;
        }
        // The words up to the next placeholder go out in one write, low byte first.
        UI8 baRun[2 * TOK_PCW_MAX_INSTR];
        UI16 nRun = 0;
        while (i + nRun < nLen && nRun < TOK_PCW_MAX_INSTR && pWords[i + nRun] != TOK_PCODE_PLACEHOLDER) {
            baRun[2 * nRun] = (UI8)(pWords[i + nRun] & 0xFF);
            baRun[2 * nRun + 1] = (UI8)(pWords[i + nRun] >> 8);
            nRun++;
        }
        nWritten = (UI16)(nWritten + FsaPubWrite(psContext->mpFile, baRun, nRun, 2));
        i = (UI16)(i + nRun);
    }
    if (nWritten != nLen) {
        return TOK_PCODE_WRITE_ERROR;
    }
    psContext->mnPcodeWords = (UI16)(psContext->mnPcodeWords + nLen);
    return SUCCESS;
}

UI16 TokPcwWriteWord(SFsaFILE *psFile, PCODE nWord)
{
    UI8 baWord[2] = {(UI8)(nWord & 0xFF), (UI8)(nWord >> 8)};
    return FsaPubWrite(psFile, baWord, 1, 2) == 1 ? 1 : 0;
}

UI16 TokPcwWritePlaceholder(SFsaFILE *psFile)
{
    return FsaPubWriteErased(psFile, 1, 2) == 1 ? 1 : 0;
}

UI16 TokPcwPatchWords(SFsaFILE *psFile, UI16 nPos, const PCODE *pWords, UI16 nWords)
{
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
    UI32 nCount = (nMinLen != 0 && nMinLen >= nLen) ? nMinLen : nLen;
    nCount = ((nCount + 1) / 2) * 2;
    UI32 nBytes = 0;
    for (UI32 i = 0; i < nCount; i++) {
        UI8 nByte = 0;
        if (i < nLen) {
            nByte = RbfPubGetByte(pText, (UI16)i);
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
    UI16 nType = (UI16)(nVarType & ~ZULTYPE_REFTYPE_MASK);
    if (nType != ZULTYPE_ULONG && nType != ZULTYPE_SLONG) {
        DEVFAIL("Unexpected var type");
    }
    UI16 nWritten = TokPcwPrvPutWord(psContext->mpFile, (PCODE)(nValue >> 16));
    nWritten = (UI16)(nWritten + TokPcwPrvPutWord(psContext->mpFile, (PCODE)(nValue & 0xFFFF)));
    return nWritten;
}

UI16 TokPcwWrite1(STokCONTEXT *psContext, UI16 nOpcode, UI16 nContextField)
{
    TokPcwPrvCheckContext(psContext);
    DEVASSERT(nContextField<=( 0x0F ));
    PCODE w = TokFmtWord(nOpcode, nContextField, 1);
    return TokPcwPrvWriteInstr(psContext, &w, 1);
}

UI16 TokPcwWrite2(STokCONTEXT *psContext, UI16 nOpcode, UI16 nContextField, UI16 nOperand)
{
    TokPcwPrvCheckContext(psContext);
    DEVASSERT(nContextField<=( 0x0F ));
    PCODE aw[2] = {TokFmtWord(nOpcode, nContextField, 2), nOperand};
    return TokPcwPrvWriteInstr(psContext, aw, 2);
}

UI16 TokPcwWrite3(STokCONTEXT *psContext, UI16 nOpcode, UI16 nContextField, UI16 nOperand1, UI16 nOperand2)
{
    TokPcwPrvCheckContext(psContext);
    DEVASSERT(nContextField<=( 0x0F ));
    PCODE aw[3] = {TokFmtWord(nOpcode, nContextField, 3), nOperand1, nOperand2};
    return TokPcwPrvWriteInstr(psContext, aw, 3);
}

UI16 TokPcwWriteN(STokCONTEXT *psContext, UI16 nOpcode, UI16 nContextField, const UI16 *pParms, UI16 nNumOfParms)
{
    TokPcwPrvCheckContext(psContext);
    DEVASSERT(nContextField<=( 0x0F ));
    DEVASSERT(nNumOfParms>0);
    UI16 nLenField = (UI16)(nNumOfParms + 1);
    DEVASSERT(nLenField<=( 0x0F ));
    PCODE aw[TOK_PCW_MAX_INSTR];
    aw[0] = TokFmtWord(nOpcode, nContextField, nLenField);
    for (UI16 i = 0; i < nNumOfParms; i++) {
        aw[i + 1] = pParms ? pParms[i] : TOK_PCODE_PLACEHOLDER;
    }
    return TokPcwPrvWriteInstr(psContext, aw, nLenField);
}

UI16 TokPcwWriteCondJump(STokCONTEXT *psContext, UI16 nOpcode, UI16 nVarType, const UI16 *pAddrs, UI16 nNumOfAddrs)
{
    TokPcwPrvCheckContext(psContext);
    DEVASSERT(nNumOfAddrs>0);
    DEVASSERT(nVarType < ZULTYPE_COMPLEX_TYPE);
    DEVASSERT(nVarType != ZULTYPE_EMPTY);
    UI16 nLenField = (UI16)(nNumOfAddrs + 1);
    DEVASSERT(nLenField<=( 0x0F ));
    PCODE aw[TOK_PCW_MAX_INSTR];
    aw[0] = TokFmtWord(nOpcode, nVarType, nLenField);
    for (UI16 i = 0; i < nNumOfAddrs; i++) {
        aw[i + 1] = pAddrs ? pAddrs[i] : TOK_PCODE_PLACEHOLDER;
    }
    return TokPcwPrvWriteInstr(psContext, aw, nLenField);
}

UI16 TokPcwWriteJump(STokCONTEXT *psContext, UI16 nOpcode, UI16 nTarget)
{
    TokPcwPrvCheckContext(psContext);
    PCODE aw[2] = {TokFmtWord(nOpcode, 0, 2), nTarget};
    return TokPcwPrvWriteInstr(psContext, aw, 2);
}

UI16 TokPcwReserveWords(STokCONTEXT *psContext, UI16 nNumOfWords)
{
    TokPcwPrvCheckContext(psContext);
    DEVASSERT(nNumOfWords>0);
    if (TokPcwPrvRoom(psContext) < nNumOfWords) {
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
    if (TokPcwPrvRoom(psContext) < TOK_HDR_WORDS) {
        return TOK_PCODE_WRITE_OVERRUN;
    }
    if (TksPubGetFilePos(psContext->mpFile) != 0) {
        return TOK_HEADER_POS_NOT_AS_EXPECTED;
    }
    DEVASSERT(gnLangHashWordsLen == 2);
    PCODE aw[TOK_HDR_WORDS] = {TOK_HDR_WORD0,         TOK_HDR_VERSION,       TOK_PCODE_PLACEHOLDER,
                               TOK_PCODE_PLACEHOLDER, TOK_PCODE_PLACEHOLDER, TOK_PCODE_PLACEHOLDER,
                               TOK_PCODE_PLACEHOLDER, gaLangHashWords[0],    gaLangHashWords[1]};
    // The hash words are data, never placeholders, whatever their value.
    UI16 nWritten = 0;
    for (UI16 i = 0; i < TOK_HDR_WORDS; i++) {
        if (i >= TOK_HDR_IDX_LANG_HASH0) {
            nWritten = (UI16)(nWritten + TokPcwWriteWord(psContext->mpFile, aw[i]));
        } else {
            nWritten = (UI16)(nWritten + TokPcwPrvPutWord(psContext->mpFile, aw[i]));
        }
    }
    if (nWritten != TOK_HDR_WORDS) {
        return TOK_PCODE_WRITE_ERROR;
    }
    psContext->mnPcodeWords = (UI16)(psContext->mnPcodeWords + TOK_HDR_WORDS);
    return SUCCESS;
}

UI16 TokPcwWriteStrConst(STokCONTEXT *psContext, const SRbfRINGBUF *pText)
{
    TokPcwPrvCheckContext(psContext);
    UI16 nLen = pText ? RbfPubGetDataLen(pText) : 0;
    UI16 nTextWords = (UI16)((nLen + 1) / 2);
    // Room for the long form is asked also for the short one.
    if ((UI32)TokPcwPrvRoom(psContext) < (UI32)nTextWords + 3) {
        return TOK_PCODE_WRITE_OVERRUN;
    }
    UI16 nExpect;
    UI16 nWritten;
    if (nTextWords <= TOK_STRCONST_SHORT_MAX_WORDS) {
        nExpect = (UI16)(nTextWords + 2);
        nWritten = TokPcwWriteWord(psContext->mpFile, TokFmtWord(TOKOP_STRCONST, 0, nExpect));
    } else {
        nExpect = (UI16)(nTextWords + 3);
        nWritten = TokPcwWriteWord(psContext->mpFile, TokFmtWord(TOKOP_STRCONST, 0, 0));
        nWritten = (UI16)(nWritten + TokPcwWriteWord(psContext->mpFile, (PCODE)(nTextWords + 2)));
    }
    nWritten = (UI16)(nWritten + TokPcwWriteWord(psContext->mpFile, nLen));
    if (nLen > 0) {
        nWritten = (UI16)(nWritten + TokPcwWritePackedString(psContext->mpFile, pText, true, 0));
    }
    if (nWritten != nExpect) {
        return TOK_PCODE_WRITE_ERROR;
    }
    psContext->mnPcodeWords = (UI16)(psContext->mnPcodeWords + nExpect);
    return SUCCESS;
}

UI16 TokPcwWriteStringLiteral(STokCONTEXT *psContext, SRbfRINGBUF *pLiteral)
{
    TokPcwPrvCheckContext(psContext);
    UI32 nNeed = (UI32)RbfPubGetDataLen(pLiteral) / 2 + 4;
    if (TokPcwPrvRoom(psContext) < nNeed) {
        return TOK_PCODE_WRITE_OVERRUN;
    }
    UI16 nStart = TksPubGetFilePos(psContext->mpFile);
    UI16 nWritten = TokPcwWriteWord(psContext->mpFile, TokFmtWord(TOKOP_STRCONST, 0, 0));
    nWritten = (UI16)(nWritten + TokPcwWritePlaceholder(psContext->mpFile));
    nWritten = (UI16)(nWritten + TokPcwWritePlaceholder(psContext->mpFile));
    if (nWritten != 3) {
        return TOK_PCODE_WRITE_ERROR;
    }
    psContext->mnPcodeWords = (UI16)(psContext->mnPcodeWords + 3);

    UI16 nBytes = 0;
    UI16 nResult = TksPubWriteStringToFile(psContext->mpFile, pLiteral, &nBytes, false);
    if (RESULT_IS_FAIL(nResult)) {
        return nResult;
    }
    if (nBytes & 1) {
        UI8 nZero = 0;
        if (FsaPubWrite(psContext->mpFile, &nZero, 1, 1) != 1) {
            return TOK_PCODE_WRITE_ERROR;
        }
    }
    UI16 nTextWords = (UI16)((nBytes + 1) / 2);
    psContext->mnPcodeWords = (UI16)(psContext->mnPcodeWords + nTextWords);
    PCODE aw[2] = {(PCODE)(nTextWords + 2), nBytes};
    if (TokPcwPatchWords(psContext->mpFile, (UI16)(nStart + 1), aw, 2) != 2) {
        return TOK_PCODE_WRITE_ERROR;
    }
    return SUCCESS;
}

UI16 TokPcwWriteDim(STokCONTEXT *psContext, UI16 nAddress, UI16 nVarType, UI16 *pArrayLenPos, UI16 nSearchHash)
{
    TokPcwPrvCheckContext(psContext);
    DEVASSERT(pArrayLenPos);
    DEVASSERT(psContext->mpVarChain);
    if (TokPcwPrvRoom(psContext) < TOK_DIM_WORDS) {
        return TOK_PCODE_WRITE_OVERRUN;
    }
    SFsaFILE *psFile = psContext->mpFile;
    STokVARCHAIN *pChain = psContext->mpVarChain;
    UI16 nHere = TksPubGetFilePos(psFile);
    if (pChain->mnLastLink != TOK_PCODE_PLACEHOLDER) {
        if (TokPcwPatchWord(psFile, pChain->mnLastLink, nHere) != 1) {
            return TOK_PCODE_WRITE_ERROR;
        }
    }
    UI16 nWritten = TokPcwWriteWord(psFile, TOK_DIM_WORD0);
    pChain->mnLastLink = (UI16)(nHere + TOK_DIM_IDX_NEXT);
    nWritten = (UI16)(nWritten + TokPcwWritePlaceholder(psFile));
    nWritten = (UI16)(nWritten + TokPcwWriteWord(psFile, nSearchHash));
    nWritten = (UI16)(nWritten + TokPcwWriteWord(psFile, nAddress));
    nWritten = (UI16)(nWritten + TokPcwWriteWord(psFile, nVarType));
    if (*pArrayLenPos != 0) {
        DEVASSERT(*pArrayLenPos >= 1);
        nWritten = (UI16)(nWritten + TokPcwWriteWord(psFile, *pArrayLenPos));
    } else {
        *pArrayLenPos = (UI16)(nHere + TOK_DIM_IDX_ARRAYLEN);
        nWritten = (UI16)(nWritten + TokPcwWritePlaceholder(psFile));
    }
    if (nWritten != TOK_DIM_WORDS) {
        return TOK_PCODE_WRITE_ERROR;
    }
    psContext->mnPcodeWords = (UI16)(psContext->mnPcodeWords + TOK_DIM_WORDS);
    return SUCCESS;
}

UI16 TokPcwWriteLabel(STokCONTEXT *psContext, UI16 nSearchHash, UI16 nOpcode, UI16 nRetType)
{
    TokPcwPrvCheckContext(psContext);
    DEVASSERT(nOpcode == TOKOP_SUB || nOpcode == TOKOP_FUNCTION);
    UI16 nLen = (nOpcode == TOKOP_FUNCTION) ? TOK_FUNCTION_WORDS : TOK_SUB_WORDS;
    if (TokPcwPrvRoom(psContext) < nLen) {
        return TOK_PCODE_WRITE_OVERRUN;
    }
    SFsaFILE *psFile = psContext->mpFile;
    UI16 nHere = TksPubGetFilePos(psFile);
    if (psContext->mnLastLabelLink != TOK_PCODE_PLACEHOLDER) {
        if (TokPcwPatchWord(psFile, psContext->mnLastLabelLink, nHere) != 1) {
            return TOK_PCODE_WRITE_ERROR;
        }
    }
    UI16 nWritten = TokPcwWriteWord(psFile, TokFmtWord(nOpcode, 0, nLen));
    psContext->mnLastLabelLink = (UI16)(nHere + TOK_LBL_IDX_NEXT);
    nWritten = (UI16)(nWritten + TokPcwWritePlaceholder(psFile));
    nWritten = (UI16)(nWritten + TokPcwWriteWord(psFile, nSearchHash));
    for (UI16 i = 0; i < 4; i++) {
        nWritten = (UI16)(nWritten + TokPcwWritePlaceholder(psFile));
    }
    if (nOpcode == TOKOP_FUNCTION) {
        nWritten = (UI16)(nWritten + TokPcwPrvPutWord(psFile, nRetType == ZULTYPE_ILLEGAL ? TOK_PCODE_PLACEHOLDER : nRetType));
    }
    if (nWritten != nLen) {
        return TOK_PCODE_WRITE_ERROR;
    }
    psContext->mnPcodeWords = (UI16)(psContext->mnPcodeWords + nLen);
    return SUCCESS;
}

UI16 TokPcwWriteCase(STokCONTEXT *psContext, UI16 nOpcode, UI16 nVarType, UI32 nLowValue, UI32 nHighValue)
{
    TokPcwPrvCheckContext(psContext);
    DEVASSERT(nVarType < ZULTYPE_COMPLEX_TYPE);
    UI16 nSize = ZulPubSizeOfInBaseItems(nVarType);
    UI16 nLen = (UI16)(nSize + 2);
    if (nOpcode == TOKOP_CASERANGE) {
        nLen = (UI16)(nLen + nSize);
    }
    if (TokPcwPrvRoom(psContext) < nLen) {
        return TOK_PCODE_WRITE_OVERRUN;
    }
    UI16 nWritten = TokPcwWriteWord(psContext->mpFile, TokFmtWord(nOpcode, nVarType, nLen));
    nWritten = (UI16)(nWritten + TokPcwWritePlaceholder(psContext->mpFile));
    nWritten = (UI16)(nWritten + TokPcwWriteLong(psContext, nVarType, nLowValue));
    if (nOpcode == TOKOP_CASERANGE) {
        nWritten = (UI16)(nWritten + TokPcwWriteLong(psContext, nVarType, nHighValue));
    }
    if (nWritten != nLen) {
        return TOK_PCODE_WRITE_ERROR;
    }
    psContext->mnPcodeWords = (UI16)(psContext->mnPcodeWords + nLen);
    return SUCCESS;
}

UI16 TokPcwWriteSelect(STokCONTEXT *psContext, UI16 nVarType, UI16 nPos)
{
    TokPcwPrvCheckContext(psContext);
    DEVASSERT(nVarType < ZULTYPE_COMPLEX_TYPE);
    PCODE aw[2] = {(PCODE)(0x20A9 | (nVarType << 8)), (PCODE)(nPos - 1)};
    return TokPcwPrvWriteInstr(psContext, aw, 2);
}

UI16 TokPcwWriteBuiltinCall(STokCONTEXT *psContext, bool fFunction, UI16 nRoutine, UI16 nSimpleVars, UI16 nComplexVars)
{
    TokPcwPrvCheckContext(psContext);
    DEVASSERT(nSimpleVars<=255);
    DEVASSERT(nComplexVars<=255);
    if (TokPcwPrvRoom(psContext) < 3) {
        return TOK_PCODE_WRITE_OVERRUN;
    }
    UI16 nOpcode;
    if ((nRoutine & 0xFF00) == 0) {
        nOpcode = fFunction ? TOKOP_BUILTFNC0 : TOKOP_BUILTSUB0;
    } else if ((nRoutine & 0xFF00) == 0x0100) {
        nOpcode = fFunction ? TOKOP_BUILTFNC1 : TOKOP_BUILTSUB1;
    } else {
        DEVFAIL("Unknown Built In Mask");
    }
    PCODE aw[3] = {(PCODE)(0x3000 | nOpcode), (PCODE)(nRoutine & 0xFF), (PCODE)((nComplexVars << 8) + nSimpleVars)};
    return TokPcwPrvWriteInstr(psContext, aw, 3);
}

UI16 TokPcwWritePushImm(STokCONTEXT *psContext, UI16 nVarType, UI32 nValue)
{
    TokPcwPrvCheckContext(psContext);
    UI16 nType = (UI16)(nVarType & ~ZULTYPE_REFTYPE_MASK);
    DEVASSERT(nType < ZULTYPE_COMPLEX_TYPE);
    UI16 nLen = (UI16)(ZulPubSizeOfInUI16(nType) + 1);
    if (TokPcwPrvRoom(psContext) < nLen) {
        return TOK_PCODE_WRITE_OVERRUN;
    }
    UI16 nWritten = TokPcwWriteWord(psContext->mpFile, TokFmtWord(TOKOP_PUSHIMM, 0, nLen));
    nWritten = (UI16)(nWritten + TokPcwWriteLong(psContext, nType, nValue));
    if (nWritten != nLen) {
        return TOK_PCODE_WRITE_ERROR;
    }
    psContext->mnPcodeWords = (UI16)(psContext->mnPcodeWords + nLen);
    return SUCCESS;
}

UI16 TokPcwWriteNewReference(STokCONTEXT *psContext, const STokVARDEF *pVarDef)
{
    TokPcwPrvCheckContext(psContext);
    DEVASSERT(pVarDef->mMemSpace <= 0xFF);
    DEVASSERT((pVarDef->mVarType | 0x80) <= 0xFF);
    PCODE aw[3] = {0x30CF, pVarDef->mAddress, (PCODE)((pVarDef->mMemSpace << 8) | (pVarDef->mVarType | 0x80))};
    return TokPcwPrvWriteInstr(psContext, aw, 3);
}

UI16 TokPcwWriteDrop(STokCONTEXT *psContext, UI16 nCount)
{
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
