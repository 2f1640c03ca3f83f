#ifndef TOKBLOCK_H
#define TOKBLOCK_H

// Block nesting: the stack of open IF, WHILE, DO, FOR and SELECT blocks.
// Blocks jump through slot words reserved in their first instruction, so
// only a slot needs patching once its target is known; an entry remembers
// where the slots of its block are.

#include "tokcontext.h"

// A new innermost entry; TOK_IF_NESTING_OVERFLOW when the stack is full.
UI16 TokPrcNestPush(STokCONTEXT *psContext, UI16 nCodeOffset, UI16 nBlockType);
UI16 TokPrcNestPushTyped(STokCONTEXT *psContext, UI16 nCodeOffset, UI16 nBlockType, UI16 eVarType);
// Removes the innermost entry; TOK_BLOCK_END_MISMATCH when it is not of the
// expected type (it is removed all the same).
UI16 TokPrcNestPop(STokCONTEXT *psContext, UI16 *pnCodeOffset, UI16 nBlockType);
UI16 TokPrcNestPopAny(STokCONTEXT *psContext);
// Innermost entry that is not an IF, or NULL.
STokBLOCKINFO *TokPrcNestFindNonIf(STokCONTEXT *psContext);
// The entry below the innermost one (with fSkipIf: below the innermost
// non-IF one) must be a SELECT; its offset is handed out.
UI16 TokPrcNestFindSelect(STokCONTEXT *psContext, UI16 *pnCodeOffset, bool fSkipIf);
void TokPrcNestSetType(STokCONTEXT *psContext, UI16 nDepth, UI16 eVarType);

inline UI16 TokPrcBlockType(const STokBLOCKINFO *pBlockInfo) { return (UI16)(pBlockInfo->mInfo & 0x0F); }
inline UI16 TokPrcBlockVarType(const STokBLOCKINFO *pBlockInfo) { return (UI16)(pBlockInfo->mInfo >> 8); }

// The optional type keyword before a condition or a selector; a STRING
// keyword is refused (TOK_TYPE_MISMATCH) before anything is compiled.
UI16 TokPrcGetIntegerType(STokCONTEXT *psContext, UI16 *peVarType);

// Patches one word; TOK_PCODE_WRITE_ERROR when it was not written.
UI16 TokPrcPatch(STokCONTEXT *psContext, UI16 nPos, UI16 nWord);

#endif
