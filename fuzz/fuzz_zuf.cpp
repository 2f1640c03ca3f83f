// Upgrade files of arbitrary bytes through a whole upgrade: the dry run,
// and, when it passes, the real pass against the simulated module behind
// the tests' fake line. The host's clock is the fake one, so no input
// sleeps; every wait is bounded by its own timeout on that clock.
#include "atconfig.h"
#include "bootldrmodels.h"
#include "fakes.h"
#include "fuzzinputfile.h"
#include "zufupgrade.h"

namespace {

// 64 KiB of flash at 0x80000 in 4 KiB sectors, with the first model's id.
constexpr uint32_t kFlashBase = 0x80000;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzinput::Init("fuzz_zuf");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize)
{
    const char *pPath = fuzzinput::Write(pData, nSize);
    SimModule module(kFlashBase, 0x1000, 16, PLATFORMID_QA100);
    FakeHost host(module);
    RecordingUI ui;
    FakeScope scope(host, ui);
    gAtConfig.Virtual = 0;
    gZufUpgrade.Run(pPath);
    return 0;
}
