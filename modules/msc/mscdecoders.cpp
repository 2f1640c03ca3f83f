/*
 * Converts between escaped text and raw bytes. Two resumable decoders push bytes one at a time
 * into a caller's byte sink and carry their progress between calls in a 16-bit state word.
 * MscPubDeEscape runs the escape decoder into a fixed buffer through MscPrvOutBufSink. The encoder
 * sorts bytes with MscPrvEscapeClass and hands plain runs and escapes to a chunk sink, while the
 * display escaper and the %-substitution write into bounded buffers.
 */
#include "mscdecoders.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "devreport.h"
#include "mscutils.h"
#include "resultcodes.h"

static inline bool MscPrvIsHex(UI8 ch)
{
    return MscPubIsHexString(&ch, 1);
}

// Returns 0 for a byte that is not a hex digit if the assertion lets it through, so the decoders
// test with MscPrvIsHex first.
UI8 MscPubHexDigitValue(UI8 ch)
{
    DEVASSERT(isxdigit((ch)));
    if (ch >= '0' && ch <= '9') {
        return (UI8)(ch - '0');
    }
    if (ch >= 'a' && ch <= 'f') {
        return (UI8)(ch - 'a' + 10);
    }
    if (ch >= 'A' && ch <= 'F') {
        return (UI8)(ch - 'A' + 10);
    }
    return 0;
}

// Each source byte advances the machine kept in the low byte of nState, and only completed
// characters reach the sink. A pending hex digit is stored as digit << 12, which is digit x 16 in
// the high byte, so nState >> 8 later yields it ready to add: for \4A, '4' gives 0x4002, then 0x40
// + 10 = 0x4A.
UI16 MscPubDeEscapeToSink(PFNMSCBYTESINK pfnSink, void *pContext, UI16 nState, const UI8 *pSrc,
                          UI16 *pnLen)
{
    UI16 nSrcLen = *pnLen;
    *pnLen = 0;
    if (pSrc == nullptr || nSrcLen == 0 || pfnSink == nullptr) {
        return nState;
    }
    UI16 nAccepted = 0;
    for (UI16 i = 0; i < nSrcLen; i++) {
        UI8 ch = pSrc[i];
        int nOut = -1;  // byte for the sink, if any
        switch (nState & 0xFF) {
        case MSC_DEESC_STATE_PLAIN:
            // A double quote outputs nothing yet, because only the doubled form "" stands for a
            // quote. A quote that ends a chunk leaves the QUOTE state for the next call.
            if (ch == '"') {
                nState = MSC_DEESC_STATE_QUOTE;
            } else if (ch == '\\') {
                nState = MSC_DEESC_STATE_BACKSLASH;
            } else {
                nOut = ch;
            }
            break;
        case MSC_DEESC_STATE_BACKSLASH:
            if (ch == 'r') {
                nOut = 13;
            } else if (ch == 'n') {
                nOut = 10;
            } else if (ch == 't') {
                nOut = 9;
            } else if (ch == '"' || ch == '\\') {
                nOut = ch;
            } else if (MscPrvIsHex(ch)) {
                // Stays in the escape until the second digit arrives; the break skips the return
                // to PLAIN below.
                nState = (UI16)((MscPubHexDigitValue(ch) << 12) | MSC_DEESC_STATE_HEX1);
                break;
            } else {
                *pnLen = nAccepted;
                // On an error, *pnLen still reports the bytes already stored, and the error state
                // replaces any pending digit. If that state is passed back in, it falls to default
                // and decodes nothing more.
                return MSC_DEESC_STATE_BADBYTE;
            }
            nState = MSC_DEESC_STATE_PLAIN;
            break;
        case MSC_DEESC_STATE_HEX1:
            if (!MscPrvIsHex(ch)) {
                *pnLen = nAccepted;
                return MSC_DEESC_STATE_BADBYTE;
            }
            nOut = (nState >> 8) + MscPubHexDigitValue(ch);
            nState = MSC_DEESC_STATE_PLAIN;
            break;
        case MSC_DEESC_STATE_QUOTE:
            if (ch != '"') {
                *pnLen = nAccepted;
                return MSC_DEESC_STATE_BADBYTE;
            }
            nOut = '"';
            nState = MSC_DEESC_STATE_PLAIN;
            break;
        default:
            // An error state passed in stays as it is.
            break;
        }
        if (nOut >= 0) {
            // A refused byte is not counted, and *pnLen reports bytes stored, not how far into
            // pSrc the machine read.
            if (pfnSink(pContext, (UI8)nOut) == 0) {
                *pnLen = nAccepted;
                return MSC_DEESC_STATE_SINKFULL;
            }
            nAccepted++;
        }
    }
    *pnLen = nAccepted;
    return nState;
}

