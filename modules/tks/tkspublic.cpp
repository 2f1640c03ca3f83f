/*
 * Reads and checks a compiled word file through the file store, turning byte positions into word
 * positions (two bytes a word) and building each word from a low byte, then a high byte.
 * Instruction reads decode the length field of word 0 to learn how many words follow, and they
 * leave the position at the instruction's end, so a caller can step from record to record. Lookups
 * that read somewhere else, such as TksPubReadWords and TksPubFindVarDeclare, save the position
 * first and restore it afterwards. String literals are decoded byte by byte into a sink, which is
 * either the file itself or a manager's callback. TksPubHexStringToBuffer reuses that path with a
 * bounded memory buffer.
 */
#include "tkspublic.h"

#include "devreport.h"
#include "resultcodes.h"
#include "zultypes.h"

// Words of a long-form instruction copied after its word 0.
constexpr UI16 TKS_LONG_PREFIX_WORDS = 14;
// Words read at once for an instruction: a FUNCTION record, the longest
// record a chain walk reads.
constexpr UI16 TKS_READ_AHEAD_WORDS = 8;

static UI16 TksPrvGetWord(const PCODE *pBuf, UI16 i) { return pBuf[i]; }

// Reads n words at the current position; words read. Like the file store,
// a short read leaves the position after what it took.
static UI16 TksPrvReadRaw(SFsaFILE *psFsaFile, PCODE *pBuf, UI16 nWords)
{
    // FsaPubRead is asked for nWords items of 2 bytes each, and its result is used as the count of
    // words read.
    UI16 nRead = FsaPubRead(psFsaFile, pBuf, nWords, 2);
    // The file holds each word low byte first, whatever the host's order.
    const UI8 *pBytes = (const UI8 *)pBuf;
    // Decoding in place works because word i is built only from bytes 2i and 2i+1, which are read
    // before word i is stored and are not needed again.
    for (UI16 i = 0; i < nRead; i++) {
        pBuf[i] = (PCODE)(pBytes[2 * i] | (pBytes[2 * i + 1] << 8));
    }
    return nRead;
}

UI16 TksPubGetFilePos(SFsaFILE *sFsaFile)
{
    DEVASSERT(sFsaFile);
    UI32 nBytePos = 0;
    FsaPubTell(sFsaFile, &nBytePos);
    // The byte offset is halved, so byte position 10 gives word 5; an odd byte position rounds
    // down.
    UI32 nCurFilePos = nBytePos / 2;
    DEVASSERT(nCurFilePos<0x10000);
    return (UI16)nCurFilePos;
}

bool TksPubSetFilePos(SFsaFILE *sFsaFile, UI16 nPos)
{
    DEVASSERT(sFsaFile);
    // Word nPos maps to byte nPos*2. The product is computed as I32, so word 0xFFFF gives 0x1FFFE
    // without wrapping.
    return FsaPubSeek(sFsaFile, (I32)nPos * 2);
}

UI16 TksPubReadWords(SFsaFILE *psFsaFile, UI16 nPos, PCODE *pBuf, UI16 nWords)
{
    // The position is saved so that, once this read is done, the caller's next write or read
    // carries on where it was.
    UI16 nHere = TksPubGetFilePos(psFsaFile);
    TksPubSetFilePos(psFsaFile, nPos);
    UI16 nRead = TksPrvReadRaw(psFsaFile, pBuf, nWords);
    TksPubSetFilePos(psFsaFile, nHere);
    // A short read is reported as an error; the words that were read stay in pBuf.
    return nRead < nWords ? TKS_FILE_READ_ERROR : SUCCESS;
}

