/*
 * Converts string contents to and from hex text, parses numbers, escapes and de-escapes text, and
 * keeps a table of tokens stored as records of an id byte, a length byte and the token bytes.
 * Before changing the destination, the converters copy the source text into a stack buffer of
 * STR_MAX_SIZE bytes, so the destination may be the source itself. They then either refill the
 * destination through StrPubSetFilled or append to it through the sink callbacks at the end of the
 * file.
 */
#include <cstring>

#include "mscpublic.h"
#include "rbfpublic.h"
#include "resultcodes.h"
#include "strprivate.h"
#include "tknpublic.h"

namespace {

// An empty source starts the destination afresh, releasing what it held.
void MakeEmpty(SStrSTRING *pDestString)
{
    // Only a string's data is released; a value of any other type is just reset.
    if (pDestString->mType == ZULTYPE_STRING) {
        StrPubFreeData(pDestString);
    }
    StrPubInit(pDestString);
}

// The source's text, copied so that the destination may be the source.
UI16 TakeText(const SStrSTRING *pSrcString, UI8 *pCopy)
{
    UI16 nLen = pSrcString->mStrLen;
    if (nLen > 0) {
        // pCopy must hold mStrLen bytes; each caller passes a buffer of STR_MAX_SIZE.
        memcpy(pCopy, StrPrvText(pSrcString->mpSStrData), nLen);
    }
    return nLen;
}

bool HasNextBlock(const SStrSTRING *pString)
{
    SStrMAP sMap;
    // With StrMscMapNextString as shown, the next block always has size 0, so this returns false.
    StrMscMapNextString(pString, &sMap);
    return sMap.mBlockSize != 0;
}

// Starts a hex conversion. True when it is over already, with its result
// in *pnResult: an empty source empties the destination, and a further
// block cannot be converted. Otherwise the source's text is in pCopy.
bool StartHexConversion(SStrSTRING *pDestString, const SStrSTRING *pSrcString, UI8 *pCopy, UI16 *pnLen,
                        UI16 *pnResult)
{
    DEVASSERT(pDestString);
    DEVASSERT(pSrcString);
    *pnResult = SUCCESS;
    if (pSrcString->mStrLen == 0) {
        MakeEmpty(pDestString);
        return true;
    }
    *pnLen = TakeText(pSrcString, pCopy);
    if (HasNextBlock(pSrcString)) {
        *pnResult = CODE_TOBE_WRITTEN;
        return true;
    }
    return false;
}

} // namespace

UI16 StrPubToHex(SStrSTRING *pDestString, const SStrSTRING *pSrcString)
{
    UI8 baSrc[STR_MAX_SIZE];
    UI16 nLen = 0;
    UI16 nResult = SUCCESS;
    if (StartHexConversion(pDestString, pSrcString, baSrc, &nLen, &nResult)) {
        return nResult;
    }
    // Two digits per byte: 3 source bytes make 6 characters, filled with '0' first and then
    // overwritten with the hex digits.
    nResult = StrPubSetFilled(pDestString, '0', (UI16)(2 * nLen));
    if (nResult != SUCCESS) {
        return nResult;
    }
    MscPubBytesToHex(baSrc, nLen, (char *)StrPrvText(pDestString->mpSStrData));
    return SUCCESS;
}

UI16 StrPubFromHex(SStrSTRING *pDestString, const SStrSTRING *pSrcString)
{
    UI8 baSrc[STR_MAX_SIZE];
    UI16 nLen = 0;
    UI16 nResult = SUCCESS;
    if (StartHexConversion(pDestString, pSrcString, baSrc, &nLen, &nResult)) {
        return nResult;
    }
    // Decoding stops at the first byte that is not a hex digit.
    UI16 nDigits = 0;
    // For "4F2x" this counts 3 digits, and only those reach the decoder.
    while (nDigits < nLen && MscPubIsHexString(&baSrc[nDigits], 1)) {
        ++nDigits;
    }
    UI8 baOut[STR_MAX_SIZE / 2];
    // Decoded bytes collect in baOut; two digits make at most one byte, so half the maximum string
    // size is enough.
    SMscOUTBUF sOutBuf = {baOut, 0, (UI16)sizeof(baOut)};
    UI16 nInLen = nDigits;
    (void)MscPubHexToSink(MscPrvOutBufSink, &sOutBuf, MSC_HEX_STATE_EVEN, baSrc, &nInLen);
    // The destination is sized to the decoded bytes and then overwritten with them; when no bytes
    // were decoded, the copy below is skipped.
    nResult = StrPubSetFilled(pDestString, 0, sOutBuf.mLen);
    if (nResult != SUCCESS) {
        return nResult;
    }
    if (sOutBuf.mLen > 0) {
        memcpy(StrPrvText(pDestString->mpSStrData), baOut, sOutBuf.mLen);
    }
    return SUCCESS;
}

