// libFuzzer target: one source text compiled through the compile driver.
// The text is written to a file in a private temporary folder, compiled
// there, and the outputs are removed; the reports go to /dev/null. The folder
// also holds the example scripts, so that an include of one of them resolves,
// as in the seeds of fuzz/corpus/fuzz_compile.
//
// The process stays in its own current folder except while it compiles, so
// that relative corpus names and libFuzzer's logs keep their meaning (with
// -jobs the logs go to the current folder). A crash inside a compile writes
// its artifact into the private folder unless -artifact_prefix names a folder
// by its full path.

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "compiledriver.h"
#include "fuzzinputfile.h"
#include "scrivel.h"

static char gaFolder[256];
static int gnHomeFd = -1;  // the current folder the process started in

static void RemoveFolder(void)
{
    DIR *pDir = opendir(gaFolder);
    if (pDir != nullptr) {
        for (struct dirent *p = readdir(pDir); p != nullptr; p = readdir(pDir)) {
            unlink((std::string(gaFolder) + "/" + p->d_name).c_str());
        }
        closedir(pDir);
    }
    rmdir(gaFolder);
}

static bool CopyFile(const std::string &sFrom, const std::string &sTo)
{
    FILE *pIn = fopen(sFrom.c_str(), "rb");
    if (pIn == nullptr) {
        return false;
    }
    FILE *pOut = fopen(sTo.c_str(), "wb");
    bool fOk = pOut != nullptr;
    char aBuf[4096];
    size_t n;
    while (fOk && (n = fread(aBuf, 1, sizeof aBuf, pIn)) > 0) {
        fOk = fwrite(aBuf, 1, n, pOut) == n;
    }
    fOk = fOk && !ferror(pIn);
    fclose(pIn);
    if (pOut != nullptr && fclose(pOut) != 0) {
        fOk = false;
    }
    return fOk;
}

// Copies the example scripts into the working folder; aborts when there are none.
static void CopyExamples(void)
{
    DIR *pDir = opendir(FUZZ_EXAMPLES_DIR);
    if (pDir == nullptr) {
        abort();
    }
    int nCopied = 0;
    for (struct dirent *p = readdir(pDir); p != nullptr; p = readdir(pDir)) {
        size_t nLen = strlen(p->d_name);
        if (nLen > 4 && strcmp(p->d_name + nLen - 4, ".qrl") == 0) {
            if (!CopyFile(std::string(FUZZ_EXAMPLES_DIR) + "/" + p->d_name, std::string(gaFolder) + "/" + p->d_name)) {
                abort();
            }
            nCopied++;
        }
    }
    closedir(pDir);
    if (nCopied == 0) {
        abort();
    }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    bool fMade = false;
    for (const char *const *pp = fuzzinput::TempFolders(); *pp != nullptr && !fMade; pp++) {
        snprintf(gaFolder, sizeof gaFolder, "%s/fuzzcompileXXXXXX", *pp);
        fMade = mkdtemp(gaFolder) != nullptr;
    }
    gnHomeFd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (!fMade || gnHomeFd < 0) {
        abort();
    }
    atexit(RemoveFolder);
    fuzzinput::RemoveWhenProcessEnds(gaFolder);
    if (freopen("/dev/null", "w", stdout) == nullptr) {
        abort();
    }
    CopyExamples();
    InitAllModules();
    return 0;
}

static void CompileInFolder(const uint8_t *pData, size_t nSize)
{
    FILE *pFile = fopen("f.qrl", "wb");
    if (pFile == nullptr) {
        return;
    }
    bool fWritten = nSize == 0 || fwrite(pData, 1, nSize, pFile) == nSize;
    if (fclose(pFile) == 0 && fWritten) {
        (void)CompileScript("f.qrl", "f.zuc", false);
    }
    unlink("f.zuc");
    unlink("f.qrl");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize)
{
    if (chdir(gaFolder) != 0) {
        abort();
    }
    CompileInFolder(pData, nSize);
    if (fchdir(gnHomeFd) != 0) {
        abort();
    }
    return 0;
}
