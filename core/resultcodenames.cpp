/*
 * Turns result codes into names by binary search in tables sorted by code. The core lookup falls
 * back to text formatted into the shared gaResultCodeText buffer, which each fallback overwrites.
 */
#include "resultcodenames.h"

#include <cstdio>

#include "resultcodenames_table.h"

char gaResultCodeText[40];

static const char *FindName(const SResultCodeName *pTable, unsigned nCount, UI16 resultCode)
{
    // Lower-bound search: with codes {1,5,9} and 5 sought, nHigh drops to 1, nLow rises to 1, and
    // entry 1 matches; an absent code leaves nLow out of range or on a different code.
    unsigned nLow = 0;
    unsigned nHigh = nCount;
    while (nLow < nHigh) {
        unsigned nMid = (nLow + nHigh) / 2;
        if (pTable[nMid].mnCode < resultCode) {
            nLow = nMid + 1;
        } else {
            nHigh = nMid;
        }
    }
    if (nLow < nCount && pTable[nLow].mnCode == resultCode) {
        return pTable[nLow].mpName;
    }
    return nullptr;
}

const char *ResultCodeNameDriverBle(UI16 resultCode)
{
    if (resultCode < 0x5200 || resultCode > 0x6FFF) {
        return nullptr;
    }
    return FindName(gaResultNamesDriverBle, gaResultNamesDriverBleCount, resultCode);
}

const char *ResultCodeNameCore(UI16 resultCode)
{
    const char *pName = FindName(gaResultNamesCore, gaResultNamesCoreCount, resultCode);
    if (pName != nullptr) {
        return pName;
    }
    // Named codes win first; otherwise 0x0785 prints "FATAL TAR ERROR = 0x05 (5)".
    if (resultCode >= 0x0780 && resultCode <= 0x07FF) {
        int k = resultCode - 0x0780;
        snprintf(gaResultCodeText, sizeof gaResultCodeText, "FATAL TAR ERROR = 0x%02X (%d)", k, k);
    } else if (resultCode >= 0x0680 && resultCode <= 0x06FF) {
        int k = resultCode - 0x0680;
        snprintf(gaResultCodeText, sizeof gaResultCodeText, "NON-FATAL TAR ERROR = 0x%02X (%d)", k, k);
    } else {
        snprintf(gaResultCodeText, sizeof gaResultCodeText, "UNKNOWN RESULT CODE 0x%04X", resultCode);
    }
    return gaResultCodeText;
}
