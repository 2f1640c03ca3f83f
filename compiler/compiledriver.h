#ifndef COMPILEDRIVER_H
#define COMPILEDRIVER_H

#include "coretypes.h"

// Compiles one Quorrel source file into a compiled file. pOutputName may be
// empty: the output is then the source's base name with ".zuc" in the
// current folder. Returns the compile mode's result code (0 for success).
UI16 CompileScript(const char *pSourceName, const char *pOutputName, bool fVerbose);

#endif
