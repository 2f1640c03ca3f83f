/*
 * Cuts a line, held as a two-segment ring view, into tokens without copying: each token is a view
 * into the line's own bytes. An STknLINEEXTRACT carries the line, a logical offset, the count of
 * blanks before the current token and the token itself. TknPubPeekToken scans at the offset,
 * TknPubSkipToken moves the offset past blanks and token, and TknPubGetNextToken does both. The
 * last scan is cached in the extract, so a repeated peek at the same offset and line costs no
 * rescan. Constant readers build on these calls, reading an optional sign, a radix prefix token
 * such as H' and the digits after it.
 */
#include "tkntokeniser.h"

#include "devreport.h"
#include "tkndigits.h"
#include "mscutils.h"
#include "resultcodes.h"

// The line is addressed by logical index: segment 0, then segment 1.

static UI16 TknPrvLineLen(const SRbfRINGBUF *pLine)
{
    return (UI16)(pLine->mBuffer[0].mnLen + pLine->mBuffer[1].mnLen);
}

// nIndex must be below the line length; no bound is checked.
static UI8 TknPrvByteAt(const SRbfRINGBUF *pLine, UI16 nIndex)
{
    UI16 nLen0 = pLine->mBuffer[0].mnLen;
    if (nIndex < nLen0) {
        return pLine->mBuffer[0].u.mpuData[nIndex];
    }
    return pLine->mBuffer[1].u.mpuData[nIndex - nLen0];
}

// Every byte that is at most 32 as a signed byte: controls, space, 0x80-0xFF.
static constexpr bool TknPrvIsBlank(UI8 ch)
{
    return (I8)ch <= 32;
}

static constexpr bool TknPrvIsAlnum(UI8 ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
}

// View of nLen bytes from nStart, split where it crosses into segment 1.
static void TknPrvViewOf(const SRbfRINGBUF *pLine, UI16 nStart, UI16 nLen, SRbfRINGBUF *pOut)
{
    // Three shapes: a start in segment 1 gives a one-slot view, a range inside segment 0 gives one
    // slot, and a crossing range fills both. Example: segment 0 of length 6, nStart 4, nLen 5:
    // slot 0 holds bytes 4 and 5, slot 1 the first 3 bytes of segment 1. nLen must fit in what the
    // line holds.
    UI16 nLen0 = pLine->mBuffer[0].mnLen;
    RbfPubClear(pOut);
    if (nLen == 0) {
        return;
    }
    if (nStart >= nLen0) {
        pOut->mBuffer[0].u.mpuData = pLine->mBuffer[1].u.mpuData + (nStart - nLen0);
        pOut->mBuffer[0].mnLen = nLen;
        return;
    }
    UI16 nIn0 = (UI16)(nLen0 - nStart);
    pOut->mBuffer[0].u.mpuData = pLine->mBuffer[0].u.mpuData + nStart;
    if (nLen <= nIn0) {
        pOut->mBuffer[0].mnLen = nLen;
        return;
    }
    pOut->mBuffer[0].mnLen = nIn0;
    pOut->mBuffer[1].u.mpuData = pLine->mBuffer[1].u.mpuData;
    pOut->mBuffer[1].mnLen = (UI16)(nLen - nIn0);
}

// Logical index of the first byte of a non-empty sub-view of the line.
static UI16 TknPrvIndexOf(const SRbfRINGBUF *pLine, const SRbfRINGBUF *pSub)
{
    const UI8 *p = pSub->mBuffer[0].u.mpuData;
    const UI8 *p0 = pLine->mBuffer[0].u.mpuData;
    UI16 nLen0 = pLine->mBuffer[0].mnLen;
    // A pointer inside segment 0 gives its distance from the start; any other pointer is taken to
    // lie in segment 1 and is offset by the length of segment 0.
    if (p0 != nullptr && p >= p0 && p < p0 + nLen0) {
        return (UI16)(p - p0);
    }
    return (UI16)(nLen0 + (p - pLine->mBuffer[1].u.mpuData));
}

static UI16 TknPrvTokenLen(const SRbfRINGBUF *pToken)
{
    return (UI16)(pToken->mBuffer[0].mnLen + pToken->mBuffer[1].mnLen);
}

