// Writes the load list of arbitrary bytes. The first input byte picks the
// bytes per line (as a signed value, so the writer's own limits are
// reached), the second whether a load name is given; the rest is the file.
#include "coretypes.h"
#include "fuzzinputfile.h"
#include "loadlist.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzinput::Init("fuzz_loadlist");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize)
{
    if (nSize < 2) {
        return 0;
    }
    I32 nBytesPerLine = (I8)pData[0];
    const char *pLoadName = (pData[1] & 1) != 0 ? "app.zuc" : "";
    WriteLoadList(fuzzinput::Write(pData + 2, nSize - 2), nBytesPerLine, pLoadName);
    return 0;
}
