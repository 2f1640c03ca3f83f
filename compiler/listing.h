#ifndef LISTING_H
#define LISTING_H

#include <cstdio>

#include "coretypes.h"

// Lists a compiled file as annotated p-code on standard output. Returns
// SUCCESS, TOK_INVALID_FILENAME for a null name, TOK_FILE_OPEN_ERROR or
// TOK_HASH_MISMATCH.
UI16 ListCompiledFile(const char *pFileName);

// Lists one instruction whose first word nWord (at *pnAddress) was read
// already; reads and lists its further words and moves *pnAddress past
// them. False only when a header hash word differs from the program's own;
// a file that ends inside the instruction just ends it.
bool ListPcodeInstruction(FILE *pFile, UI16 nWord, UI32 *pnAddress);

// What the context nibble means for the instruction's opcode; may be empty.
const char *PcodeSuffixText(UI16 nWord);

// Prints the field name of operand nIndex (0 = first word after the
// instruction word, or after the length word of the long form) to pOut.
// False when the operand is a header hash word that differs from ours.
bool AnnotatePcodeField(FILE *pOut, UI16 nWord, UI16 nValue, UI16 nIndex);

// Names of a memory space and a value type. The text stays valid until
// the next call of the same function.
const char *MemSpaceName(UI16 nSpace);
const char *VarTypeName(UI16 nType);

// Opens a compiled file for binary reading. Without a name, or when it
// does not open, prints the error line and gives null with
// TOK_INVALID_FILENAME or TOK_FILE_OPEN_ERROR in *pnResult.
FILE *OpenCompiledFile(const char *pFileName, UI16 *pnResult);

// Prints that a compiled file could not be read whole, with pLineEnd ("\n"
// for the listing, "\r\n" for the load list); TKS_FILE_READ_ERROR.
UI16 ReportCompiledFileReadFault(const char *pFileName, const char *pLineEnd);

// Keyword of a built-in routine for a BUILTSUB0/1 or BUILTFNC0/1 opcode and
// its routine number in that bank; "UNKNOWN" when there is none.
const char *BuiltinRoutineName(UI16 nOpcode, UI16 nNumber);

#endif