// Classes of a byte for the scan, worked out once for all 256 values.
constexpr UI8 TKN_CLASS_BLANK = 1;  // at most 32 as a signed byte
constexpr UI8 TKN_CLASS_NAME = 2;   // letter, digit, '_' or '$'
struct STknCLASSES {
    UI8 ma[256];
    // The constexpr constructor makes the table at compile time, so the scan only indexes it. The
    // two bits never meet on one byte, since letters, digits, '_' and '$' are all above 32.
    constexpr STknCLASSES() : ma()
    {
        for (int c = 0; c < 256; c++) {
            UI8 ch = (UI8)c;
            ma[c] = (UI8)((TknPrvIsBlank(ch) ? TKN_CLASS_BLANK : 0) |
                          (TknPrvIsAlnum(ch) || ch == '_' || ch == '$' ? TKN_CLASS_NAME : 0));
        }
    }
};
constexpr STknCLASSES gsTknClasses;

// Bytes of a line held in segment 0 alone (nearly every line), and of a
// line split over both segments.
struct STknLINEARBYTES {
    const UI8 *mp;
    // Segment 0 only: one index and no test per byte.
    UI8 operator()(UI16 i) const { return mp[i]; }
};
struct STknSPLITBYTES {
    const UI8 *mp0;
    UI16 mn0;
    const UI8 *mp1;
    // Each read tests which segment holds the byte; used only when segment 1 is non-empty.
    UI8 operator()(UI16 i) const { return i < mn0 ? mp0[i] : mp1[i - mn0]; }
};

// The token from the extract's offset: where it starts and ends, or a
// comment or the end of the line (then *pnEnd is 0 and the offset moves on
// as the scan decided).
template <typename TBytes>
static UI16 TknPrvScan(STknLINEEXTRACT *pLineExtract, bool fComments, TBytes at, UI16 nTotal, UI16 *pnStart,
                       UI16 *pnEnd)
{
    *pnEnd = 0;
    // The scan leaves mnOffset alone except for comments; the caller moves it past mnSkipped plus
    // the token length.
    UI16 i = pLineExtract->mnOffset;
    if (i >= nTotal) {
        return SUCCESS;
    }
    UI16 nFirst = i;
    // Blanks are counted into mnSkipped. Reaching the end here leaves *pnEnd 0 with the blanks
    // counted, so skipping the empty token moves the offset to the end.
    while (i < nTotal && (gsTknClasses.ma[at(i)] & TKN_CLASS_BLANK)) {
        i++;
    }
    pLineExtract->mnSkipped = (UI16)(i - nFirst);
    if (i >= nTotal) {
        return SUCCESS;
    }

    UI16 nStart = i;
    UI8 ch = at(nStart);

    // A quote comment needs a blank (or the line start) in front of it.
    if (fComments && ch == '\'' && (pLineExtract->mnOffset == 0 || pLineExtract->mnSkipped > 0)) {
        // Both comment forms move the offset to the line end and report SUCCESS with no token, so
        // the rest of the line is never scanned.
        pLineExtract->mnOffset = nTotal;
        return SUCCESS;
    }
    UI16 nEnd;
    // A last single byte is a one-byte token, except a lone '"', which cannot be closed. This case
    // comes before the '//' test, which reads the byte after nStart.
    if (nStart + 1 == nTotal) {
        if (ch == '"') {
            return TKN_UNTERMINATED_STRING;
        }
        nEnd = nTotal;
    } else if (fComments && ch == '/' && at((UI16)(nStart + 1)) == '/') {
        pLineExtract->mnOffset = nTotal;
        return SUCCESS;
    } else if (gsTknClasses.ma[ch] & TKN_CLASS_NAME) {
        // A name runs over letters, digits, '_' and '$'; a quote ends it and stays in it, so H'1F
        // scans as H' and then 1F.
        nEnd = (UI16)(nStart + 1);
        while (nEnd < nTotal) {
            UI8 c = at(nEnd);
            if (c == '\'') {
                nEnd++;  // H', D', O', B' and any name' keep the quote
                break;
            }
            if (!(gsTknClasses.ma[c] & TKN_CLASS_NAME)) {
                break;
            }
            nEnd++;
        }
    } else if (ch == '"') {
        // Quotes after the opening one are counted; an odd count followed by
        // any other byte closes the literal. "" inside stays doubled.
        UI16 nQuotes = 0;
        // Example: "a""b" counts quotes 1, 2 and 3 and reaches the line end with an odd count, so
        // it is one token; "ab" x stops at the blank after the closing quote; "ab"" ends with an
        // even count and is unterminated.
        nEnd = (UI16)(nStart + 1);
        for (;;) {
            if (nEnd >= nTotal) {
                if ((nQuotes & 1) == 0) {
                    return TKN_UNTERMINATED_STRING;
                }
                break;
            }
            UI8 c = at(nEnd);
            if (c == '"') {
                nQuotes++;
            } else if (nQuotes & 1) {
                break;
            }
            nEnd++;
        }
    } else if (ch == ':' || ch == '=' || ch == '&' || ch == '^' || ch == '|') {
        // Runs of one repeated byte, such as '::', '==', '&&', '^^' or '||', form one token.
        nEnd = (UI16)(nStart + 1);
        while (nEnd < nTotal && at(nEnd) == ch) {
            nEnd++;
        }
    } else if (ch == '!') {
        // '!' takes every '=' after it, as in '!='.
        nEnd = (UI16)(nStart + 1);
        while (nEnd < nTotal && at(nEnd) == '=') {
            nEnd++;
        }
    } else if (ch == '<' || ch == '>' || ch == '?') {
        // '<', '>' and '?' take any mix of those three and '=' after them, so '<=', '<>' and '>>='
        // are single tokens.
        nEnd = (UI16)(nStart + 1);
        while (nEnd < nTotal) {
            UI8 c = at(nEnd);
            if (c != '<' && c != '>' && c != '?' && c != '=') {
                break;
            }
            nEnd++;
        }
    } else {
        // Every other byte is a token by itself.
        nEnd = (UI16)(nStart + 1);
    }
    *pnStart = nStart;
    *pnEnd = nEnd;
    return SUCCESS;
}

