#ifndef TOKOPCODE_H
#define TOKOPCODE_H

// Small shared decisions of the statement compiler: which opcode moves a
// variable, which size goes into the context nibble, what type a name or a
// type keyword stands for, and the identifier rule. No state.
// A variable is complex when its whole type code is 16 or more (strings and
// every reference), simple below.

#include "tokcontext.h"

UI16 TokMscPushOpcode(const STokVARDEF *pVarDef);
UI16 TokMscPopOpcode(const STokVARDEF *pVarDef);
UI16 TokMscPushArrOpcode(const STokVARDEF *pVarDef);
UI16 TokMscPopArrOpcode(const STokVARDEF *pVarDef);
UI16 TokMscPushOpcodeRef(const STokVARDEF *pVarDef);
UI16 TokMscPopOpcodeRef(const STokVARDEF *pVarDef);

UI16 TokMscVarSize(const STokVARDEF *pVarDef);
UI16 TokMscRefValueSize(const STokVARDEF *pVarDef);

bool TokMscIsValueInTypeRange(UI16 nVarType, I32 nValue);
UI16 TokMscTypeFromName(const SRbfRINGBUF *pName);
UI16 TokMscTypeFromKeyword(UI16 nKeywordEnum);

bool TokMscIsUnaryOperator(I16 nOperatorId);
bool TokMscIsBinaryOperator(I16 nOperatorId);
bool TokMscIsEndOfStatement(const STknLINEEXTRACT *pLineExtract);
// The current token is there and is exactly pText.
bool TokMscIsToken(const STknLINEEXTRACT *pLineExtract, const char *pText);
// Between a SUB or FUNCTION line and its end.
bool TokMscInRoutine(const STokCONTEXT *psContext);
bool TokMscIsIdentifier(const SRbfRINGBUF *pName);
bool TokMscIsIdentChar(UI8 nByte);

UI16 TokMscRoundUpEven(UI16 n);
UI16 TokMscBytesToWords(UI16 n);

#endif
