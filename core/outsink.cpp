/*
 * Formats numbers, byte dumps and strings as text and pushes them through an SOutSINK. Every
 * writer funnels into OutSinkWriteAll, which keeps offering the unwritten tail until the sink
 * takes it all or its status reports failure. Each writer returns 0 on success or the first
 * failing status. Compound writers stop at the first nonzero result, so output can end partway.
 */
#include "outsink.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "mscutils.h"
#include "strpublic.h"

namespace {

UI16 WriteText(const SOutSINK *pSink, const char *pText)
{
    return OutSinkWriteAll(pSink, (const UI8 *)pText, (UI16)strlen(pText));
}

} // namespace

// No time-out: a sink that can stall must say so through its status.
UI16 OutSinkWriteAll(const SOutSINK *pSink, const UI8 *pBytes, UI16 nCount)
{
    // Each retry offsets pBytes by the count already taken, so a sink that takes 3 of 10 bytes is
    // next offered bytes 3 to 9.
    UI16 nWritten = pSink->mpfnWrite(pSink->mContext, pBytes, nCount);
    while (nWritten < nCount) {
        UI16 nStatus = pSink->mpfnStatus(pSink->mContext);
        if (RESULT_IS_FAIL(nStatus)) {
            return nStatus;
        }
        nWritten = (UI16)(nWritten + pSink->mpfnWrite(pSink->mContext, pBytes + nWritten, (UI16)(nCount - nWritten)));
    }
    return 0;
}

UI16 OutSinkWriteByte(const SOutSINK *pSink, UI8 nByte)
{
    return OutSinkWriteAll(pSink, &nByte, 1);
}

UI16 OutSinkWriteHexBytes(const SOutSINK *pSink, const UI8 *pBytes, UI16 nCount)
{
    char aHex[16];
    for (UI16 nDone = 0; nDone < nCount;) {
        // At most 8 bytes per pass so their 16 hex characters fit aHex; 20 bytes go out as chunks
        // of 8, 8 and 4.
        UI16 nChunk = (UI16)(nCount - nDone) < 8 ? (UI16)(nCount - nDone) : 8;
        MscPubBytesToHex(pBytes + nDone, nChunk, aHex);
        UI16 nResult = OutSinkWriteAll(pSink, (const UI8 *)aHex, (UI16)(2 * nChunk));
        if (nResult != 0) {
            return nResult;
        }
        nDone = (UI16)(nDone + nChunk);
    }
    return 0;
}

UI16 OutSinkWriteBin16(const SOutSINK *pSink, UI16 nValue)
{
    char aBits[16];
    for (int i = 0; i < 16; ++i) {
        // Bit 15 comes first: 5 gives "0000000000000101"; no terminator is written, so aBits holds
        // exactly 16 characters.
        aBits[i] = (nValue & (0x8000 >> i)) != 0 ? '1' : '0';
    }
    return OutSinkWriteAll(pSink, (const UI8 *)aBits, 16);
}

UI16 OutSinkWriteBin32(const SOutSINK *pSink, UI32 nValue)
{
    // High half first, so the 32 digits read from the most significant bit down.
    UI16 nResult = OutSinkWriteBin16(pSink, (UI16)(nValue >> 16));
    if (nResult != 0) {
        return nResult;
    }
    return OutSinkWriteBin16(pSink, (UI16)(nValue & 0xFFFF));
}

UI16 OutSinkWriteI16(const SOutSINK *pSink, I16 nValue)
{
    // Eight characters hold the longest I16 text, "-32768", plus its terminator.
    char aText[8];
    snprintf(aText, sizeof(aText), "%d", (int)nValue);
    return WriteText(pSink, aText);
}

UI16 OutSinkWriteI32(const SOutSINK *pSink, I32 nValue)
{
    char aText[16];
    snprintf(aText, sizeof(aText), "%" PRId32, nValue);
    return WriteText(pSink, aText);
}

UI16 OutSinkWriteU16(const SOutSINK *pSink, UI16 nValue)
{
    char aText[8];
    snprintf(aText, sizeof(aText), "%u", (unsigned)nValue);
    return WriteText(pSink, aText);
}

UI16 OutSinkWriteU32(const SOutSINK *pSink, UI32 nValue)
{
    char aText[16];
    snprintf(aText, sizeof(aText), "%" PRIu32, nValue);
    return WriteText(pSink, aText);
}

UI16 OutSinkWriteHex16(const SOutSINK *pSink, UI16 nValue)
{
    char aText[8];
    snprintf(aText, sizeof(aText), "%04X", (unsigned)nValue);
    return WriteText(pSink, aText);
}

UI16 OutSinkWriteHex32(const SOutSINK *pSink, UI32 nValue)
{
    char aText[16];
    snprintf(aText, sizeof(aText), "%08" PRIX32, nValue);
    return WriteText(pSink, aText);
}

// Writes 0xFFFFFFFF as "0xFFFFFFFF (-1)" followed by a carriage return; the decimal part reads the
// same bits as signed.
UI16 OutSinkWriteHexDec32(const SOutSINK *pSink, UI32 nValue)
{
    UI16 nResult = WriteText(pSink, "0x");
    if (nResult == 0) {
        nResult = OutSinkWriteHex32(pSink, nValue);
    }
    if (nResult == 0) {
        nResult = WriteText(pSink, " (");
    }
    if (nResult == 0) {
        nResult = OutSinkWriteI32(pSink, (I32)nValue);
    }
    if (nResult == 0) {
        nResult = WriteText(pSink, ")\r");
    }
    return nResult;
}

UI16 OutSinkWriteOct16(const SOutSINK *pSink, UI16 nValue)
{
    char aText[8];
    // Six octal digits cover 0xFFFF, which prints as 177777.
    snprintf(aText, sizeof(aText), "%06o", (unsigned)nValue);
    return WriteText(pSink, aText);
}

UI16 OutSinkWriteOct32(const SOutSINK *pSink, UI32 nValue)
{
    char aText[16];
    snprintf(aText, sizeof(aText), "%011" PRIo32, nValue);
    return WriteText(pSink, aText);
}

UI16 OutSinkWriteString(const SOutSINK *pSink, const SStrSTRING *pString, bool fQuoted)
{
    UI16 nResult = 0;
    if (fQuoted) {
        nResult = OutSinkWriteByte(pSink, '"');
    }
    SStrMAP sMap;
    StrMscMapString(pString, &sMap);
    // A mapped block size of zero ends the string; the closing quote is written only if every
    // block went out.
    while (nResult == 0 && sMap.mBlockSize != 0) {
        nResult = OutSinkWriteAll(pSink, sMap.mpAddr, sMap.mBlockSize);
        StrMscMapNextString(pString, &sMap);
    }
    if (nResult == 0 && fQuoted) {
        nResult = OutSinkWriteByte(pSink, '"');
    }
    return nResult;
}

bool OutSinkNop()
{
    return true;
}