static bool TknPrvSameView(const SRbfRINGBUF *pA, const SRbfRINGBUF *pB)
{
    // Views match only when both slots agree in pointer and length; the cache uses this to tell
    // that the line is unchanged.
    return pA->mBuffer[0].u.mpuData == pB->mBuffer[0].u.mpuData && pA->mBuffer[0].mnLen == pB->mBuffer[0].mnLen &&
           pA->mBuffer[1].u.mpuData == pB->mBuffer[1].u.mpuData && pA->mBuffer[1].mnLen == pB->mBuffer[1].mnLen;
}

static UI16 TknPrvScanLine(STknLINEEXTRACT *pLineExtract, bool fComments, SRbfRINGBUF *pToken);

// The parsers peek at a token, look, and peek again: the second scan at
// the same place is answered from the first.
static UI16 TknExtractToken(STknLINEEXTRACT *pLineExtract, bool fComments)
{
    DEVASSERT(pLineExtract);
    UI16 nFrom = pLineExtract->mnOffset;
    // mnScanFrom holds the scan's offset plus 1, so 0 means nothing is cached; TknPubInitExtract
    // and TknPubRewindExtract store 0. A hit needs the same offset, comment mode and line view,
    // and restores the token, skip count, offset after the scan and result.
    if (pLineExtract->mnScanFrom == (UI16)(nFrom + 1) && pLineExtract->mfScanComments == fComments &&
        TknPrvSameView(&pLineExtract->msScanLine, pLineExtract->mpLine)) {
        pLineExtract->msToken = pLineExtract->msScanToken;
        pLineExtract->mnSkipped = pLineExtract->mnScanSkipped;
        pLineExtract->mnOffset = pLineExtract->mnScanTo;
        return pLineExtract->mnScanResult;
    }
    // The token is made apart and then copied to both places, so that no
    // copy reads back what was just stored piece by piece.
    SRbfRINGBUF sToken;
    UI16 nResult = TknPrvScanLine(pLineExtract, fComments, &sToken);
    pLineExtract->msToken = sToken;
    pLineExtract->msScanToken = sToken;
    pLineExtract->msScanLine = *pLineExtract->mpLine;
    pLineExtract->mnScanFrom = (UI16)(nFrom + 1);
    pLineExtract->mfScanComments = fComments;
    pLineExtract->mnScanResult = nResult;
    // The offset after the scan is kept because a comment moved it to the line end.
    pLineExtract->mnScanTo = pLineExtract->mnOffset;
    pLineExtract->mnScanSkipped = pLineExtract->mnSkipped;
    return nResult;
}