// TksPubReadPcode for an instruction at nStart, the current position.
static UI16 TksPrvReadPcodeFrom(SFsaFILE *psFsaFile, UI16 nStart, PCODE *pBuf, UI16 *pnWords)
{
    UI16 nCapacity = *pnWords;
    // At least two words of capacity are required, even for a one-word instruction.
    if (nCapacity < 2) {
        return TKS_RECORD_BUFFER_TOO_SMALL;
    }
    // Word 0 and the words after it up to the longest chain record come in
    // one read; only the words the instruction needs must be there.
    UI16 nAhead = nCapacity < TKS_READ_AHEAD_WORDS ? nCapacity : TKS_READ_AHEAD_WORDS;
    UI16 nGot = TksPrvReadRaw(psFsaFile, pBuf, nAhead);
    if (nGot == 0) {
        return TKS_FILE_READ_ERROR;
    }
    // A length field of 1 means a one-word instruction, 0 means a long form whose word 1 holds the
    // count of words after word 0, and any other value is the total length in words.
    UI16 nLenField = TokFmtLen(pBuf[0]);
    if (nLenField == 1) {
        // Back to the word after it, where the read ahead went further.
        *pnWords = 1;
        // If only one word was read, the position is already at nStart+1; otherwise it is moved
        // back there from where the read ahead stopped.
        return nGot == 1 || FsaPubSeek(psFsaFile, ((I32)nStart + 1) * 2) ? SUCCESS : TKS_FILE_SEEK_ERROR;
    }
    UI32 nEnd;
    UI16 nWant;
    if (nLenField == 0) {
        // For the long form, only the fixed prefix of 14 words after word 0 is copied, however
        // long the instruction is. The seek below skips the rest.
        nWant = TKS_LONG_PREFIX_WORDS;
    } else {
        nWant = (UI16)(nLenField - 1);
    }
    // The words copied are capped by the capacity. For example, a length field of 12 with capacity
    // 8 copies 7 words after word 0, and the position still moves to the instruction's full end.
    if (nWant > nCapacity - 1) {
        nWant = (UI16)(nCapacity - 1);
    }
    // A second read is needed only when the read ahead filled up and still fell short; a smaller
    // nGot means the file ended. For example, length field 12 and capacity 20 give nAhead 8 and
    // nWant 11, so 4 more words are read into pBuf+8.
    if (nGot - 1 < nWant && nGot == nAhead) {
        nGot = (UI16)(nGot + TksPrvReadRaw(psFsaFile, pBuf + nGot, (UI16)(nWant + 1 - nGot)));
    }
    // Falling short after both reads means the instruction runs past the end of the file.
    if (nGot - 1 < nWant) {
        return TKS_FILE_READ_ERROR;
    }
    if (nLenField == 0) {
        nEnd = (UI32)nStart + 1 + TksPrvGetWord(pBuf, 1);
    } else {
        nEnd = (UI32)nStart + nLenField;
    }
    *pnWords = (UI16)(nWant + 1);
    // This seek skips any words that were not copied. An end beyond 0xFFFF cannot be held as a
    // word position.
    if (nEnd > 0xFFFF || !TksPubSetFilePos(psFsaFile, (UI16)nEnd)) {
        return TKS_FILE_SEEK_ERROR;
    }
    return SUCCESS;
}

UI16 TksPubReadPcode(SFsaFILE *psFsaFile, PCODE *pBuf, UI16 *pnWords)
{
    // The current position is passed as the start so that a one-word instruction can seek back to
    // just after itself.
    return TksPrvReadPcodeFrom(psFsaFile, TksPubGetFilePos(psFsaFile), pBuf, pnWords);
}

UI16 TksPubReadPcodeAt(SFsaFILE *psFsaFile, UI16 nPos, PCODE *pBuf, UI16 *pnWords)
{
    if (!TksPubSetFilePos(psFsaFile, nPos)) {
        return TKS_FILE_SEEK_ERROR;
    }
    return TksPrvReadPcodeFrom(psFsaFile, nPos, pBuf, pnWords);
}

