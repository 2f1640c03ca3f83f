/*
 * Accumulates decimal digits onto a running value, so a number split over two buffers is read with
 * two calls.
 */
#include "tkndigits.h"

#include "resultcodes.h"

UI16 TknPubDecimalDigits(const UI8 *pBytes, UI16 nCount, UI32 *pValue)
{
    UI32 nValue = *pValue;
    for (UI16 i = 0; i < nCount; i++) {
        UI8 ch = pBytes[i];
        if (ch < '0' || ch > '9') {
            *pValue = nValue;
            return TKN_INVALID_CONSTANT_CHAR;
        }
        UI32 nDigit = (UI32)(ch - '0');
        // The first test keeps the multiplication below from wrapping.
        if (nValue > 0x0CCCCCCCu || nValue * 10u > 2147483647u - nDigit) {
            *pValue = nValue;
            return TKN_CONSTANT_TOO_BIG;
        }
        // Example: at 214748364 a digit 7 gives 2147483647, while a digit 8 is refused because
        // 2147483640 exceeds 2147483647 minus 8.
        nValue = nValue * 10u + nDigit;
    }
    *pValue = nValue;
    return SUCCESS;
}