static UI16 TknPrvScanLine(STknLINEEXTRACT *pLineExtract, bool fComments, SRbfRINGBUF *pToken)
{
    const SRbfRINGBUF *pLine = pLineExtract->mpLine;
    // Segment 0 must be non-empty, and segment 1 may hold bytes only when segment 0 does;
    // TknPubNextStringToken keeps empty lines away.
    DEVASSERT(pLineExtract->mpLine->mBuffer[0].mnLen > 0);
    DEVASSERT(!((pLine->mBuffer[1].mnLen != 0) && (pLine->mBuffer[0].mnLen == 0)));

    pToken->mBuffer[0].u.mpuData = nullptr;
    pToken->mBuffer[0].mnLen = 0;
    pToken->mBuffer[1].u.mpuData = nullptr;
    pToken->mBuffer[1].mnLen = 0;
    pLineExtract->mnSkipped = 0;

    const UI16 nLen0 = pLine->mBuffer[0].mnLen;
    const UI16 nTotal = TknPrvLineLen(pLine);
    UI16 nStart = 0;
    UI16 nEnd = 0;
    UI16 nResult;
    // The byte reader is picked once per scan, so on the common one-segment line the scan loop
    // makes no segment test.
    if (pLine->mBuffer[1].mnLen == 0) {
        nResult = TknPrvScan(pLineExtract, fComments, STknLINEARBYTES{pLine->mBuffer[0].u.mpuData}, nTotal, &nStart, &nEnd);
    } else {
        nResult = TknPrvScan(pLineExtract, fComments,
                             STknSPLITBYTES{pLine->mBuffer[0].u.mpuData, nLen0, pLine->mBuffer[1].u.mpuData}, nTotal,
                             &nStart, &nEnd);
    }
    if (nResult != SUCCESS || nEnd == 0) {
        return nResult;
    }
    // A token ending at or before the end of segment 0 lies wholly in it, since nStart is below
    // nEnd.
    if (nEnd <= nLen0) {
        // The token lies in segment 0: the usual case, without the general view.
        pToken->mBuffer[0].u.mpuData = pLine->mBuffer[0].u.mpuData + nStart;
        pToken->mBuffer[0].mnLen = (UI16)(nEnd - nStart);
        return SUCCESS;
    }
    TknPrvViewOf(pLine, nStart, (UI16)(nEnd - nStart), pToken);
    return SUCCESS;
}

static void TknPrvSetTokenInfo(STknLINEEXTRACT *pLineExtract)
{
    UI16 nLen = TknPrvTokenLen(&pLineExtract->msToken);
    pLineExtract->mnTokenLen = nLen;
    // The key packs the length with the case-folded first byte; an empty token gets key 0.
    pLineExtract->mnTokenKey = nLen ? TknPubMakeKey(pLineExtract->msToken.mBuffer[0].u.mpuData[0], nLen, false) : 0;
}

void TknPubInitExtract(STknLINEEXTRACT *pLineExtract, const SRbfRINGBUF *pSrcLine)
{
    DEVASSERT(pLineExtract);
    DEVASSERT(pSrcLine);
    pLineExtract->mpLine = pSrcLine;
    pLineExtract->mnOffset = 0;
    pLineExtract->mnSkipped = 0;
    RbfPubClear(&pLineExtract->msToken);
    pLineExtract->mnScanFrom = 0;
}

UI16 TknPubPeekToken(STknLINEEXTRACT *pLineExtract)
{
    // Peeking leaves the offset unchanged except when a comment sends it to the line end, so a
    // repeat is answered from the cache.
    UI16 nResult = TknExtractToken(pLineExtract, true);
    if (nResult == SUCCESS) {
        TknPrvSetTokenInfo(pLineExtract);
    }
    return nResult;
}

UI16 TknPubGetNextToken(STknLINEEXTRACT *pLineExtract)
{
    UI16 nResult = TknPubPeekToken(pLineExtract);
    if (nResult == SUCCESS) {
        // Skipping uses the mnSkipped and mnTokenLen the peek just set.
        TknPubSkipToken(pLineExtract);
    }
    return nResult;
}