UI32 StrPubHexToUint(const SStrSTRING *pHexStr, UI16 nStart, UI16 nMaxDigits)
{
    DEVASSERT(pHexStr);
    DEVASSERT(pHexStr->mType==ZULTYPE_STRING);
    UI32 nValue = 0;
    // A start at or past the end gives 0, and so does a start on a non-digit.
    if (nStart >= pHexStr->mStrLen) {
        return 0;
    }
    const UI8 *pText = StrPrvText(pHexStr->mpSStrData);
    UI16 nDigits = 0;
    // Each digit shifts the value left by 4 bits, so "1F" goes 0, 1, 0x1F = 31; an nMaxDigits of 0
    // sets no limit.
    for (UI16 i = nStart; i < pHexStr->mStrLen && MscPubIsHexString(&pText[i], 1); ++i) {
        if (nMaxDigits != 0 && nDigits >= nMaxDigits) {
            break;
        }
        nValue = (nValue << 4) | MscPubHexDigitValue(pText[i]);
        ++nDigits;
    }
    return nValue;
}

I32 StrPubAtoi(const SStrSTRING *pString)
{
    DEVASSERT(pString);
    if (pString->mStrLen == 0) {
        return 0;
    }
    return MscPubAtoi(StrPrvText(pString->mpSStrData), pString->mStrLen);
}

I16 StrPubToInt(const SStrSTRING *pString, I32 *pnValue)
{
    DEVASSERT(pString);
    DEVASSERT(pnValue);
    if (pString->mStrLen == 0) {
        // An empty string returns -1 rather than a parse result.
        return -1;
    }
    SRbfRINGBUF sView;
    // The text is wrapped in a one-segment view so the token extractor can read it as a signed
    // constant.
    RbfPubInitFromBuf(&sView, StrPrvText(pString->mpSStrData), pString->mStrLen);
    STknLINEEXTRACT sExtract;
    memset(&sExtract, 0, sizeof(sExtract));
    TknPubInitExtract(&sExtract, &sView);
    UI32 nValue = 0;
    UI16 nResult = TknPubGetSignedConstant(&sExtract, &nValue);
    if (nResult == SUCCESS) {
        *pnValue = (I32)nValue;
    }
    // *pnValue changes only on success; the parser's code is returned cast to I16.
    return (I16)nResult;
}

UI16 StrPubEscape(SStrSTRING *pDestString, const SStrSTRING *pSrcString)
{
    // Backslash and double quote are the bytes escaped by default.
    static const UI8 baList[2] = {'\\', '"'};
    return StrPubEscapeWithList(pDestString, pSrcString, baList, (UI16)sizeof(baList));
}

UI16 StrPubEscapeWithList(SStrSTRING *pDestString, const SStrSTRING *pSrcString, const UI8 *pList, UI16 nListLen)
{
    DEVASSERT(pDestString);
    DEVASSERT(pSrcString);
    if (pSrcString->mStrLen == 0) {
        MakeEmpty(pDestString);
        return SUCCESS;
    }
    DEVASSERT(pDestString->mType==ZULTYPE_STRING);
    UI8 baSrc[STR_MAX_SIZE];
    // The escaped text is appended after whatever pDestString already holds, and pDestString may
    // be the source, so the source is copied first.
    UI16 nLen = TakeText(pSrcString, baSrc);
    (void)MscPubEscapeToSink(StrPrvAppendChunkSink, pDestString, baSrc, &nLen, pList, nListLen);
    return SUCCESS;
}

