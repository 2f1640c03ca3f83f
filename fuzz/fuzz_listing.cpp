// Lists arbitrary bytes as a compiled file. The listing's output goes to
// /dev/null; what counts is that no input makes it misbehave.
#include "fuzzinputfile.h"
#include "listing.h"
#include "zulpublic.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzinput::Init("fuzz_listing");
    // The hash check compares with the program's own words.
    ZulPubPreInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize)
{
    ListCompiledFile(fuzzinput::Write(pData, nSize));
    return 0;
}