UI16 TknPubGetNextRawToken(STknLINEEXTRACT *pLineExtract)
{
    // Raw tokens ignore comment forms, so '/' and a quote scan as one-byte tokens.
    UI16 nResult = TknExtractToken(pLineExtract, false);
    if (nResult == SUCCESS) {
        TknPrvSetTokenInfo(pLineExtract);
        TknPubSkipToken(pLineExtract);
    }
    return nResult;
}

UI16 TknPubSkipToken(STknLINEEXTRACT *pLineExtract)
{
    // Moves over the blanks and the token; with an empty token it still moves over trailing
    // blanks. Returns the token length.
    pLineExtract->mnOffset = (UI16)(pLineExtract->mnOffset + pLineExtract->mnSkipped + pLineExtract->mnTokenLen);
    return pLineExtract->mnTokenLen;
}

UI16 TknPubTokenHash(const SRbfRINGBUF *pToken)
{
    return RbfPubCrc16(0xFFFF, pToken);
}

UI16 TknPubMakeKey(UI8 nFirstByte, UI16 nLen, bool fExact)
{
    // The key holds the length in the high byte and the first byte, upper-cased unless fExact, in
    // the low byte: "abc" gives 0x0341. Lengths above 255 all share high byte 0xFF.
    UI8 ch = fExact ? nFirstByte : MscPubAsciiUpper(nFirstByte);
    if (nLen > 255) {
        return (UI16)(0xFF00 | ch);
    }
    return (UI16)((nLen << 8) | ch);
}

UI16 TknPubKeyLength(UI16 nKey)
{
    // Reads the length back; a saturated key reports 255.
    return (UI16)(nKey >> 8);
}

int TknPubConstantKind(const SRbfRINGBUF *pToken)
{
    DEVASSERT(pToken->mBuffer[0].mnLen > 0);
    // A leading digit marks a plain number; a two-byte token of a letter and a quote marks a radix
    // prefix.
    UI8 ch = pToken->mBuffer[0].u.mpuData[0];
    if (ch >= '0' && ch <= '9') {
        return TKN_CONST_DIGITS;
    }
    if (TknPrvTokenLen(pToken) != 2) {
        return TKN_CONST_NONE;
    }
    // The second byte sits in segment 1 when segment 0 holds only the first.
    UI8 ch2 = pToken->mBuffer[0].mnLen > 1 ? pToken->mBuffer[0].u.mpuData[1] : pToken->mBuffer[1].u.mpuData[0];
    if (ch2 != '\'') {
        return TKN_CONST_NONE;
    }
    // Case is folded, so h' and H' both give TKN_CONST_HEX.
    switch (MscPubAsciiUpper(ch)) {
    case 'D': return TKN_CONST_DEC;
    case 'H': return TKN_CONST_HEX;
    case 'O': return TKN_CONST_OCT;
    case 'B': return TKN_CONST_BIN;
    default: return TKN_CONST_NONE;
    }
}

bool TknPubIsAllDigits(const SRbfRINGBUF *pToken)
{
    DEVASSERT(pToken->mBuffer[0].mnLen > 0);
    // Bytes of both segments are tested in order; segment 0 must be non-empty.
    for (int s = 0; s < 2; s++) {
        for (UI16 i = 0; i < pToken->mBuffer[s].mnLen; i++) {
            UI8 ch = pToken->mBuffer[s].u.mpuData[i];
            if (ch < '0' || ch > '9') {
                return false;
            }
        }
    }
    return true;
}

bool TknPubIsStringToken(const SRbfRINGBUF *pToken)
{
    return pToken->mBuffer[0].mnLen > 0 && pToken->mBuffer[0].u.mpuData[0] == '"';
}

bool TknPubIsNumberStart(const SRbfRINGBUF *pToken)
{
    if (pToken->mBuffer[0].mnLen == 0) {
        return false;
    }
    UI8 ch = pToken->mBuffer[0].u.mpuData[0];
    // A lone sign also counts as a number start; TknPubConstantKind is reached only with a
    // non-empty segment 0, as its assert needs.
    return ch == '-' || ch == '+' || TknPubConstantKind(pToken) != TKN_CONST_NONE;
}