UI16 TksPubFindVarDeclare(SFsaFILE *sFsaFile, UI16 nHead, UI16 nSearchHash, STokVARDEF *pVarDef)
{
    DEVASSERT(sFsaFile);
    // A placeholder head is an empty chain.
    if (nHead == TOK_PCODE_PLACEHOLDER) {
        return TKS_VARIABLE_UNKNOWN;
    }
    PCODE aPCode[TOK_RECORD_BUF_WORDS];
    // The position is saved here and restored after the loop on every way out of it.
    UI16 nHere = TksPubGetFilePos(sFsaFile);
    UI16 nResult = TKS_VARIABLE_UNKNOWN;
    UI16 nPos = nHead;
    for (UI32 nVisited = 0;; nVisited++) {
        // A chain of more records than a file can hold has a loop.
        if (nVisited >= TKS_CHAIN_MAX_RECORDS) {
            nResult = TKS_PCODEFILE_INVALID;
            break;
        }
        UI16 nWords = TOK_RECORD_BUF_WORDS;
        nResult = TksPubReadPcodeAt(sFsaFile, nPos, aPCode, &nWords);
        if (RESULT_IS_FAIL(nResult)) {
            break;
        }
        DEVASSERT(((UI16)( (aPCode[0]) & 0xFF ))==128);
        // A record too short to hold every DIM field is treated as a read error.
        if (nWords < TOK_DIM_WORDS) {
            nResult = TKS_FILE_READ_ERROR;
            break;
        }
        // pVarDef is filled from each record visited. When the result is TKS_VARIABLE_UNKNOWN, it
        // therefore holds the chain's last record.
        if (pVarDef) {
            pVarDef->mAddress = aPCode[TOK_DIM_IDX_ADDRESS];
            pVarDef->mVarType = (UI16)(aPCode[TOK_DIM_IDX_TYPE] & 0xFF);
            pVarDef->mArrayLength = aPCode[TOK_DIM_IDX_ARRAYLEN];
        }
        if (aPCode[TOK_DIM_IDX_HASH] == nSearchHash) {
            nResult = SUCCESS;
            break;
        }
        // A placeholder in the next field ends the chain.
        if (aPCode[TOK_DIM_IDX_NEXT] == TOK_PCODE_PLACEHOLDER) {
            nResult = TKS_VARIABLE_UNKNOWN;
            break;
        }
        nPos = aPCode[TOK_DIM_IDX_NEXT];
    }
    TksPubSetFilePos(sFsaFile, nHere);
    return nResult;
}

const STokKEYNAME *TksPubFindNameInTable(const STokKEYNAME *pTable, const STknLINEEXTRACT *pLineExtract)
{
    UI16 nKey = pLineExtract->mnTokenKey;
    if (nKey == 0) {
        return nullptr;
    }
    const STokKEYNAME *pRec = pTable;
    // The table ends at a record whose key is 0. Records sharing a key must be adjacent, because
    // the compare loop stops at the first record with a different key.
    while ((pRec->mnKey & 0xFFFF) != 0 && (pRec->mnKey & 0xFFFF) != nKey) {
        pRec++;
    }
    while ((pRec->mnKey & 0xFFFF) == nKey && nKey != 0) {
        // Different names can share a key, so the whole token is compared without regard to case.
        if (RbfPubIsEqualCStrNoCase(&pLineExtract->msToken, pRec->mpName)) {
            return pRec;
        }
        pRec++;
    }
    return nullptr;
}

// The byte of a one-byte token, or 0 for any other length.
static UI8 TksPrvSingleByte(const SRbfRINGBUF *pToken)
{
    // A view has two segments, and the single byte may sit in either one.
    const SRbfSEGMENT &s0 = pToken->mBuffer[0];
    const SRbfSEGMENT &s1 = pToken->mBuffer[1];
    if (s0.mnLen + s1.mnLen != 1) {
        return 0;
    }
    return s0.mnLen == 1 ? s0.u.mpuData[0] : s1.u.mpuData[0];
}

bool TksPubIsOpenBracket(const SRbfRINGBUF *pToken)
{
    UI8 ch = TksPrvSingleByte(pToken);
    return ch == '[' || ch == '(';
}

bool TksPubIsCloseBracket(const SRbfRINGBUF *pToken)
{
    UI8 ch = TksPrvSingleByte(pToken);
    return ch == ']' || ch == ')';
}

// Writes one decoded byte straight into the file.
static UI16 TksPrvFileSink(void *pContext, UI8 nByte)
{
    // The sink returns 1 when the store took the byte and 0 when the write did not complete.
    return FsaPubWrite((SFsaFILE *)pContext, &nByte, 1, 1) == 1 ? 1 : 0;
}

