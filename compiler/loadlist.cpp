/*
 * Writes a compiled file to standard output as CRLF-ended AT command lines: a header, AT+DEL and
 * AT+FOW when a load name is given, one AT+FWRH line of hex per chunk, then AT+FCL and a footer
 * with the byte count. WriteLoadList opens the file through OpenCompiledFile, clamps the chunk
 * size, reads to the end and compares the bytes read with the size fstat gave at the start. A
 * short or faulted read ends with the fault report instead of the closing lines.
 */
#include <cstdio>
#include <sys/stat.h>

#include "listing.h"
#include "loadlist.h"
#include "resultcodes.h"
#include "zugpublic.h"

namespace {

// Bytes per AT+FWRH line are clamped into this range: 1 becomes 2, 100 becomes 64.
constexpr I32 LOADLIST_BYTES_MIN = 2;
constexpr I32 LOADLIST_BYTES_MAX = 64;

void PrintStarLine()
{
    printf("//**************************************************************\r\n");
}

void PrintHeader(const char *pFileName)
{
    PrintStarLine();
    printf("// Compiled file <%s> \r\n", pFileName);
    PrintStarLine();
}

void PrintFooter(const char *pFileName, long nSize)
{
    PrintStarLine();
    printf("// File <%s> size <%ld> bytes\r\n", pFileName, nSize);
    PrintStarLine();
    printf("\r\n");
}

// One AT+FWRH line for nCount bytes; the text buffer holds 2*n+32 bytes.
void PrintWriteLine(const UI8 *pData, size_t nCount, char *pText, size_t nTextSize)
{
    // Nine characters of prefix, two hex digits per byte and the closing quote: 64 bytes need 138
    // plus the NUL, inside the 160-byte buffer.
    size_t nPos = (size_t)snprintf(pText, nTextSize, "AT+FWRH \"");
    for (size_t i = 0; i < nCount && nPos < nTextSize; ++i) {
        nPos += (size_t)snprintf(pText + nPos, nTextSize - nPos, "%02X", pData[i]);
    }
    if (nPos < nTextSize) {
        snprintf(pText + nPos, nTextSize - nPos, "\"");
    }
    printf("%s\r\n", pText);
}

} // namespace

UI16 WriteLoadList(const char *pFileName, I32 nBytesPerLine, const char *pLoadName)
{
    UI16 nOpenResult = SUCCESS;
    FILE *pFile = OpenCompiledFile(pFileName, &nOpenResult);
    if (pFile == nullptr) {
        return nOpenResult;
    }
    if (nBytesPerLine < LOADLIST_BYTES_MIN) {
        nBytesPerLine = LOADLIST_BYTES_MIN;
    }
    if (nBytesPerLine > LOADLIST_BYTES_MAX) {
        nBytesPerLine = LOADLIST_BYTES_MAX;
    }
    // A null or empty load name gives the hex lines alone, without AT+DEL, AT+FOW or AT+FCL.
    bool fNamed = pLoadName != nullptr && pLoadName[0] != '\0';

    // The size known at the start tells a whole read from one cut short.
    struct stat sInfo;
    long nExpected = -1;
    // Only a regular file gives a size to compare; otherwise nExpected stays -1 and only ferror
    // marks a fault.
    if (fstat(fileno(pFile), &sInfo) == 0 && S_ISREG(sInfo.st_mode)) {
        nExpected = (long)sInfo.st_size;
    }

    PrintHeader(pFileName);

    size_t nDataSize = (size_t)nBytesPerLine;
    size_t nTextSize = 2 * nDataSize + 32;
    UI8 *pData = (UI8 *)ZugPubMalloc((UI32)nDataSize);
    char *pText = (char *)ZugPubMalloc((UI32)nTextSize);
    if (pData == nullptr || pText == nullptr) {
        ZugPubFree(&pData);
        ZugPubFree(&pText);
        fclose(pFile);
        printf("\r\n[ERROR] No memory for the load list of <%s>\r\n\r\n", pFileName);
        return MALLOC_FAIL;
    }

    if (fNamed) {
        printf("AT+DEL \"%s\" +\r\n", pLoadName);
        printf("AT+FOW \"%s\"\r\n", pLoadName);
    }
    long nTotal = 0;
    for (;;) {
        size_t nRead = fread(pData, 1, nDataSize, pFile);
        nTotal += (long)nRead;
        // A short nonzero read still prints its bytes as a shorter line; 0 means end of file or a
        // fault.
        if (nRead == 0) {
            break;
        }
        PrintWriteLine(pData, nRead, pText, nTextSize);
    }
    bool fReadFault = ferror(pFile) != 0 || (nExpected >= 0 && nTotal < nExpected);
    ZugPubFree(&pData);
    ZugPubFree(&pText);
    fclose(pFile);

    // A script cut short must not read as a complete one: no AT+FCL and
    // no footer, and a failure code.
    if (fReadFault) {
        return ReportCompiledFileReadFault(pFileName, "\r\n");
    }
    if (fNamed) {
        printf("AT+FCL\r\n");
    }
    PrintFooter(pFileName, nTotal);
    return SUCCESS;
}
