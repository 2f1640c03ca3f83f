#ifndef RESULTCODENAMES_H
#define RESULTCODENAMES_H

#include "coretypes.h"

// Name of a DRIVER_ or BLE_ code (0x5200..0x6FFF); null for every other code
// and for the unnamed codes of those blocks.
const char *ResultCodeNameDriverBle(UI16 resultCode);

// Name of every other named code, or a fallback text formatted into
// gaResultCodeText (overwritten by the next fallback lookup).
const char *ResultCodeNameCore(UI16 resultCode);

extern char gaResultCodeText[40];

#endif
