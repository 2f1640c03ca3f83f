#ifndef TOKBUILTIN_H
#define TOKBUILTIN_H

// Calls of the module's built-in routines, compiled from the argument
// letters of their parse records; PRINT and SPRINT with their opcode sets;
// BP and STOP; and the token skipping the line compiler uses. The statement
// handlers themselves are declared with the other parse functions.

#include "coretypes.h"
#include "tokcontext.h"
#include "tokparsefuncs.h"

// Opcodes of one output statement; nPcodeChannel 2 means no channel.
struct STokPRINTPCODES
{
    UI16 nPcodeString;
    UI16 nPcodeSimple;
    UI16 nPcodeChar;
    UI16 nPcodeChannel;
};
extern const STokPRINTPCODES gsTokPrintPcodes;  // PRINT
extern const STokPRINTPCODES gsTokSprintPcodes; // SPRINT

// Print item formats.
constexpr UI16 TOK_PRINT_FORMAT_DEC = 1;
constexpr UI16 TOK_PRINT_FORMAT_HEX = 2;
constexpr UI16 TOK_PRINT_FORMAT_OCT = 3;
constexpr UI16 TOK_PRINT_FORMAT_BIN = 4;

// The arguments by their letters: simple word count and complex count out.
UI16 TokPrsCompileBuiltinArgs(STokCONTEXT *psContext, const char *pArgLetters, UI16 *pnSimpleVars,
                              UI16 *pnComplexVars);
// A by-reference argument: a variable or array element of that base type.
UI16 TokPrsCompileRefArg(STokCONTEXT *psContext, UI16 nVarType);

UI16 TokPrsCompilePrint(STokCONTEXT *psContext, const STokPRINTPCODES *pPrintPCodes,
                        const STokPRINTPCODES *pChannelPCodes, UI16 eChannelVarType);
UI16 TokPrsCompilePrintItems(STokCONTEXT *psContext, UI16 nPcodeString, UI16 nPcodeSimple, UI16 nPcodeChar);

#endif
