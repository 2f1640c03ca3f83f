#ifndef SCRIVEL_H
#define SCRIVEL_H

// Scrivel's command-line program: options, run modes and their texts.

#include <cstddef>

#include "coretypes.h"

// Runs one process's work and returns its result code (not yet cut to an
// exit status).
UI16 ScrivelMain(int argc, char **argv);

// The exit status for a result code: the low 8 bits, except that a failure
// whose low 8 bits are 0 exits with 255 so that it never reads as success.
int ScrivelExitStatus(UI16 nResult);

// Flushes standard output; a result of 0 becomes SCRIVEL_RESULT_STDOUT_FAIL
// when anything printed could not be written.
UI16 CheckStandardOutput(UI16 nResult);

// Start-up passes of every module, in their fixed order.
void InitAllModules();

// Option parser: reads from argument nFirst on. 0 or the first error.
UI16 ParseOptions(int argc, char **argv, int nFirst);

// Texts.
void PrintUsage();
void PrintBanner();
void PrintAtI13Hash();
// 0, or SCRIVEL_RESULT_BAD_FORMAT when the format asks for a field wider
// than SCRIVEL_HASH_FIELD_MAX or printing it fails.
UI16 PrintHashFormatted(const char *pFormat);
// True when the format holds only "%%" and at most two plain integer
// conversions; *pfTooWide tells one whose width or precision is too large.
bool HashFormatIsSafe(const char *pFormat, bool *pfTooWide);

// Names.
bool AppendNameSuffix(char *pName, size_t nSize);
bool BuildOutputFileName();
UI16 CopyExeToSuffixedName();

bool SourceFileExists(const char *pName);
void EnterSourceFolder();

// A name that may stand between the double quotes of an AT command.
bool LoadListNameIsSafe(const char *pName);

#endif