// Uses the same state-word layout as the escape decoder: digit << 12 with ODD holds the first
// digit of a pair, and the second digit is added to nState >> 8. For "4a" the state goes to
// 0x4007, then 0x40 + 10 = 0x4A is sent. A state other than EVEN or ODD still checks the bytes but
// emits none.
UI16 MscPubHexToSink(PFNMSCBYTESINK pfnSink, void *pContext, UI16 nState, const UI8 *pSrc, UI16 *pnLen)
{
    UI16 nSrcLen = *pnLen;
    *pnLen = 0;
    if (pSrc == nullptr || nSrcLen == 0 || pfnSink == nullptr) {
        return nState;
    }
    UI16 nAccepted = 0;
    for (UI16 i = 0; i < nSrcLen; i++) {
        UI8 ch = pSrc[i];
        if (!MscPrvIsHex(ch)) {
            *pnLen = nAccepted;
            return MSC_DEESC_STATE_BADBYTE;
        }
        if ((nState & 0xFF) == MSC_HEX_STATE_EVEN) {
            nState = (UI16)((MscPubHexDigitValue(ch) << 12) | MSC_HEX_STATE_ODD);
        } else if ((nState & 0xFF) == MSC_HEX_STATE_ODD) {
            UI8 nByte = (UI8)((nState >> 8) + MscPubHexDigitValue(ch));
            if (pfnSink(pContext, nByte) == 0) {
                *pnLen = nAccepted;
                return MSC_DEESC_STATE_SINKFULL;
            }
            nAccepted++;
            nState = MSC_HEX_STATE_EVEN;
        }
    }
    *pnLen = nAccepted;
    return nState;
}

UI16 MscPrvOutBufSink(void *pContext, UI8 nByte)
{
    SMscOUTBUF *pOutBuf = (SMscOUTBUF *)pContext;
    // Reporting 0 when full makes the decoder stop with MSC_DEESC_STATE_SINKFULL.
    if (pOutBuf->mLen >= pOutBuf->mMaxLen) {
        return 0;
    }
    pOutBuf->mpBuf[pOutBuf->mLen++] = nByte;
    return 1;
}

UI16 MscPubDeEscape(const UI8 *pSrc, UI16 nSrcLen, UI8 *pDst, UI16 *pDstLen)
{
    DEVASSERT(pSrc);
    DEVASSERT(pDst);
    DEVASSERT(pDstLen);
    // An empty source succeeds before the capacity is checked, so a capacity of 0 is an error only
    // when there is something to decode.
    if (nSrcLen == 0) {
        *pDstLen = 0;
        return SUCCESS;
    }
    if (*pDstLen == 0) {
        *pDstLen = 0;
        return MSC_DEESC_ERROR;
    }
    SMscOUTBUF sOutBuf;
    sOutBuf.mpBuf = pDst;
    sOutBuf.mLen = 0;
    sOutBuf.mMaxLen = *pDstLen;
    // The machine turns the source length into the count the sink took.
    UI16 nState = MscPubDeEscapeToSink(MscPrvOutBufSink, &sOutBuf, MSC_DEESC_STATE_PLAIN, pSrc, &nSrcLen);
    // Here nSrcLen holds the count the sink accepted, and each accepted byte was stored once.
    DEVASSERT(sOutBuf.mLen==nSrcLen);
    *pDstLen = sOutBuf.mLen;
    // Any end state other than PLAIN is an invalid string: a trailing backslash, a single hex
    // digit, a lone quote, a bad byte or a full buffer. *pDstLen still reports the partial output.
    return nState == MSC_DEESC_STATE_PLAIN ? SUCCESS : MSC_INVALID_STRING;
}

