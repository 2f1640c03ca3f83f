#ifndef FSAPRIVATE_H
#define FSAPRIVATE_H

#include "fsapublic.h"

// Turns a name view into a zero-terminated host name in pBuf (nBufSize
// bytes). FSA_FILENAME_EMPTY, FSA_FILENAME_TOO_LONG when it does not fit
// whole (a cut name would be another file), FSA_FILENAME_INVALID_CHR for a
// NUL inside the name, else SUCCESS.
UI16 FsaPrvNameToHost(const SRbfRINGBUF *pName, char *pBuf, UI32 nBufSize);

// The host backing's shutdown step.
void FsaPrvTargetShutdown(void);

#endif
