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

UI16 TokExtFindLabel(STokCONTEXT *psContext, STknLINEEXTRACT *pLineExtract, STokCODELABELINFO *pLabelInfo);
UI16 TokExtReadLabel(SFsaFILE *pFile, STknLINEEXTRACT *pLineExtract, UI16 nStartOffset, STokCODELABELINFO *pLabelInfo);
UI16 TokExtFindVariable(STokCONTEXT *psContext, STknLINEEXTRACT *pLineExtract, STokVARDEF *pVarDef);

UI16 TokExtGetPosition(const STknLINEEXTRACT *pLineExtract);
UI16 TokExtSetPosition(STknLINEEXTRACT *pLineExtract, UI16 nOffset);
UI16 TokExtRoundUpEven(UI16 n);

const STokRSRVDKEY *TokExtKeywordTable(void);
const STokOPERATOR *TokExtOperatorTable(void);

#endif
