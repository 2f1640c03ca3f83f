// Glimmet's command line from arbitrary bytes: the input is cut at each zero
// byte into the program path and its arguments (at most 64), which go
// through the program-name model rule, the argument parser and the settings
// check, as at start-up.
#include <cstring>
#include <string>
#include <vector>

#include "atconfig.h"
#include "platform.h"

namespace {

// Nothing of the host is touched: no file exists, no port is probed.
class NoHost : public TPlatformOps
{
public:
    bool FileExists(const char *) override { return false; }
    int ProbePort(int) override { return 1; }
    void SleepMs(UI32) override {}
    void TraceLine(const char *) override {}
};

constexpr size_t kMaxArgs = 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize)
{
    std::vector<std::string> aArgs(1);
    for (size_t i = 0; i < nSize && aArgs.size() <= kMaxArgs; i++)
    {
        if (pData[i] == 0)
            aArgs.emplace_back();
        else
            aArgs.back().push_back((char)pData[i]);
    }
    if (aArgs.size() > kMaxArgs)
        aArgs.pop_back();
    std::vector<const char *> aArgv;
    for (const std::string &s : aArgs)
        aArgv.push_back(s.c_str());
    aArgv.push_back(nullptr);

    NoHost host;
    TPlatformScope scope(&host);
    gAtConfig.Reset();
    gAtConfigTarget.Reset();
    AtConfigTarget::PlatformFromProgramName(aArgv[0]);
    gAtConfigTarget.ParseCommandLine((int)aArgs.size(), aArgv.data());
    int nPort = -1;
    gAtConfig.GetComPort(&nPort);
    gAtConfigTarget.ValidateSettings(nPort, true, &gAtConfig.Settings, gAtConfigTarget.UpgradeFile.c_str());
    char *pCom = nullptr;
    gAtConfig.GetComText(&pCom);
    if (pCom && strlen(pCom) >= sizeof gAtConfig.ComPort)
        __builtin_trap();   // the port text must stay inside its field
    if (strlen(gAtConfig.TestData) >= sizeof gAtConfig.TestData)
        __builtin_trap();
    return 0;
}