bool TknPubIsIdentChar(UI8 nByte, const char *pExtra)
{
    // pExtra is a zero-terminated list of further accepted bytes; null adds none.
    if (TknPrvIsAlnum(nByte)) {
        return true;
    }
    if (pExtra != nullptr) {
        for (const char *p = pExtra; *p != '\0'; p++) {
            if ((UI8)*p == nByte) {
                return true;
            }
        }
    }
    return false;
}

// Digits of base 16, 8 or 2 over both segments; room is tested after the digit.
static UI16 TknPrvRadixDigits(const SRbfRINGBUF *pDigits, UI16 nSkip, int nShift, UI32 *pValue)
{
    UI32 nValue = 0;
    UI32 nBase = 1u << nShift;
    // For base 16 this is 0xF0000000, so after 12345678 a ninth digit is refused, while leading
    // zeros do not count. For base 8 it is 0xE0000000.
    UI32 nFull = ~(0xFFFFFFFFu >> nShift); // bits that must be clear before a shift
    UI16 nIndex = 0;
    for (int s = 0; s < 2; s++) {
        for (UI16 i = 0; i < pDigits->mBuffer[s].mnLen; i++, nIndex++) {
            // The first nSkip logical bytes, such as the 0x prefix, are passed over; nIndex counts
            // across both segments.
            if (nIndex < nSkip) {
                continue;
            }
            UI8 ch = pDigits->mBuffer[s].u.mpuData[i];
            UI32 nDigit;
            if (ch >= '0' && ch <= '9') {
                nDigit = (UI32)(ch - '0');
            } else if (ch >= 'A' && ch <= 'F') {
                nDigit = (UI32)(ch - 'A' + 10);
            } else if (ch >= 'a' && ch <= 'f') {
                nDigit = (UI32)(ch - 'a' + 10);
            } else {
                // 0xFF is at least every base, so a non-digit fails the test below as an invalid
                // character, as does a digit too big for the base, such as 9 in octal.
                nDigit = 0xFF;
            }
            if (nDigit >= nBase) {
                *pValue = nValue;
                return TKN_INVALID_CONSTANT_CHAR;
            }
            if (nValue & nFull) {
                *pValue = nValue;
                return TKN_CONSTANT_TOO_BIG;
            }
            nValue = (nValue << nShift) | nDigit;
        }
    }
    *pValue = nValue;
    return SUCCESS;
}

UI16 TknPubGetConstant(STknLINEEXTRACT *pLineExtract, UI32 *pValue)
{
    *pValue = 0;
    // The kind comes from the current token, which the caller has already consumed.
    int nKind = TknPubConstantKind(&pLineExtract->msToken);
    // A kind at or above TKN_CONST_DEC has its digits in the next token, which must follow with no
    // blank between, as in D'123.
    if (nKind >= TKN_CONST_DEC) {
        UI16 nResult = TknPubGetNextToken(pLineExtract);
        if (nResult != SUCCESS) {
            return nResult;
        }
        if (pLineExtract->mnTokenLen == 0) {
            return TKN_END_OF_LINE;
        }
        if (pLineExtract->mnSkipped > 0) {
            return TKN_UNEXPECTED_WHITESPACE_IN_CONST;
        }
    }
    const SRbfRINGBUF *pTok = &pLineExtract->msToken;
    UI16 nLen = TknPrvTokenLen(pTok);
    // Kinds up to TKN_CONST_DEC read decimal digits, or hexadecimal after a 0x start, whose two
    // bytes are skipped.
    if (nKind <= TKN_CONST_DEC) {
        // Only a lower-case x makes 0x hexadecimal; 0X is refused.
        if (nLen > 2 && TknPrvByteAt(pTok, 0) == '0' && TknPrvByteAt(pTok, 1) == 'x') {
            return TknPrvRadixDigits(pTok, 2, 4, pValue);
        }
        // Decimal digits are read segment by segment, the second call carrying on from the value
        // of the first.
        UI16 nResult = TknPubDecimalDigits(pTok->mBuffer[0].u.mpuData, pTok->mBuffer[0].mnLen, pValue);
        if (nResult == SUCCESS && pTok->mBuffer[1].mnLen > 0) {
            nResult = TknPubDecimalDigits(pTok->mBuffer[1].u.mpuData, pTok->mBuffer[1].mnLen, pValue);
        }
        return nResult;
    }
    // Hexadecimal, octal and binary digits take 4, 3 and 1 bits each.
    int nShift = (nKind == TKN_CONST_HEX) ? 4 : (nKind == TKN_CONST_OCT) ? 3 : 1;
    return TknPrvRadixDigits(pTok, 0, nShift, pValue);
}