UI16 TksPubWriteString(STksFILEWRITEMNGR *pFileWriteMngr, SFsaFILE *psFsaFile, SRbfRINGBUF *pLiteral, UI16 *pnBytes, bool fHex)
{
    *pnBytes = 0;
    // The caller's view loses its quotes.
    RbfPubStripQuotes(pLiteral);

    PFNMSCBYTESINK pfnSink = TksPrvFileSink;
    void *pSinkContext = psFsaFile;
    // With a manager, bytes go to its sink with the manager as the context, and both hooks must be
    // set. Without a manager, bytes go straight into psFsaFile.
    if (pFileWriteMngr) {
        DEVASSERT(pFileWriteMngr->mFuncOnStart);
        DEVASSERT(pFileWriteMngr->mFuncOnFinish);
        pfnSink = pFileWriteMngr->mfSink;
        pSinkContext = pFileWriteMngr;
        pFileWriteMngr->mFuncOnStart(pFileWriteMngr);
    }

    // One decoder state carries across both segments, so an escape or hex pair split across the
    // segment boundary is decoded as one.
    UI16 nState = fHex ? MSC_HEX_STATE_EVEN : MSC_DEESC_STATE_PLAIN;
    for (int nSeg = 0; nSeg < 2; nSeg++) {
        const SRbfSEGMENT *pSeg = &pLiteral->mBuffer[nSeg];
        if (pSeg->mnLen == 0) {
            continue;
        }
        UI16 nLen = pSeg->mnLen;
        if (fHex) {
            // nLen goes in as the segment length and comes back as the decoder left it; that value
            // is added to *pnBytes.
            nState = MscPubHexToSink(pfnSink, pSinkContext, nState, pSeg->u.mpuData, &nLen);
        } else {
            nState = MscPubDeEscapeToSink(pfnSink, pSinkContext, nState, pSeg->u.mpuData, &nLen);
        }
        *pnBytes = (UI16)(*pnBytes + nLen);
        // Only the low byte of the state is compared with the decoder's state codes, and it is
        // checked after each segment.
        UI16 nLow = (UI16)(nState & 0xFF);
        if (nLow == MSC_DEESC_STATE_BADBYTE) {
            // This return and the next one leave before mFuncOnFinish is called.
            return MSC_INVALID_STRING;
        }
        if (nLow == MSC_DEESC_STATE_SINKFULL) {
            return TKS_FILEWRITE_TRUNCATED;
        }
    }
    UI16 nLow = (UI16)(nState & 0xFF);
    // A plain literal that ends after a backslash, after one hex digit of an escape, or in the
    // quote state is invalid. A hex literal needs an even number of digits.
    if (!fHex && (nLow == MSC_DEESC_STATE_BACKSLASH || nLow == MSC_DEESC_STATE_HEX1 || nLow == MSC_DEESC_STATE_QUOTE)) {
        return MSC_INVALID_STRING;
    }
    if (fHex && nLow == MSC_HEX_STATE_ODD) {
        return MSC_INVALID_HEXSTRING;
    }
    if (pFileWriteMngr) {
        pFileWriteMngr->mFuncOnFinish(pFileWriteMngr);
    }
    return SUCCESS;
}

UI16 TksPubWriteStringToFile(SFsaFILE *psFsaFile, SRbfRINGBUF *pLiteral, UI16 *pnBytes, bool fHex)
{
    return TksPubWriteString(nullptr, psFsaFile, pLiteral, pnBytes, fHex);
}

UI16 TksPubCheckPcodeFile(SFsaFILE *psFsaFile, UI16 *pnGlobalHead)
{
    if (psFsaFile == nullptr) {
        return TKS_FP_NULL;
    }
    PCODE nWord;
    // Word 0 must be a header instruction. The position is not restored afterwards, so it is left
    // just after the header's first-variable word.
    TksPubSetFilePos(psFsaFile, 0);
    if (TksPrvReadRaw(psFsaFile, &nWord, 1) != 1) {
        return TKS_FILE_READ_ERROR;
    }
    if (TokFmtOpcode(nWord) != TOKOP_HEADER) {
        return TKS_PCODEFILE_INVALID;
    }
    TksPubSetFilePos(psFsaFile, TOK_HDR_IDX_FIRST_VAR);
    if (TksPrvReadRaw(psFsaFile, &nWord, 1) != 1) {
        return TKS_FILE_READ_ERROR;
    }
    // pnGlobalHead may be null when only the check is wanted.
    if (pnGlobalHead) {
        *pnGlobalHead = nWord;
    }
    return SUCCESS;
}

UI16 TksPubFindGlobalVar(SFsaFILE *psFsaFile, const SRbfRINGBUF *pName, STokVARDEF *pVarDef)
{
    PCODE aw[TOK_HDR_IDX_FIRST_VAR + 1];
    // Reads the header words from 0 up to the first-variable index without moving the position.
    UI16 nResult = TksPubReadWords(psFsaFile, 0, aw, TOK_HDR_IDX_FIRST_VAR + 1);
    if (RESULT_IS_FAIL(nResult)) {
        return nResult;
    }
    DEVASSERT(TokFmtOpcode(aw[TOK_HDR_IDX_OPCODE]) == TOKOP_HEADER);
    // Globals are matched by the CRC-16 of the name, seeded with 0xFFFF; a matching hash alone
    // selects the record.
    nResult = TksPubFindVarDeclare(psFsaFile, aw[TOK_HDR_IDX_FIRST_VAR], RbfPubCrc16(0xFFFF, pName), pVarDef);
    if (nResult == SUCCESS && pVarDef) {
        pVarDef->mMemSpace = ZULVARSPACE_GLOBAL;
    }
    return nResult;
}

