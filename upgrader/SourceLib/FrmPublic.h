#ifndef FRMPUBLIC_H
#define FRMPUBLIC_H

// The upgrade-file reader: a ".zuf" file is a stream of records, each a type
// byte, a reserved byte, a 32-bit little-endian payload length and the
// payload. FrmProcessStream reads it through a caller-owned buffer and drives
// the loader of the pass with every record.

#include "zufresult.h"

struct SFrmCONTEXT;

// Reads the next bytes of the file into the caller's buffer after the nKept
// bytes at its start (at most buffer size - nKept) and stores their number in
// *pnGot. Returns 0 when it read at least one byte, RESULT_EOF when it read
// none at the end of the file, and a failure (0x100 and above, other than
// RESULT_EOF) when the file cannot be read: that ends the pass with it.
typedef UI16 (*FrmReadFunc)(void *pUser, UI32 nKept, UI32 *pnGot);

// Applies the whole file: creates the context and with it the loader of the
// pass, refills the buffer through the callback, applies every record and
// destroys the context (closing the loader) on every way out. 0 when the
// whole file was applied.
UI16 FrmProcessStream(FrmReadFunc pfRead, void *pUser, UI8 *pBuffer, UI32 nBufferSize);

SFrmCONTEXT *FrmPubCreate(UI16 *pnStatus);
void FrmPubDestroy(SFrmCONTEXT **ppContext);
bool FrmPubIsComplete(const SFrmCONTEXT *pContext);
UI16 FrmPubParse(SFrmCONTEXT *pContext, const UI8 *pData, UI32 nLength, UI32 nUnused, UI32 *pnConsumed);

#endif
