#ifndef TOKDECL_H
#define TOKDECL_H

// Declarations: DIM, SUB and FUNCTION write their records where they stand
// in the compiled file and reserve room in the memory blocks. A new name is
// refused when its Search Hash is already taken where a lookup would find
// it, since lookups compare the hash only.

#include "tokcontext.h"

// One item being declared.
struct STokVARDECLARE
{
    SRbfRINGBUF msName;
    I32 mArraySize;   // 1 for a scalar
    UI16 mFlags;      // TOK_DECL_*
    UI16 meVarType;   // without the reference mark
    UI16 mAllowed;    // TOK_DECL_ALLOW_*
};

constexpr UI16 TOK_DECL_BYREF = 0x0001;
constexpr UI16 TOK_DECL_BYVAL = 0x0002;
constexpr UI16 TOK_DECL_NAME = 0x0004;
constexpr UI16 TOK_DECL_ARRAY = 0x0008;
constexpr UI16 TOK_DECL_AS = 0x0010;
constexpr UI16 TOK_DECL_AS_TYPE = 0x0020;

constexpr UI16 TOK_DECL_ALLOW_ARRAY = 0x0001;
constexpr UI16 TOK_DECL_ALLOW_BYXXX = 0x0002;
constexpr UI16 TOK_DECL_ALLOWED_DIM = 0xFFFD;  // arrays, no BYREF/BYVAL
constexpr UI16 TOK_DECL_ALLOWED_ARGS = 0xFFFE; // BYREF/BYVAL, no arrays

constexpr UI16 TOK_ROUTINE_KIND_SUB = 0;
constexpr UI16 TOK_ROUTINE_KIND_FUNCTION = 1;

// Names are at most this long.
constexpr UI16 TOK_NAME_MAX_LEN = 30;
// A memory block stays below this size (words or items), so it never wraps.
constexpr UI32 TOK_BLOCK_SIZE_LIMIT = 0xFF00;

UI16 TokPrsRoutineHeader(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey, UI16 nKind, bool fCurrentSyntax);
// nSpace: ZULVARSPACE_GLOBAL or ZULVARSPACE_LOCAL.
UI16 TokPrsV2DeclareList(STokCONTEXT *psContext, UI16 nSpace, UI16 *pnCount, UI16 nAllowed);
UI16 TokPrsV2ParseDeclItem(STokCONTEXT *psContext, STokVARDECLARE *pVarDeclare, UI16 nAllowed);
UI16 TokPrsV2DeclareName(STokCONTEXT *psContext, STokVARDECLARE *pVarDeclare);
UI16 TokPrsCheckNewName(STokCONTEXT *psContext);
// 0 found, TKS_VARIABLE_UNKNOWN not found, TOK_NAME_DUPLICATEorCOLLISION,
// or another failure.
UI16 TokPrsFindDuplicateName(STokCONTEXT *psContext, STknLINEEXTRACT *pLineExtract);
UI16 &TokPrsSelectBlockOffset(STokCONTEXT *psContext, UI16 eVarType, UI16 nSpace);
void TokPrsAlignBlockOffset(UI16 eVarType, UI16 &nBlockSize);

// The older declaration syntax, kept beside the current one but reached by
// no keyword: items "type [BYREF|BYVAL] name [ [n] ]", each DIM record
// followed by a STRCONST of its name, and FUNCTION with its type in front
// of the name.
UI16 TokPrsParseDIM(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey);
UI16 TokPrsParseTypeDecl(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey);
UI16 TokPrsParseSUB(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey);
UI16 TokPrsParseFUNCTION(STokCONTEXT *psContext, const STokRSRVDKEY *pRsrvdKey);
UI16 TokPrsDeclareList(STokCONTEXT *psContext, UI16 nSpace, UI16 *pnCount, UI16 nAllowed);
UI16 TokPrsDeclareVariable(STokCONTEXT *psContext, UI16 nSpace, UI16 eVarType, UI16 nAllowed);

UI16 TokPrsV2NameCacheAdd(STokCONTEXT *psContext, UI16 nSearchHash, const SRbfRINGBUF *pName);
// True when a node has the hash but another spelling (letter case aside).
bool TokPrsNameCacheFind(STokCONTEXT *psContext, UI16 nSearchHash, const SRbfRINGBUF *pName);

#endif
