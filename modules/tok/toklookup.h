#ifndef TOKLOOKUP_H
#define TOKLOOKUP_H

// What a token stands for: keywords, operators, event symbols, and user
// routines and variables read back from the compiled file.

#include "coretypes.h"
#include "tkntokeniser.h"
#include "tokkeywords.h"

// STokCONTEXT, STokVARDEF and STokCODELABELINFO come with the context.
#include "tokcontext.h"

// Event symbol record: key = (name length << 8) | 'E'; tables end with key 0.
struct STokSYMBOLICDEF
{
    UI16 mnKey;
    const char *mpName;
    I32 mnSymbolValue;
};

const STokRSRVDKEY *TokExtFindKeyword(const STknLINEEXTRACT *pLineExtract);
UI16 TokExtKeywordEnum(const STknLINEEXTRACT *pLineExtract);
bool TokExtHasParseRecord(const STokRSRVDKEY *pRsrvdKey);
const STokSYMBOLICDEF *TokExtFindSymbol(const STknLINEEXTRACT *pLineExtract, const STokSYMBOLICDEF *pTable);

I16 TokExtFindOperator(const SRbfRINGBUF *pToken, I16 nLoBound, I16 nHiBound);
I16 TokExtGetOperatorId(const SRbfRINGBUF *pToken, bool fOperandExpected);

UI16 TokExtGetOptionalType(STokCONTEXT *psContext, UI16 *pnType, UI16 nDefaultType);
UI16 TokExtGetBuiltinFunc(STokCONTEXT *psContext, const STokPRIMKEYINFO **ppPrimKeyInfo);
UI16 TokExtGetFuncReturnType(STokCONTEXT *psContext, STknLINEEXTRACT *pLineExtract, UI16 *pnType);

// Index over the chains of the compiled file: Search Hash -> position of the
// first record with that hash, in chain order, one table per chain (global
// variables, local variables, routines). It follows each chain lazily: a
// lookup first takes in the records appended since the previous one, and a
// chain whose head has moved (a new routine's locals) is indexed afresh. A
// context without an index walks the file; the answers are the same.
struct STokCHAINSLOT
{
    UI16 mnHash;
    UI16 mnPos;        // 0xFFFF: free slot
};
struct STokCHAININDEX
{
    STokCHAINSLOT *mpSlots;
    UI32 mnCapacity;   // a power of two, 0 before the first record
    UI32 mnCount;
    UI16 mnHead;       // the head this table was built from
    UI16 mnLast;       // the last record taken in, 0xFFFF: none yet
};
struct STokLOOKUPINDEX
{
    STokCHAININDEX msGlobalVars;
    STokCHAININDEX msLocalVars;
    STokCHAININDEX msLabels;
};
UI16 TokExtIndexOpen(STokCONTEXT *psContext);
void TokExtIndexReset(STokCONTEXT *psContext);
void TokExtIndexClose(STokCONTEXT *psContext);

UI16 TokExtFindLabel(STokCONTEXT *psContext, STknLINEEXTRACT *pLineExtract, STokCODELABELINFO *pLabelInfo);
UI16 TokExtReadLabel(SFsaFILE *pFile, STknLINEEXTRACT *pLineExtract, UI16 nStartOffset, STokCODELABELINFO *pLabelInfo);
UI16 TokExtFindVariable(STokCONTEXT *psContext, STknLINEEXTRACT *pLineExtract, STokVARDEF *pVarDef);

UI16 TokExtGetPosition(const STknLINEEXTRACT *pLineExtract);
UI16 TokExtSetPosition(STknLINEEXTRACT *pLineExtract, UI16 nOffset);
UI16 TokExtRoundUpEven(UI16 n);

const STokRSRVDKEY *TokExtKeywordTable(void);
const STokOPERATOR *TokExtOperatorTable(void);

#endif
