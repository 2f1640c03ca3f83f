// libFuzzer target: one source text compiled through the compile driver.
// The text is written to a file in a private temporary folder, compiled,
// and the outputs are removed; the reports go to /dev/null.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "compiledriver.h"
#include "scrivel.h"

static char gaFolder[] = "/tmp/fuzzcompileXXXXXX";

static void RemoveFolder(void)
{
    unlink("f.zuc");
    unlink("f.qrl");
    if (chdir("/") == 0) {
        rmdir(gaFolder);
    }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (mkdtemp(gaFolder) == nullptr || chdir(gaFolder) != 0) {
        abort();
    }
    atexit(RemoveFolder);
    if (freopen("/dev/null", "w", stdout) == nullptr) {
        abort();
    }
    InitAllModules();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize)
{
    FILE *pFile = fopen("f.qrl", "wb");
    if (pFile == nullptr) {
        return 0;
    }
    if (nSize > 0 && fwrite(pData, 1, nSize, pFile) != nSize) {
        fclose(pFile);
        return 0;
    }
    fclose(pFile);
    (void)CompileScript("f.qrl", "f.zuc", false);
    unlink("f.zuc");
    unlink("f.qrl");
    return 0;
}
