// libFuzzer target: Scrivel's command line. The input is split at NUL bytes
// into arguments and read by the option parser, then by the steps that use
// what it set without touching a file: the output name, the /h format and
// the /ll name check. None of them opens a file, so the target makes no
// folder and leaves nothing behind; printed text goes to /dev/null.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "scrivel.h"
#include "scrivelsettings.h"

namespace {

constexpr size_t FUZZ_MAX_ARGS = 64;

void Check(bool fOk)
{
    if (!fOk) {
        abort();
    }
}

bool Terminated(const char *pText)
{
    return memchr(pText, '\0', SCRIVEL_NAME_SIZE) != nullptr;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (freopen("/dev/null", "w", stdout) == nullptr) {
        abort();
    }
    InitAllModules();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize)
{
    std::vector<std::string> args(1);
    for (size_t i = 0; i < nSize && args.size() <= FUZZ_MAX_ARGS; ++i) {
        if (pData[i] == '\0') {
            args.emplace_back();
        } else {
            args.back() += (char)pData[i];
        }
    }
    std::vector<char *> argv;
    for (std::string &arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    ScrivelResetSettings();
    UI16 nResult = ParseOptions((int)args.size(), argv.data(), 0);
    Check(gnLoadListBytes >= SCRIVEL_LLBYTES_MIN && gnLoadListBytes <= SCRIVEL_LLBYTES_MAX);
    Check(gnRunMode <= SCRIVEL_MODE_LOADLIST);
    Check(Terminated(gaOutputName) && Terminated(gaLoadListName) && Terminated(gaHashFormat) &&
          Terminated(gaCopyFolder));
    Check(strlen(gaOutputName) <= SCRIVEL_VALUE_MAXLEN && strlen(gaHashFormat) <= SCRIVEL_VALUE_MAXLEN);
    if (nResult != 0) {
        return 0;
    }
    snprintf(gaSourceName, sizeof(gaSourceName), "%s", args[0].c_str());
    if (BuildOutputFileName()) {
        Check(Terminated(gaOutputName) && strchr(gaOutputName, '/') == nullptr);
    }
    if (gnRunMode == SCRIVEL_MODE_HASHFORMAT) {
        (void)PrintHashFormatted(gaHashFormat);
    }
    (void)LoadListNameIsSafe(gaLoadListName);
    return 0;
}
