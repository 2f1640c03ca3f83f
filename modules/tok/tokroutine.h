#ifndef TOKROUTINE_H
#define TOKROUTINE_H

// Routine ends and exits, error handlers and events. Handlers are named by
// the position of their routine's record; the record and its argument
// records are read back to check that the routine fits.

#include "tokcontext.h"

// ENDSUB/ENDFUNC: closes the routine, patches its jump and block sizes.
UI16 TokPrsEndRoutine(STokCONTEXT *psContext, UI16 nOpcode);
// EXITSUB/EXITFUNC: a return that stays inside the routine.
UI16 TokPrsExitRoutine(STokCONTEXT *psContext, UI16 nOpcode);
// The file position is just after the routine's record (pRecord, nWords
// read); true when its argument records match the letters.
bool TokPrsCheckRoutineArgs(STokCONTEXT *psContext, UI16 nRecordPos, const char *pLetters, const PCODE *pRecord,
                            UI16 nWords);

#endif