static bool TknPrvIsSign(const STknLINEEXTRACT *pLineExtract, bool *pfNegative)
{
    // Only a one-byte '+' or '-' token is a sign; *pfNegative is written for every one-byte token.
    if (pLineExtract->mnTokenLen != 1) {
        return false;
    }
    UI8 ch = pLineExtract->msToken.mBuffer[0].u.mpuData[0];
    *pfNegative = (ch == '-');
    return ch == '-' || ch == '+';
}

UI16 TknPubGetSignedConstant(STknLINEEXTRACT *pLineExtract, UI32 *pValue)
{
    *pValue = 0;
    // A sign, if any, is its own token, and blanks may sit between it and the number.
    UI16 nResult = TknPubGetNextToken(pLineExtract);
    if (nResult != SUCCESS) {
        return nResult;
    }
    if (pLineExtract->mnTokenLen == 0) {
        return TKN_END_OF_LINE;
    }
    bool fNegative = false;
    if (TknPrvIsSign(pLineExtract, &fNegative)) {
        nResult = TknPubGetNextToken(pLineExtract);
        if (nResult != SUCCESS) {
            return nResult;
        }
        if (pLineExtract->mnTokenLen == 0) {
            return TKN_END_OF_LINE;
        }
    }
    // Without a number or radix prefix after the optional sign, the constant is refused before any
    // digit is read.
    if (TknPubConstantKind(&pLineExtract->msToken) == TKN_CONST_NONE) {
        return TKN_INVALID_CONSTANT_CHAR;
    }
    nResult = TknPubGetConstant(pLineExtract, pValue);
    // Negation is done in unsigned arithmetic, giving the two's complement: 5 becomes 0xFFFFFFFB.
    if (nResult == SUCCESS && fNegative) {
        *pValue = 0u - *pValue;
    }
    return nResult;
}

UI16 TknPubGetAttachedSignedConstant(STknLINEEXTRACT *pLineExtract, UI32 *pValue)
{
    *pValue = 0;
    bool fNegative = false;
    // Here the sign is the current token, and the number must follow it with no blank.
    if (TknPrvIsSign(pLineExtract, &fNegative)) {
        UI16 nResult = TknPubGetNextToken(pLineExtract);
        if (nResult != SUCCESS) {
            return nResult;
        }
        if (pLineExtract->mnTokenLen == 0) {
            return TKN_END_OF_LINE;
        }
        if (pLineExtract->mnSkipped > 0) {
            return TKN_UNEXPECTED_WHITESPACE;
        }
    }
    UI16 nResult = TknPubGetConstant(pLineExtract, pValue);
    if (nResult == SUCCESS && fNegative) {
        *pValue = 0u - *pValue;
    }
    return nResult;
}

void TknPubRewindExtract(STknLINEEXTRACT *pLineExtract)
{
    pLineExtract->mnOffset = 0;
    pLineExtract->mnSkipped = 0;
    RbfPubClear(&pLineExtract->msToken);
    pLineExtract->mnScanFrom = 0;
}

void TknPubUngetToken(STknLINEEXTRACT *pLineExtract)
{
    // With no current token the offset stays where it is.
    if (pLineExtract->msToken.mBuffer[0].mnLen == 0) {
        return;
    }
    // The offset returns to the token's start, so the next scan skips the same blanks again and
    // finds the same token.
    pLineExtract->mnOffset = TknPrvIndexOf(pLineExtract->mpLine, &pLineExtract->msToken);
}

