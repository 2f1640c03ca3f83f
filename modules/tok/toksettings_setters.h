/*
 * Declares the setters, each of type FTokCmdSetFunc. They take the context and a value already
 * checked by TokCmdExecute, and return a result code.
 */
#ifndef TOKSETTINGS_SETTERS_H
#define TOKSETTINGS_SETTERS_H

// One setter per setting; the range has been checked before the call.

#include "coretypes.h"

// The setters only take a pointer, so a forward declaration is enough.
struct STokCONTEXT;

// These two change a single bit of mnArgFlags from bit 0 of the value. The other setters store the
// value.
UI16 TokCmdSetArgSimpleByRef(STokCONTEXT *psContext, I32 nVal);
UI16 TokCmdSetArgStringByRef(STokCONTEXT *psContext, I32 nVal);
UI16 TokCmdSetOpStackSize(STokCONTEXT *psContext, I32 nVal);
UI16 TokCmdSetConstStackSize(STokCONTEXT *psContext, I32 nVal);
UI16 TokCmdSetSimpleGlobalMax(STokCONTEXT *psContext, I32 nVal);
UI16 TokCmdSetComplexGlobalMax(STokCONTEXT *psContext, I32 nVal);
UI16 TokCmdSetSimpleLocalMax(STokCONTEXT *psContext, I32 nVal);
UI16 TokCmdSetComplexLocalMax(STokCONTEXT *psContext, I32 nVal);
UI16 TokCmdSetSimpleArrayMax(STokCONTEXT *psContext, I32 nVal);
UI16 TokCmdSetComplexArrayMax(STokCONTEXT *psContext, I32 nVal);
UI16 TokCmdSetCmpifMask(STokCONTEXT *psContext, I32 nVal);

#endif
