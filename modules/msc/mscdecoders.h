#ifndef MSCDECODERS_H
#define MSCDECODERS_H

#include "coretypes.h"

// Escape and hex decoders over caller-supplied sinks.

// Byte sink: stores one byte; non-zero when stored, 0 when refused (full).
typedef UI16 (*PFNMSCBYTESINK)(void *pContext, UI8 nByte);
// Chunk sink: takes up to nCount bytes; returns how many it took.
typedef UI16 (*PFNMSCCHUNKSINK)(void *pContext, const UI8 *pBytes, UI16 nCount);

// Context of MscPrvOutBufSink: a plain buffer with a capacity.
typedef struct {
    UI8 *mpBuf;    // where the next byte goes
    UI16 mLen;     // bytes stored so far
    UI16 mMaxLen;  // capacity
} SMscOUTBUF;

// Decoder state word: low byte = state, high byte = pending hex digit x 16.
#define MSC_DEESC_STATE_PLAIN      0  // plain text; clean end of a literal
#define MSC_DEESC_STATE_BACKSLASH  1  // a backslash was read
#define MSC_DEESC_STATE_HEX1       2  // backslash and one hex digit
#define MSC_DEESC_STATE_QUOTE      3  // a double quote; only another may follow
#define MSC_DEESC_STATE_BADBYTE    4  // a byte not allowed here
#define MSC_DEESC_STATE_SINKFULL   5  // the sink refused a byte
#define MSC_HEX_STATE_EVEN         6  // next digit starts a pair; clean end
#define MSC_HEX_STATE_ODD          7  // one digit of a pair was read

// Decodes backslash escapes (\r \n \t \" \\ and \HH) and doubled double
// quotes into the sink. Resumable: pass the returned state to the next call.
// *pnLen: source bytes in, bytes the sink accepted out.
UI16 MscPubDeEscapeToSink(PFNMSCBYTESINK pfnSink, void *pContext, UI16 nState,
                          const UI8 *pSrc, UI16 *pnLen);

// Decodes pairs of hex digits into bytes; start with MSC_HEX_STATE_EVEN.
UI16 MscPubHexToSink(PFNMSCBYTESINK pfnSink, void *pContext, UI16 nState,
                     const UI8 *pSrc, UI16 *pnLen);

// 0-15 for a hex digit character.
UI8 MscPubHexDigitValue(UI8 ch);

// De-escapes into a plain buffer. *pnDstLen: capacity in, bytes written out
// (no NUL). MSC_DEESC_ERROR for capacity 0, MSC_INVALID_STRING for a bad or
// unfinished escape or a full buffer.
UI16 MscPubDeEscape(const UI8 *pSrc, UI16 nSrcLen, UI8 *pDst, UI16 *pnDstLen);

// Escapes control and non-ASCII bytes (\t \n \r or \HH) and the bytes of
// pEscList (backslash and the byte) into the chunk sink. *pnLen: source bytes
// in, bytes the sink took out. Always SUCCESS.
UI16 MscPubEscapeToSink(PFNMSCCHUNKSINK pfnSink, void *pContext, const UI8 *pSrc,
                        UI16 *pnLen, const UI8 *pEscList, UI16 nEscListLen);

// Escapes a NUL-terminated text for a console line: \r \n \\, other control
// bytes as \NN (decimal), bytes 0x7F-0xFF as \xHH. *pnDstLen: size with the
// NUL in, bytes written without the NUL out. Returns source bytes consumed;
// an escape that does not fit whole ends the output.
UI16 MscPubEscapeForDisplay(const char *pSrc, char *pDst, UI16 *pnDstLen);

// Copies pSrc into pDest, replacing %0-%9 by the arguments and %% by %.
// nState is 0, or MSC_CONTINUE after a piece that ended in a percent sign.
UI16 MscPubSubstituteArgs(const UI8 *pSrc, UI16 nSrcLen, UI16 nState, UI8 *pDest,
                          UI16 nDestSize, UI16 *pnActualLen, UI16 nArgc,
                          const char *const *pArgv);

// Byte sink over an SMscOUTBUF.
UI16 MscPrvOutBufSink(void *pContext, UI8 nByte);

// 0 plain, 1 control or non-ASCII, 2 one of the list's bytes.
UI8 MscPrvEscapeClass(UI8 ch, const UI8 *pEscList, UI16 nEscListLen);

#endif