UI16 TknPubRestOfLine(STknLINEEXTRACT *pLineExtract, SRbfRINGBUF *pRest)
{
    const SRbfRINGBUF *pLine = pLineExtract->mpLine;
    UI16 nLen0 = pLine->mBuffer[0].mnLen;
    UI16 nOffset = pLineExtract->mnOffset;
    RbfPubClear(pRest);
    // An offset inside segment 0 gives the rest of it plus all of segment 1; otherwise only the
    // tail of segment 1 is left, placed in slot 0. The result is always 0.
    if (nOffset < nLen0) {
        pRest->mBuffer[0].u.mpuData = pLine->mBuffer[0].u.mpuData + nOffset;
        pRest->mBuffer[0].mnLen = (UI16)(nLen0 - nOffset);
        pRest->mBuffer[1] = pLine->mBuffer[1];
        return 0;
    }
    UI16 nStartOffset = (UI16)(nOffset - nLen0);
    DEVASSERT(nStartOffset<=pLineExtract->mpLine->mBuffer[1].mnLen);
    UI16 nLeft = (UI16)(pLine->mBuffer[1].mnLen - nStartOffset);
    if (nLeft > 0) {
        pRest->mBuffer[0].u.mpuData = pLine->mBuffer[1].u.mpuData + nStartOffset;
        pRest->mBuffer[0].mnLen = nLeft;
    }
    return 0;
}

UI16 TknPubSubStringOffset(const SRbfRINGBUF *pContainer, const SRbfRINGBUF *pSubString, STknSUBOFFSET *pSubOffset)
{
    DEVASSERT((pSubString->mBuffer[0].mnLen + pSubString->mBuffer[0].mnLen)>0);
    // The offset and length let TknPubSubStringFromOffset rebuild the view later against the same
    // container.
    pSubOffset->mOffset = TknPrvIndexOf(pContainer, pSubString);
    pSubOffset->mLen = TknPrvTokenLen(pSubString);
    DEVASSERT((pSubOffset->mOffset+pSubOffset->mLen)<=(pContainer->mBuffer[0].mnLen+pContainer->mBuffer[1].mnLen));
    return pSubOffset->mOffset;
}

void TknPubSubStringFromOffset(const SRbfRINGBUF *pContainer, const STknSUBOFFSET *pSubOffset, SRbfRINGBUF *pOut)
{
    DEVASSERT((pSubOffset->mOffset+pSubOffset->mLen)<=(pContainer->mBuffer[0].mnLen+pContainer->mBuffer[1].mnLen));
    TknPrvViewOf(pContainer, pSubOffset->mOffset, pSubOffset->mLen, pOut);
}

UI16 TknPubNextStringToken(STknSTRINGEXTRACT *pStrExtract)
{
    // An empty line holds no token; it is not handed to the extraction.
    if (pStrExtract->msLine.mBuffer[0].mnLen == 0) {
        return TKN_END_OF_LINE;
    }
    UI16 nResult = TknPubGetNextRawToken(&pStrExtract->msExtract);
    if (nResult != SUCCESS) {
        return nResult;
    }
    // A scan that reaches the line end returns SUCCESS with an empty token, which becomes
    // TKN_END_OF_LINE here.
    return pStrExtract->msExtract.mnTokenLen ? SUCCESS : TKN_END_OF_LINE;
}

UI16 TknPubInitStringExtract(const SRbfRINGBUF *pLine, STknSTRINGEXTRACT *pStrExtract)
{
    // The line view is copied into the extract and the inner extract points at that copy, so the
    // STknSTRINGEXTRACT must stay in place while tokens are read; the line bytes themselves are
    // not copied.
    pStrExtract->msLine = *pLine;
    TknPubInitExtract(&pStrExtract->msExtract, &pStrExtract->msLine);
    pStrExtract->msExtract.mnTokenLen = 0;
    pStrExtract->msExtract.mnTokenKey = 0;
    return TknPubNextStringToken(pStrExtract);
}

UI16 TknPubInitStringExtractFromBuf(const UI8 *pBuf, UI16 nLen, STknSTRINGEXTRACT *pStrExtract)
{
    SRbfRINGBUF sLine;
    // The local view is copied by TknPubInitStringExtract, so only pBuf must outlive the extract.
    RbfPubInitFromBuf(&sLine, pBuf, nLen);
    return TknPubInitStringExtract(&sLine, pStrExtract);
}

UI16 TknPubPreInit(void)
{
    return SUCCESS;
}

UI16 TknPubPostInit(void)
{
    return SUCCESS;
}