// The output of the de-escape never outruns its input, so it is written
// over the text being read.
UI16 StrPubDeEscape(SStrSTRING *pString)
{
    DEVASSERT(pString);
    if (pString->mStrLen == 0) {
        return SUCCESS;
    }
    UI8 *pText = StrPrvText(pString->mpSStrData);
    SMscOUTBUF sOutBuf = {pText, 0, pString->mStrLen};
    UI16 nLen = pString->mStrLen;
    // The sink writes from the start of the text while the decoder reads at or ahead of that
    // point.
    UI16 nState = MscPubDeEscapeToSink(StrPrvOutSink, &sOutBuf, MSC_DEESC_STATE_PLAIN, pText, &nLen);
    // The length is cut to what was written, even when the result is an error.
    pString->mStrLen = sOutBuf.mLen;
    // Only the low byte of the state is compared; ending inside an escape gives
    // MSC_INVALID_STRING.
    return (nState & 0xFF) == MSC_DEESC_STATE_PLAIN ? SUCCESS : MSC_INVALID_STRING;
}

UI16 StrPubTokenTableAdd(SStrSTRING *pStrTable, const SStrSTRING *pStrToken, UI16 nId)
{
    DEVASSERT(pStrTable);
    DEVASSERT(pStrToken);
    // Returns 1 for an id that is too big, 3 for a token that is too long, 4 for an empty token, 2
    // for a failed append and 0 when added; both limits come from the one-byte header fields.
    if (nId > 255) {
        return 1;
    }
    UI16 nLen = pStrToken->mStrLen;
    if (nLen > 255) {
        return 3;
    }
    if (nLen == 0) {
        return 4;
    }
    // A record is id, length, then text: id 7 with "ab" appends 07 02 'a' 'b'.
    UI8 baHead[2] = {(UI8)nId, (UI8)nLen};
    if (StrMscAppendBuf(pStrTable, baHead, 2) != SUCCESS ||
        StrMscAppendBuf(pStrTable, StrPrvText(pStrToken->mpSStrData), nLen) != SUCCESS) {
        return 2;
    }
    return 0;
}

I32 StrPubTokenTableFind(const SStrSTRING *pStrTable, const SStrSTRING *pStrToken, StrCompareFunc pfnCompare)
{
    DEVASSERT(pStrTable);
    DEVASSERT(pStrToken);
    UI16 nTokenLen = pStrToken->mStrLen;
    // A token of 256 bytes or more cannot match, because a record length is one byte.
    if (nTokenLen == 0 || nTokenLen >= 256) {
        return -3;
    }
    UI16 nTableLen = pStrTable->mStrLen;
    // The smallest record, a header plus one byte, takes 3 bytes.
    if (nTableLen < 3) {
        return -2;
    }
    const UI8 *pTable = StrPrvText(pStrTable->mpSStrData);
    // Kept as UI32 so a record end, which can reach nTableLen + 257, cannot wrap.
    UI32 nRecPos = 0;
    while (nRecPos < nTableLen) {
        if (nRecPos + 2 > nTableLen) {
            return -2;
        }
        UI8 nId = pTable[nRecPos];
        UI8 nLen = pTable[nRecPos + 1];
        // A length byte that runs past the table end marks the table malformed, giving -2.
        if (nRecPos + 2 + nLen > nTableLen) {
            return -2;
        }
        if (nLen == nTokenLen) {
            UI16 nFound = (UI16)(nRecPos + 2);
            UI16 nPosCopy = nFound;
            // Only records of the token's length are compared, starting at their text; the
            // assertion requires the match to sit at exactly that start.
            if (StrPubFind(pStrTable, pStrToken, &nFound, 1, pfnCompare)) {
                UI16 nPos = nFound;
                DEVASSERT(nPosCopy==nPos);
                return nId;
            }
        }
        nRecPos += 2 + (UI32)nLen;
    }
    // Every record was walked without a match.
    return -1;
}

UI16 StrPrvAppendChunkSink(void *pContext, const UI8 *pBuf, UI16 nLen)
{
    // Reports either all nLen bytes taken or none.
    return StrMscAppendBuf((SStrSTRING *)pContext, pBuf, nLen) == SUCCESS ? nLen : 0;
}

UI16 StrPrvOutSink(void *pContext, UI8 nByte)
{
    SMscOUTBUF *pOut = (SMscOUTBUF *)pContext;
    *pOut->mpBuf = nByte;
    // Advancing the pointer as well as the count keeps mpBuf on the next free byte; the buffer
    // must already be big enough.
    ++pOut->mpBuf;
    ++pOut->mLen;
    return 1;
}