UI8 MscPrvEscapeClass(UI8 ch, const UI8 *pEscList, UI16 nEscListLen)
{
    // Control and non-ASCII bytes are class 1 before the list is checked, so listing one of them
    // does not change the form it takes.
    if (ch < 0x20 || ch >= 0x7F) {
        return 1;
    }
    if (pEscList != nullptr && nEscListLen > 0 && std::memchr(pEscList, ch, nEscListLen) != nullptr) {
        return 2;
    }
    return 0;
}

// Plain bytes go to the sink as whole runs. Each escaped byte first flushes the run before it,
// then sends its escape, and nRunStart moves past it. With an empty list, a, 0x01, b reaches the
// sink as "a", a backslash, the two characters of MscPubFormatHex2, then "b". *pnLen sums what the
// sink reports, and the loop carries on when the sink takes less.
UI16 MscPubEscapeToSink(PFNMSCCHUNKSINK pfnSink, void *pContext, const UI8 *pSrc, UI16 *pnLen,
                        const UI8 *pEscList, UI16 nEscListLen)
{
    UI16 nSrcLen = *pnLen;
    *pnLen = 0;
    if (pSrc == nullptr || nSrcLen == 0 || pfnSink == nullptr) {
        return SUCCESS;
    }
    UI16 nTaken = 0;
    UI16 nRunStart = 0;
    for (UI16 i = 0; i < nSrcLen; i++) {
        UI8 ch = pSrc[i];
        UI8 nClass = MscPrvEscapeClass(ch, pEscList, nEscListLen);
        if (nClass == 0) {
            continue;
        }
        if (i > nRunStart) {
            nTaken = (UI16)(nTaken + pfnSink(pContext, pSrc + nRunStart, (UI16)(i - nRunStart)));
        }
        nRunStart = (UI16)(i + 1);
        UI8 baEsc[2] = {'\\', ch};
        if (nClass == 2) {
            nTaken = (UI16)(nTaken + pfnSink(pContext, baEsc, 2));
        } else if (ch == '\t' || ch == '\n' || ch == '\r') {
            baEsc[1] = ch == '\t' ? 't' : (ch == '\n' ? 'n' : 'r');
            nTaken = (UI16)(nTaken + pfnSink(pContext, baEsc, 2));
        } else {
            char baHex[3];
            MscPubFormatHex2(ch, baHex);
            nTaken = (UI16)(nTaken + pfnSink(pContext, baEsc, 1));
            nTaken = (UI16)(nTaken + pfnSink(pContext, (const UI8 *)baHex, 2));
        }
    }
    if (nSrcLen > nRunStart) {
        nTaken = (UI16)(nTaken + pfnSink(pContext, pSrc + nRunStart, (UI16)(nSrcLen - nRunStart)));
    }
    *pnLen = nTaken;
    return SUCCESS;
}

