#ifndef OUTSINK_H
#define OUTSINK_H

// Number, byte and string texts written into an output sink that takes
// bytes in chunks. A sink may take fewer bytes than offered; the writers
// then ask its status and offer the rest, until all are taken or the
// status is a failure (0x100 or more).

#include "coretypes.h"

struct SStrSTRING;

struct SOutSINK {
    void *mContext; // the sink's own context, passed to both functions
    UI16 (*mpfnWrite)(void *pContext, const UI8 *pBytes, UI16 nCount); // bytes taken
    UI16 (*mpfnStatus)(void *pContext); // below 0x100: working
};

UI16 OutSinkWriteAll(const SOutSINK *pSink, const UI8 *pBytes, UI16 nCount);
UI16 OutSinkWriteByte(const SOutSINK *pSink, UI8 nByte);
UI16 OutSinkWriteHexBytes(const SOutSINK *pSink, const UI8 *pBytes, UI16 nCount);
UI16 OutSinkWriteBin16(const SOutSINK *pSink, UI16 nValue);
UI16 OutSinkWriteBin32(const SOutSINK *pSink, UI32 nValue);
UI16 OutSinkWriteI16(const SOutSINK *pSink, I16 nValue);
UI16 OutSinkWriteI32(const SOutSINK *pSink, I32 nValue);
UI16 OutSinkWriteU16(const SOutSINK *pSink, UI16 nValue);
UI16 OutSinkWriteU32(const SOutSINK *pSink, UI32 nValue);
UI16 OutSinkWriteHex16(const SOutSINK *pSink, UI16 nValue);
UI16 OutSinkWriteHex32(const SOutSINK *pSink, UI32 nValue);
UI16 OutSinkWriteHexDec32(const SOutSINK *pSink, UI32 nValue);
UI16 OutSinkWriteOct16(const SOutSINK *pSink, UI16 nValue);
UI16 OutSinkWriteOct32(const SOutSINK *pSink, UI32 nValue);
UI16 OutSinkWriteString(const SOutSINK *pSink, const SStrSTRING *pString, bool fQuoted);
bool OutSinkNop();

#endif
