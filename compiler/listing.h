#ifndef LISTING_H
#define LISTING_H

#include "coretypes.h"

// Lists a compiled file as annotated p-code on standard output. Returns
// SUCCESS, TOK_INVALID_FILENAME for a null name, TOK_FILE_OPEN_ERROR or
// TOK_HASH_MISMATCH.
UI16 ListCompiledFile(const char *pFileName);

#endif