UI16 TksPubCheckNamedPcodeFile(UI32 nMediaType, const SRbfRINGBUF *pName)
{
    DEVASSERT(FsaPubFileExists((I32)nMediaType, pName));
    UI16 nResult = SUCCESS;
    SFsaFILE *psFile = FsaPubOpen((I32)nMediaType, pName, 1, 0, &nResult);
    if (psFile == nullptr) {
        return TKS_NOT_VALID;
    }
    nResult = TksPubCheckPcodeFile(psFile, nullptr);
    // The file is closed whether or not the check passed.
    FsaPubClose(&psFile);
    return nResult;
}

UI16 TksPubCheckNamedPcodeFileCStr(UI32 nMediaType, const char *pName)
{
    SRbfRINGBUF sName;
    RbfPubInitFromCStr(&sName, pName);
    // Quotes are stripped so that a quoted name names the same file.
    RbfPubStripQuotes(&sName);
    return TksPubCheckNamedPcodeFile(nMediaType, &sName);
}

bool TksPubIsPackedNameEqual(const SRbfRINGBUF *pName, const PCODE *pWords, bool fExact)
{
    UI16 nLen = RbfPubGetDataLen(pName);
    // pWords[0] is the byte count, and the bytes follow packed two to a word, with the
    // even-indexed byte in the low byte. For example, "AB" is stored as {2, 'A' | 'B' << 8}.
    if (pWords[0] != nLen) {
        return false;
    }
    for (UI16 i = 0; i < nLen; i++) {
        PCODE w = pWords[1 + i / 2];
        UI8 nPacked = (UI8)((i & 1) ? (w >> 8) : (w & 0xFF));
        if (!RbfPubIsCharAt(pName, i, nPacked, fExact)) {
            return false;
        }
    }
    return true;
}

// Stores a byte while the count is below the capacity.
static UI16 TksPrvBufferSink(void *pContext, UI8 nByte)
{
    SMscOUTBUF *pOut = (SMscOUTBUF *)pContext;
    // Once the buffer is full, 0 is returned and the byte is dropped.
    if (pOut->mLen >= pOut->mMaxLen) {
        return 0;
    }
    pOut->mpBuf[pOut->mLen++] = nByte;
    return 1;
}

struct STksPRVBUFMNGR
{
    // TksPrvMngrSink casts the manager pointer back to this struct, which works only while msMngr
    // is the first member.
    STksFILEWRITEMNGR msMngr; // first, so the manager is the sink context
    SMscOUTBUF msOut;
};

static UI16 TksPrvMngrSink(void *pContext, UI8 nByte)
{
    return TksPrvBufferSink(&((STksPRVBUFMNGR *)pContext)->msOut, nByte);
}

static void TksPrvNoHook(STksFILEWRITEMNGR *) {}

UI16 TksPubHexStringToBuffer(UI8 *pBuf, UI16 *pnBytes, SRbfRINGBUF *pLiteral)
{
    STksPRVBUFMNGR sMngr;
    sMngr.msMngr.mfSink = TksPrvMngrSink;
    sMngr.msMngr.mFuncOnStart = TksPrvNoHook;
    sMngr.msMngr.mFuncOnFinish = TksPrvNoHook;
    sMngr.msOut.mpBuf = pBuf;
    sMngr.msOut.mLen = 0;
    // *pnBytes holds the capacity on input and the bytes stored on output, even when decoding
    // fails partway.
    sMngr.msOut.mMaxLen = *pnBytes;
    UI16 nWritten = 0;
    // No file is passed; every byte goes through the manager's sink into pBuf.
    UI16 nResult = TksPubWriteString(&sMngr.msMngr, nullptr, pLiteral, &nWritten, true);
    *pnBytes = sMngr.msOut.mLen;
    return nResult;
}

void TksPubPreInit(void) {}
void TksPubPostInit(void) {}
