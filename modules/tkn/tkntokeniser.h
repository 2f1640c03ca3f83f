#ifndef TKNTOKENISER_H
#define TKNTOKENISER_H

// Cuts one source line into tokens. Tokens are views into the line: nothing
// is copied and nothing is allocated.

#include "coretypes.h"
#include "rbfpublic.h"

// State of one scan over one line.
struct STknLINEEXTRACT
{
    const SRbfRINGBUF *mpLine; // not owned; must outlive the extract
    UI16 mnOffset;        // bytes consumed from the start of the line
    SRbfRINGBUF msToken;  // current token; empty when there is none
    UI16 mnSkipped;       // blanks skipped before the current token
    UI16 mnTokenLen;
    UI16 mnTokenKey;      // (len << 8) | toupper(first byte); 0 for no token
    // The last scan, so that peeking again at the same place scans nothing.
    // Valid for the line view it was made on until the extract is set up
    // again; mnScanFrom 0: none.
    SRbfRINGBUF msScanLine;
    UI16 mnScanFrom;      // offset + 1 where it started
    bool mfScanComments;
    UI16 mnScanResult;
    UI16 mnScanTo;        // offset after it (a comment moves to the line end)
    UI16 mnScanSkipped;
    SRbfRINGBUF msScanToken;
};

// Place of a sub-string inside a container view.
struct STknSUBOFFSET
{
    UI16 mOffset;
    UI16 mLen;
};

// A scan over a copy of a view the caller does not keep.
struct STknSTRINGEXTRACT
{
    SRbfRINGBUF msLine;
    STknLINEEXTRACT msExtract;
};

// Constant kinds of TknPubConstantKind.
constexpr int TKN_CONST_NONE = -1;
constexpr int TKN_CONST_DIGITS = 0;
constexpr int TKN_CONST_DEC = 1;  // D'
constexpr int TKN_CONST_HEX = 2;  // H'
constexpr int TKN_CONST_OCT = 3;  // O'
constexpr int TKN_CONST_BIN = 4;  // B'

void TknPubInitExtract(STknLINEEXTRACT *pLineExtract, const SRbfRINGBUF *pSrcLine);
UI16 TknPubPeekToken(STknLINEEXTRACT *pLineExtract);
UI16 TknPubGetNextToken(STknLINEEXTRACT *pLineExtract);
UI16 TknPubGetNextRawToken(STknLINEEXTRACT *pLineExtract);
UI16 TknPubSkipToken(STknLINEEXTRACT *pLineExtract);
UI16 TknPubTokenHash(const SRbfRINGBUF *pToken);

UI16 TknPubGetConstant(STknLINEEXTRACT *pLineExtract, UI32 *pValue);
UI16 TknPubGetSignedConstant(STknLINEEXTRACT *pLineExtract, UI32 *pValue);
UI16 TknPubGetAttachedSignedConstant(STknLINEEXTRACT *pLineExtract, UI32 *pValue);
int TknPubConstantKind(const SRbfRINGBUF *pToken);
bool TknPubIsAllDigits(const SRbfRINGBUF *pToken);
bool TknPubIsStringToken(const SRbfRINGBUF *pToken);
bool TknPubIsNumberStart(const SRbfRINGBUF *pToken);
bool TknPubIsIdentChar(UI8 nByte, const char *pExtra);
UI16 TknPubMakeKey(UI8 nFirstByte, UI16 nLen, bool fExact);
UI16 TknPubKeyLength(UI16 nKey);

void TknPubRewindExtract(STknLINEEXTRACT *pLineExtract);
void TknPubUngetToken(STknLINEEXTRACT *pLineExtract);
UI16 TknPubRestOfLine(STknLINEEXTRACT *pLineExtract, SRbfRINGBUF *pRest);
UI16 TknPubSubStringOffset(const SRbfRINGBUF *pContainer, const SRbfRINGBUF *pSubString, STknSUBOFFSET *pSubOffset);
void TknPubSubStringFromOffset(const SRbfRINGBUF *pContainer, const STknSUBOFFSET *pSubOffset, SRbfRINGBUF *pOut);

UI16 TknPubInitStringExtract(const SRbfRINGBUF *pLine, STknSTRINGEXTRACT *pStrExtract);
UI16 TknPubInitStringExtractFromBuf(const UI8 *pBuf, UI16 nLen, STknSTRINGEXTRACT *pStrExtract);
UI16 TknPubNextStringToken(STknSTRINGEXTRACT *pStrExtract);

UI16 TknPubPreInit(void);
UI16 TknPubPostInit(void);

#endif
