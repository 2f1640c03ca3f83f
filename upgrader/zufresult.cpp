/*
 * Maps result codes to their names and provides the developer failure box, process exit and
 * user-interface trace helpers. Name lookup searches one fixed table; a code not in it is printed
 * as hex into a single shared buffer. DevReportBox and TraceUiPrintf each format into a heap block
 * of DEVREPORT_BLOCK_SIZE bytes, hand it to the platform (AssertBox or TraceUiLine) and free it.
 * If that allocation fails, nothing is shown or traced.
 */
#include "zufresult.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform.h"

namespace {

struct SResultName
{
    UI16 mnCode;
    const char *mpName;
};

// Searched from the start, so the first entry with a code wins; for example 0xC203 gives
// "ZUF_RESP_TIMEOUT".
const SResultName gaResultNames[] = {
    {0x0000, "SUCCESS"},
    {0x0200, "GENERIC_FAIL"},
    {0x0201, "MALLOC_FAIL"},
    {0x0202, "NULL_POINTER"},
    {0x0204, "CODE_TOBE_WRITTEN"},
    {0x0205, "RESOURCE_FULL"},
    {0x0206, "RESOURCE_EMPTY"},
    {0x0207, "RESOURCE_DELETED"},
    {0x0208, "ACCESS_DENIED"},
    {0x0209, "INCORRECT_MODE"},
    {0x020A, "EOF"},
    {0x3700, "FRM_PACKET_INCOMPLETE"},
    {0x3701, "FRM_UNKNOWN_COMMAND"},
    {0x3702, "FRM_WRITE_INCOMPLETE"},
    {0x3703, "FRM_PLATFORM_MISMATCH"},
    {0x3704, "FRM_PLATFORM_REDEFINE"},
    {0x3705, "FRM_PLATFORM_UNDEFINED"},
    {0x3706, "FRM_PACKET_SIZE_ERROR"},
    {0x3707, "FRM_INVALID_PARAMETER"},
    {0x3708, "FRM_SECTORMAP_SIZEERR"},
    {0x3709, "FRM_SECTORMAP_EMPTY"},
    {0x370A, "FRM_SECTORMAP_ITEMERR"},
    {0x370B, "FRM_SECTORMAP_INCOMPLETE"},
    {0x370C, "FRM_PACKET_TOO_LARGE"},
    {0x370D, "FRM_NO_CONSUME"},
    {0x3800, "BLR_SAME_BUILDS"},
    {0xC200, "ZUF_EOF_DONOTUSE"},
    {0xC201, "ZUF_UNKNOWN_PLATFORM"},
    {0xC202, "ZUF_COMPORT_OPENFAIL"},
    {0xC203, "ZUF_RESP_TIMEOUT"},
    {0xC204, "ZUF_NOT_ATS"},
    {0xC205, "ZUF_INVALID_FLASH"},
    {0xC206, "ZUF_INVALID_BANK"},
    {0xC207, "ZUF_NO_SECTOR_MAP"},
    {0xC208, "ZUF_SECTOR_MAP_EXISTS"},
    {0xC209, "ZUF_SECTOR_MAP_MISMATCH"},
    {0xC20A, "ZUF_USER_CLOSE"},
    {0xC20B, "ZUF_NOT_ACK"},
    {0xC20C, "ZUF_ADDR_OUTOF_RANGE"},
    {0xC20D, "ZUF_WRITE_TOO_LARGE"},
    {0xC20E, "ZUF_VERIFY_FAIL"},
    {0xC20F, "ZUF_NOT_DATA"},
    {0xC210, "ZUF_CHECKSUM_ERROR"},
    {0xC211, "ZUF_USER_ABORT"},
    {0xC212, "ZUF_NOT_QUERY_RESPONSE"},
    {0xC213, "ZUF_TEST_UNKNOWN"},
    {0xC214, "ZUF_MODULE_NOT_READY"},
    {0xC215, "ZUF_MODULE_RESP_FAIL"},
};

// Shared by every lookup of an unnamed code.
char gaFallbackText[64];

// Bound of each formatted block, terminator included; longer text is cut short by snprintf or
// vsnprintf.
constexpr size_t DEVREPORT_BLOCK_SIZE = 4100;

} // namespace

const char *ResultCodeName(UI16 nResultCode)
{
    for (const SResultName &rName : gaResultNames)
    {
        if (rName.mnCode == nResultCode)
            return rName.mpName;
    }
    // For example 0x1234 gives "UNKNOWN RESULT CODE 0x1234". The text fits in 64 bytes, and it
    // stays valid only until the next unnamed lookup.
    snprintf(gaFallbackText, sizeof gaFallbackText, "UNKNOWN RESULT CODE 0x%04X", (unsigned)nResultCode);
    return gaFallbackText;
}

void DevReportBox(const char *pFormat, const char *pText, const char *pPath, int nLine, int nExitCode)
{
    char *pBlock = static_cast<char *>(malloc(DEVREPORT_BLOCK_SIZE));
    if (pBlock)
    {
        // The format receives two strings and then an int, in the order text, path, line.
        snprintf(pBlock, DEVREPORT_BLOCK_SIZE, pFormat, pText, pPath, nLine);
        AssertBox(pBlock);
        free(pBlock);
    }
    // The exit happens even when the block could not be allocated and no box was shown.
    if (nExitCode != 0)
        DevFailExit(nExitCode);
}

void DevFailExit(int nExitCode)
{
    exit(nExitCode);
}

void TraceUiPrintf(const char *pFormat, ...)
{
    char *pBlock = static_cast<char *>(malloc(DEVREPORT_BLOCK_SIZE));
    if (!pBlock)
        return;
    va_list args;
    va_start(args, pFormat);
    vsnprintf(pBlock, DEVREPORT_BLOCK_SIZE, pFormat, args);
    va_end(args);
    TraceUiLine(pBlock);
    free(pBlock);
}
