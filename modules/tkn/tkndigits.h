#ifndef TKNDIGITS_H
#define TKNDIGITS_H

#include "coretypes.h"

// Appends the decimal digits of pBytes[0..nCount) to *pValue, left to right.
// A non-digit stops the scan with TKN_INVALID_CONSTANT_CHAR; a value that
// would pass 2147483647 stops it with TKN_CONSTANT_TOO_BIG. In both cases
// *pValue holds the digits taken so far.
UI16 TknPubDecimalDigits(const UI8 *pBytes, UI16 nCount, UI32 *pValue);

#endif
