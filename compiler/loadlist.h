#ifndef LOADLIST_H
#define LOADLIST_H

#include "coretypes.h"

// Prints a file as module AT commands that store it on a module: with a
// load name AT+DEL and AT+FOW first and AT+FCL last, AT+FWRH lines of
// nBytesPerLine bytes (kept within 2..64) in between; lines end in CR LF.
// Returns SUCCESS, TOK_INVALID_FILENAME for a null name,
// TOK_FILE_OPEN_ERROR, MALLOC_FAIL, or TKS_FILE_READ_ERROR after a read
// fault.
UI16 WriteLoadList(const char *pFileName, I32 nBytesPerLine, const char *pLoadName);

#endif
