// Stands in for the listing until it is built; delete this file when
// listing.cpp defines ListCompiledFile.
#include <cstdio>

#include "listing.h"
#include "resultcodes.h"

UI16 ListCompiledFile(const char *pFileName)
{
    printf("\n[ERROR] Listing <%s> is not available yet\n\n", pFileName != nullptr ? pFileName : "");
    return CODE_TOBE_WRITTEN;
}
