// Opening a compiled file for the listing and the load list, with the
// error texts both print.
#include <cstdio>

#include "listing.h"
#include "resultcodes.h"

FILE *OpenCompiledFile(const char *pFileName, UI16 *pnResult)
{
    if (pFileName == nullptr) {
        printf("\n[ERROR] Compiled Script file not specifid\n\n");
        *pnResult = TOK_INVALID_FILENAME;
        return nullptr;
    }
    FILE *pFile = fopen(pFileName, "rb");
    if (pFile == nullptr) {
        printf("\n[ERROR] Compiled Script file <%s> failed to open\n\n", pFileName);
        *pnResult = TOK_FILE_OPEN_ERROR;
        return nullptr;
    }
    *pnResult = SUCCESS;
    return pFile;
}

UI16 ReportCompiledFileReadFault(const char *pFileName, const char *pLineEnd)
{
    printf("%s[ERROR] Compiled Script file <%s> could not be read whole%s%s", pLineEnd, pFileName, pLineEnd, pLineEnd);
    return TKS_FILE_READ_ERROR;
}
