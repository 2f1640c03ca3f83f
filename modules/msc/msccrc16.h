#ifndef MSCCRC16_H
#define MSCCRC16_H

#include "coretypes.h"

// Reflected CRC-16 (polynomial 0x1021, shifted form 0x8408), a byte at a
// time through a table of the eight bit steps.
// The finished value is complemented and has its two bytes swapped.

// Runs count bytes into crc, each upper-cased (ASCII a-z only) first.
// No seed and no finishing are applied here.
UI16 MscPubCrc16Update(UI16 crc, const UI8 *pData, UI16 count);

// Complement, then swap high and low bytes.
UI16 MscPubCrc16Finish(UI16 crc);

// CRC of the raw bytes from the seed, finished.
UI16 MscPubCrc16(UI16 seed, const UI8 *pData, UI16 count);

#endif