// Returns the number of source bytes rendered, so a caller can resume at pSrc plus the result.
// Example with size 4 and "ab\n": one byte is kept for the NUL, leaving room 3. a and b fill 2,
// and "\n" needs 2 with only 1 left, so the output is "ab", *pnDstLen is 2 and 2 bytes are
// consumed.
UI16 MscPubEscapeForDisplay(const char *pSrc, char *pDst, UI16 *pnDstLen)
{
    UI16 nSize = *pnDstLen;
    *pnDstLen = 0;
    // A size of 0 writes nothing at all, and a size of 1 yields only the terminator.
    if (nSize <= 1) {
        if (nSize == 1) {
            pDst[0] = '\0';
        }
        return 0;
    }
    UI16 nRoom = (UI16)(nSize - 1);
    UI16 nWritten = 0;
    UI16 nConsumed = 0;
    for (; pSrc[nConsumed] != '\0'; nConsumed++) {
        UI8 ch = (UI8)pSrc[nConsumed];
        char baOut[8];
        int nOut;
        if (ch == '\r') {
            nOut = snprintf(baOut, sizeof baOut, "\\r");
        } else if (ch == '\n') {
            nOut = snprintf(baOut, sizeof baOut, "\\n");
        } else if (ch == '\\') {
            nOut = snprintf(baOut, sizeof baOut, "\\\\");
        } else if (ch < 0x20) {
            // Shown as two decimal digits: 0x07 becomes \07 and 0x1B becomes \27, and a tab also
            // lands here as \09.
            nOut = snprintf(baOut, sizeof baOut, "\\%02d", ch);
        } else if (ch >= 0x7F) {
            // Beyond two decimal digits: shown in hex.
            nOut = snprintf(baOut, sizeof baOut, "\\x%02X", ch);
        } else {
            baOut[0] = (char)ch;
            nOut = 1;
        }
        // Room for all of what this byte turns into, or nothing of it.
        if (nOut > nRoom - nWritten) {
            break;
        }
        std::memcpy(pDst + nWritten, baOut, (size_t)nOut);
        nWritten = (UI16)(nWritten + nOut);
    }
    pDst[nWritten] = '\0';
    *pnDstLen = nWritten;
    return nConsumed;
}

// A single pass copies bytes, and fPercent marks that the previous byte was a percent sign not yet
// used. With argv {"A","BC"}, "x%1y" gives "xBCy" with length 4. No NUL is written, and on any
// error *pActualLen counts the bytes already copied.
UI16 MscPubSubstituteArgs(const UI8 *pSrc, UI16 nSrcLen, UI16 nState, UI8 *pDestBuf, UI16 nDestSize,
                          UI16 *pActualLen, UI16 nArgc, const char *const *pArgv)
{
    DEVASSERT(pSrc);
    DEVASSERT(pDestBuf);
    DEVASSERT(pActualLen);
    DEVASSERT(pArgv);
    *pActualLen = 0;
    if (nSrcLen == 0) {
        return SUCCESS;
    }
    if (nArgc == 0) {
        return MSC_SUBST_NOARGC;
    }
    if (nDestSize == 0) {
        return MSC_SUBST_OVERFLOW;
    }
    UI16 nWritten = 0;
    bool fPercent = nState == MSC_CONTINUE;
    for (UI16 i = 0; i < nSrcLen; i++) {
        UI8 ch = pSrc[i];
        const UI8 *pOut = &ch;
        size_t nOut = 1;
        if (!fPercent) {
            if (ch == '%') {
                fPercent = true;
                // A percent sign that ends this piece is carried over: the caller passes
                // MSC_CONTINUE back as nState, and the next call reads its first byte as the
                // placeholder character.
                if (i + 1 == nSrcLen) {
                    *pActualLen = nWritten;
                    return MSC_CONTINUE;
                }
                continue;
            }
        } else {
            fPercent = false;
            if (ch == '%') {
                // one percent sign, as is
            } else if (ch >= '0' && ch <= '9') {
                UI16 nArg = (UI16)(ch - '0');
                if (nArg >= nArgc) {
                    *pActualLen = nWritten;
                    return MSC_SUBST_INV_INDEX;
                }
                pOut = (const UI8 *)pArgv[nArg];
                // A null argument expands to nothing. Only one digit is read, so %12 means
                // argument 1 followed by a literal 2.
                nOut = pOut ? std::strlen((const char *)pOut) : 0;
            } else {
                *pActualLen = nWritten;
                return MSC_SUBST_INV_CHAR;
            }
        }
        // Room is checked byte by byte, so an overflow can leave part of an argument copied.
        for (size_t k = 0; k < nOut; k++) {
            if (nWritten >= nDestSize) {
                *pActualLen = nWritten;
                return MSC_SUBST_OVERFLOW;
            }
            pDestBuf[nWritten++] = pOut[k];
        }
    }
    *pActualLen = nWritten;
    return SUCCESS;
}
