#ifndef TOKLOOKUP_H
#define TOKLOOKUP_H

// What a token stands for: keywords, operators, event symbols, and user
// routines and variables read back from the compiled file.

#include "coretypes.h"
#include "tkntokeniser.h"
#include "tokkeywords.h"

struct STokCONTEXT;
struct SFsaFILE;

// A variable found along a declaration chain.
struct STokVARDEF
{
    UI16 mMemSpace;     // ZULVARSPACE_LOCAL 0, ZULVARSPACE_GLOBAL 1
    UI16 mAddress;      // word offset in its memory block
    UI16 mVarType;      // value type, with the reference flag for a reference
    UI16 mArrayLength;  // 1 for a scalar
};

enum ETokLabelType : I32
{
    ETOK_LABEL_TYPE_SUB = 0,
    ETOK_LABEL_TYPE_FUNCTION = 1
};

// A routine found along the label chain.
struct STokCODELABELINFO
{
    ETokLabelType eType;
    UI16 mLabelOffset; // word position of the SUB or FUNCTION record
    UI16 mNumArgs;
    UI16 mRetType;     // FUNCTION only
};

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

UI16 TokExtFindLabel(STokCONTEXT *psContext, STknLINEEXTRACT *pLineExtract, STokCODELABELINFO *pLabelInfo);
UI16 TokExtReadLabel(SFsaFILE *pFile, STknLINEEXTRACT *pLineExtract, UI16 nStartOffset, STokCODELABELINFO *pLabelInfo);
UI16 TokExtFindVariable(STokCONTEXT *psContext, STknLINEEXTRACT *pLineExtract, STokVARDEF *pVarDef);

UI16 TokExtGetPosition(const STknLINEEXTRACT *pLineExtract);
UI16 TokExtSetPosition(STknLINEEXTRACT *pLineExtract, UI16 nOffset);
UI16 TokExtRoundUpEven(UI16 n);

const STokRSRVDKEY *TokExtKeywordTable(void);
const STokOPERATOR *TokExtOperatorTable(void);

#endif
