#ifndef TOKEXPR_H
#define TOKEXPR_H

// The expression compiler. Integer expressions go through an
// operator-precedence loop with an operator stack and a constant stack:
// constants wait on their stack, operators over constants only are folded
// there, and waiting constants are written as PUSHIMM only when code that
// needs them follows. The same loop in constant-only mode evaluates the
// compiler's own constant expressions and never writes. String expressions
// are a flat list of terms joined by "+".

#include "coretypes.h"
#include "tokcontext.h"

// State of one expression evaluation; every nested expression has its own.
struct STokEXPREVALINFO
{
    I16 *mpOperatorStack;  // operator ids waiting to be applied (0..23)
    I16 mOpStackPos;       // top, -1 when empty
    UI16 mOpStackLen;      // setting $3 when created
    UI8 mfConstOnly;       // nothing may be written to the compiled file
    I32 *mpConstStack;     // constants waiting to be written or folded
    I16 mConstStackPos;    // top, -1 when empty
    UI16 mConstStackLen;   // setting $4 when created
    UI16 meVarType;        // 0 while open, then ULONG or SLONG; 0xFF after creation
    I32 mnConstValue;      // the constant just read; the result in constant-only mode
    union
    {
        STokVARDEF msVarDef;               // the variable just found
        STokCODELABELINFO msCodeLabelInfo; // the FUNCTION just found
    } uData;
};

// One integer expression. In: the required type, or 0 to take the type of
// the first operand. Out: the expression's type.
UI16 TokExpCompileExpression(STokCONTEXT *psContext, UI16 *pnType);
// A constant expression (type SLONG); writes nothing. *pnValue is set once
// the evaluation has run, also on failure (meaningful only on success).
UI16 TokExpGetConstExpr(STokCONTEXT *psContext, I32 *pnValue);
// An expression of a complex type; only STRING is known.
UI16 TokExpCompileTypedExpr(STokCONTEXT *psContext, UI16 nComplexType);
UI16 TokExpCompileStringExpr(STokCONTEXT *psContext);
// Takes the next token as a variable name and compiles only its index, when
// it has one; the caller writes the reference.
UI16 TokExpCompileVarRef(STokCONTEXT *psContext, STokVARDEF *pVarDef);
// Pushes a reference to a STRING variable or to one of its elements.
UI16 TokExpCompileStringVarRef(STokCONTEXT *psContext, const STokVARDEF *pVarDef);

UI16 TokExpCreateEvalInfo(STokCONTEXT *psContext, STokEXPREVALINFO **ppExprEvalInfo);
void TokExpFreeEvalInfo(STokEXPREVALINFO **ppExprEvalInfo);

UI16 TokExpCompile(STokCONTEXT *psContext, STokEXPREVALINFO *pExprEvalInfo);
UI16 TokExpPushOperator(STokCONTEXT *psContext, STokEXPREVALINFO *pExprEvalInfo, I16 nOperatorId);
UI16 TokExpApplyOperator(STokCONTEXT *psContext, STokEXPREVALINFO *pExprEvalInfo, UI16 nOperatorId);
UI16 TokExpFlushConstants(STokCONTEXT *psContext, STokEXPREVALINFO *pExprEvalInfo);
UI16 TokExpReduceAll(STokCONTEXT *psContext, STokEXPREVALINFO *pExprEvalInfo);
bool TokExpIsEndOfExpr(const STokCONTEXT *psContext, const STokEXPREVALINFO *pExprEvalInfo);
bool TokExpIsEndOfStringExpr(const STknLINEEXTRACT *pLineExtract);
UI16 TokExpCountOpenBrackets(const STokEXPREVALINFO *pExprEvalInfo);
// Opcode of an operator id, 0xFFFF outside 0..24.
UI16 TokExpOperatorToPcode(I16 nOperatorId);

// Shared by the expression files: goes back to a remembered scan position,
// doing nothing when nothing was consumed since (a position at the very end
// of the line cannot be set again); and whether a token can be a name.
UI16 TokExpRestorePosition(STknLINEEXTRACT *pLineExtract, UI16 nPos);
bool TokExpIsNameToken(const SRbfRINGBUF *pToken);

// The index of an array after its "[" or "(". A constant index is tried
// first (nothing is written) and must lie within the array: *pfConst is set
// and *pnIndex holds it. Otherwise the scan goes back and the index is
// compiled as an SLONG expression, or refused with TOK_VARINDEX_NOT_ALLOWED
// when a computed index is not allowed. The caller writes its instruction,
// then takes the closing bracket with TokExpExpectCloseIndex.
UI16 TokExpCompileIndex(STokCONTEXT *psContext, UI16 nArrayLength, bool fAllowComputed, bool *pfConst,
                        I32 *pnIndex);
// "]" or ")" after an index, in any pairing with its opening bracket.
UI16 TokExpExpectCloseIndex(STknLINEEXTRACT *pLineExtract);

// Folds an operator over constants in 32-bit wrap-around arithmetic (the
// right operand is ignored for the unary ids 0..3). Only a division or
// remainder by 0 fails (TOK_DIVIDE_BY_0_IN_CONST_EXPR).
UI16 TokExpFoldOperator(I16 nOperatorId, I32 nLeft, I32 nRight, I32 *pnResult);

#endif
