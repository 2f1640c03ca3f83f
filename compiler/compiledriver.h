#ifndef COMPILEDRIVER_H
#define COMPILEDRIVER_H

#include <cstdio>

#include "atcmdwords.h"
#include "coretypes.h"
#include "rbfpublic.h"
#include "scrivelfiles.h"

// Compiles one Quorrel source file into a compiled file. pOutputName may be
// empty: the output is then the source's base name with ".zuc" in the
// current folder. Returns the compile mode's result code (0 for success).
UI16 CompileScript(const char *pSourceName, const char *pOutputName, bool fVerbose);

// The same with a factory-default script that must be readable (or NULL);
// an empty pOutputName or NULL makes the name from the source.
UI16 CompileScriptFile(const char *pSourceName, const char *pFactoryDefault, const char *pOutputName,
                       bool fVerbose);
// Called by the preprocessor for #INCLUDE: PPR_ABSORBED_COMMAND when the
// file (relative to the current folder) is now being read, else
// PPR_INCLUDE_FILE_MISSING. At most 16 are open on top of the main file.
UI16 IncludeFileHook(const SRbfRINGBUF *pFileName);
// A new string: the base name of pPath (no folder, no extension) followed by
// pText, or a copy of pText without a path; NULL when out of memory.
char *MakeOutputFileName(const char *pPath, const char *pText);
// At most nSize - 1 characters up to a line end; 0 and *pfEof at the end
// (or when the read failed: ferror tells). A NUL byte is kept as a blank
// and the offset of the first goes to *pnNulAt (-1 when there is none).
UI16 ReadSourceLine(FILE *pStream, char *pBuf, int nSize, bool *pfEof, bool fTrim, int *pnNulAt);
UI16 PreprocessLine(char *pLine, const char **ppText, bool fVerbose, UI16 *pnResult);
void ReportCompileError(const char *pLine, UI16 nColumn, UI16 nResult, const char *pName);
// Removes the output file while it is still the regular file sKnown (the
// one this run wrote, or the one that stood there before); anything else
// is left alone.
void DeleteOutputFile(const char *pName, const SFileId &sKnown);

#endif
