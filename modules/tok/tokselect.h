#ifndef TOKSELECT_H
#define TOKSELECT_H

// SELECT and CASE: the selector is evaluated once, then a chain of CASE
// tests runs, each linked to the next by a word patched when the next CASE
// is compiled. Earlier tests are read back from the file to refuse values
// that another CASE of the same SELECT already covers.

#include "tokcontext.h"

UI16 TokPrcParseCASEELSE(STokCONTEXT *psContext, STokBLOCKINFO *pBlockInfo, UI16 nSelectPos);
// Reads the values, closes the branch before and writes the test; *pnTestPos
// is the new test's position.
UI16 TokPrcParseCaseValues(STokCONTEXT *psContext, STokBLOCKINFO *pBlockInfo, UI16 nSelectPos, UI16 *pnTestPos);
// TOK_CASE_DUPLICATE when an earlier test covers one of the new values.
UI16 TokPrcCheckCaseDuplicates(STokCONTEXT *psContext, UI16 eVarType, UI16 nSelectPos, UI16 nTestPos);
// Two value words as read back (high word first) as a native value.
I32 TokPrcCaseValueToNative(UI16 eVarType, const PCODE *pWords);

#endif
