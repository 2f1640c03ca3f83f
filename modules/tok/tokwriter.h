#ifndef TOKWRITER_H
#define TOKWRITER_H

// The p-code writer: the only code that appends instructions and records to
// the compiled file. Every instruction writer checks that the whole
// instruction fits into the room left (capacity minus words written),
// writes nothing when it does not (TOK_PCODE_WRITE_OVERRUN), and counts the
// words only when all of them reached the file (else TOK_PCODE_WRITE_ERROR).

#include "tokcontext.h"

// Low level, on the file itself: words written (no room check, no count).
UI16 TokPcwWriteWord(SFsaFILE *psFile, PCODE nWord);
UI16 TokPcwWritePlaceholder(SFsaFILE *psFile);
UI16 TokPcwPatchWords(SFsaFILE *psFile, UI16 nPos, const PCODE *pWords, UI16 nWords);
UI16 TokPcwPatchWord(SFsaFILE *psFile, UI16 nPos, PCODE nWord);
// Packs the text two bytes to a word (first byte low), zero-padded to an
// even count of at least nMinLen bytes; returns the words written.
UI16 TokPcwWritePackedString(SFsaFILE *psFile, const SRbfRINGBUF *pText, bool fUpperCase, UI16 nMinLen);
// Two words, high word first; the caller accounts for them.
UI16 TokPcwWriteLong(STokCONTEXT *psContext, UI16 nVarType, UI32 nValue);
// The same as an instruction's further operands (a CASE list's values):
// room checked and counted like every instruction; result code.
UI16 TokPcwWriteValue(STokCONTEXT *psContext, UI16 nVarType, UI32 nValue);

// The position the next instruction gets: the words written so far.
UI16 TokPcwHere(const STokCONTEXT *psContext);

// Instruction writers: result code.
UI16 TokPcwWrite1(STokCONTEXT *psContext, UI16 nOpcode, UI16 nContextField);
UI16 TokPcwWrite2(STokCONTEXT *psContext, UI16 nOpcode, UI16 nContextField, UI16 nOperand);
UI16 TokPcwWrite3(STokCONTEXT *psContext, UI16 nOpcode, UI16 nContextField, UI16 nOperand1, UI16 nOperand2);
// n operands from the array (0xFFFF goes out as a placeholder); without an
// array n placeholders.
UI16 TokPcwWriteN(STokCONTEXT *psContext, UI16 nOpcode, UI16 nContextField, const UI16 *pParms, UI16 nNumOfParms);
UI16 TokPcwWriteCondJump(STokCONTEXT *psContext, UI16 nOpcode, UI16 nVarType, const UI16 *pAddrs, UI16 nNumOfAddrs);
UI16 TokPcwWriteJump(STokCONTEXT *psContext, UI16 nOpcode, UI16 nTarget);
UI16 TokPcwReserveWords(STokCONTEXT *psContext, UI16 nNumOfWords);

UI16 TokPcwWriteHeader(STokCONTEXT *psContext);
UI16 TokPcwWriteStrConst(STokCONTEXT *psContext, const SRbfRINGBUF *pText);
// The literal token with its quotes; the view loses its quotes.
UI16 TokPcwWriteStringLiteral(STokCONTEXT *psContext, SRbfRINGBUF *pLiteral);
// *pArrayLenPos: the array length, or 0 to get the position of a
// placeholder to patch later.
UI16 TokPcwWriteDim(STokCONTEXT *psContext, UI16 nAddress, UI16 nVarType, UI16 *pArrayLenPos, UI16 nSearchHash);
UI16 TokPcwWriteLabel(STokCONTEXT *psContext, UI16 nSearchHash, UI16 nOpcode, UI16 nRetType);
UI16 TokPcwWriteCase(STokCONTEXT *psContext, UI16 nOpcode, UI16 nVarType, UI32 nLowValue, UI32 nHighValue);
UI16 TokPcwWriteSelect(STokCONTEXT *psContext, UI16 nVarType, UI16 nPos);
UI16 TokPcwWriteBuiltinCall(STokCONTEXT *psContext, bool fFunction, UI16 nRoutine, UI16 nSimpleVars, UI16 nComplexVars);
UI16 TokPcwWritePushImm(STokCONTEXT *psContext, UI16 nVarType, UI32 nValue);
UI16 TokPcwWriteNewReference(STokCONTEXT *psContext, const STokVARDEF *pVarDef);
UI16 TokPcwWriteDrop(STokCONTEXT *psContext, UI16 nCount);
UI16 TokPcwWriteDropItems(STokCONTEXT *psContext, UI16 nCount);

// Variable transfers (opcodes chosen by the variable's space and type).
UI16 TokPcwWritePushVar(STokCONTEXT *psContext, const STokVARDEF *pVarDef);
UI16 TokPcwWritePushComplex(STokCONTEXT *psContext, const STokVARDEF *pVarDef);
UI16 TokPcwWritePopVar(STokCONTEXT *psContext, const STokVARDEF *pVarDef);
UI16 TokPcwWritePopComplex(STokCONTEXT *psContext, const STokVARDEF *pVarDef);
UI16 TokPcwWritePushArr(STokCONTEXT *psContext, const STokVARDEF *pVarDef);
UI16 TokPcwWritePopArr(STokCONTEXT *psContext, const STokVARDEF *pVarDef);
UI16 TokPcwWritePushRef(STokCONTEXT *psContext, const STokVARDEF *pVarDef);
UI16 TokPcwWritePopRef(STokCONTEXT *psContext, const STokVARDEF *pVarDef);
UI16 TokPcwWritePushAny(STokCONTEXT *psContext, const STokVARDEF *pVarDef);
UI16 TokPcwWritePopAny(STokCONTEXT *psContext, const STokVARDEF *pVarDef);

#endif
