#ifndef TOKPARSEFUNCS_H
#define TOKPARSEFUNCS_H

// Statement handlers reached through the keyword table's parse records, and
// the expression, assignment and call compilers they stand on.

#include "coretypes.h"
#include "tokkeywords.h"
#include "toklookup.h"

struct STokCONTEXT;

// Built-in routines.
UI16 TokPrsParseBUILTinFUNC(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey);
UI16 TokPrsParseBUILTinSUB(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey);

// Declarations.
UI16 TokPrsV2ParseDIM(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey);
UI16 TokPrsV2ParseSUB(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey);
UI16 TokPrsV2ParseFUNCTION(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey);

// PRINT, SPRINT, BP, STOP.
UI16 TokPrsParsePRINT(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey);
UI16 TokPrsParseSPRINT(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey);
UI16 TokPrsParseBP(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey);
UI16 TokPrsParseSTOP(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey);

// Routine ends, handlers and events.
UI16 TokPrsParseENDSUB(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey);
UI16 TokPrsParseENDFUNC(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey);
UI16 TokPrsParseEXITSUB(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey);
UI16 TokPrsParseEXITFUNC(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey);
UI16 TokPrsParseONERROR(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey);
UI16 TokPrsParseONEVENT(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey);
UI16 TokPrsParseWAITEVENT(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey);
UI16 TokPrsParseTHROWEVENT(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey);

// Blocks, conditionals and loops.
UI16 TokPrcParseDO(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey);
UI16 TokPrcParseIF(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey);
UI16 TokPrcParseELSE(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey);
UI16 TokPrcParseELSEIF(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey);
UI16 TokPrcParseENDIF(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey);
UI16 TokPrcParseFOR(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey);
UI16 TokPrcParseNEXT(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey);
UI16 TokPrcParseBREAK(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey);
UI16 TokPrcParseCONTINUE(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey);
UI16 TokPrcParseUNTIL(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey);
UI16 TokPrcParseWHILE(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey);
UI16 TokPrcParseENDWHILE(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey);

// SELECT and CASE.
UI16 TokPrcParseSELECT(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey);
UI16 TokPrcParseCASE(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey);
UI16 TokPrcParseENDSELECT(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey);

// Assignment and user routine calls (the line compiler calls these itself).
UI16 TokPrcCompileAssignment(STokCONTEXT *psContext, STokVARDEF *pVarDef, bool fAllowComputedIndex);
UI16 TokPrcCompileUserCall(STokCONTEXT *psContext, const STokCODELABELINFO *pLabelInfo, UI16 nOpcode);

// Expressions; TokExpGetConstExpr evaluates a constant expression and
// writes nothing.
UI16 TokExpCompileExpression(STokCONTEXT *psContext, UI16 *pnType);
UI16 TokExpGetConstExpr(STokCONTEXT *psContext, I32 *pnValue);

// Line helpers: take the rest of the line, or the tokens up to a ":" (which
// stays unconsumed).
UI16 TokPrsSkipRestOfLine(STokCONTEXT *psContext);
UI16 TokPrsSkipToColon(STokCONTEXT *psContext);

#endif
