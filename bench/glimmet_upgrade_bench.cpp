// A 1 MiB upgrade through the in-process simulated module, with every sleep
// taking no time: how fast Glimmet's own processing is, and how many bytes
// go on the wire per payload byte.

#include <benchmark/benchmark.h>

#include <string>
#include <unistd.h>

#include "../tests/upgrader/fakes.h"
#include "../tests/upgrader/zufbuilder.h"
#include "atconfig.h"
#include "bootldrmodels.h"
#include "zufupgrade.h"

namespace {

constexpr uint32_t kPayload = 1u << 20;
// One bank of kPayload / kSector = 0x100000 / 0x1000 = 256 sectors, matching the SectorMap and the
// SimModule built per iteration.
constexpr uint32_t kSector = 0x1000;
constexpr uint32_t kBase = 0x100000;

std::string WriteUpgradeFile()
{
    std::string sPath = "/tmp/glimmet_bench_" + std::to_string(getpid()) + ".zuf";
    ZufBuilder z;
    z.Platform(PLATFORMID_QA100)
        .Bank(0, kBase, 1, kPayload)
        .SectorMap({ { kPayload / kSector, kSector } })
        .Erase(0, kPayload)
        .Write(0, ZufBuilder::Pattern(kPayload, 5));
    // An empty path is the failure signal; BM_Upgrade1MiB skips on it.
    if (!z.WriteFile(sPath))
        return std::string();
    return sPath;
}

void BM_Upgrade1MiB(benchmark::State &state)
{
    std::string sPath = WriteUpgradeFile();
    if (sPath.empty())
    {
        state.SkipWithError("cannot write the upgrade file");
        return;
    }
    RecordingUI ui;
    // The global UI is swapped for a recording one and restored after the loop, so other code sees
    // its old value again.
    AtUpgradeUI *pOldUi = gUpgradeUI;
    gUpgradeUI = &ui;
    uint64_t nWire = 0;
    bool fOk = true;
    for (auto _ : state)
    {
        // A fresh module, host and config are built untimed each iteration, so every Run starts
        // from a blank device.
        state.PauseTiming();
        SimModule module(kBase, kSector, kPayload / kSector, PLATFORMID_QA100);
        FakeHost host(module);
        TPlatformScope scope(&host);
        gAtConfig.Reset();
        gAtConfig.SetComPort(1);
        ui.Lines.clear();
        state.ResumeTiming();

        // Run is called before the && so it runs every iteration even after a failure.
        fOk = gZufUpgrade.Run(sPath.c_str()) && fOk;

        state.PauseTiming();
        nWire += host.Wire.size();
        state.ResumeTiming();
    }
    gUpgradeUI = pOldUi;
    gAtConfig.Reset();
    remove(sPath.c_str());
    if (!fOk)
        state.SkipWithError("upgrade failed");
    state.SetBytesProcessed((int64_t)state.iterations() * kPayload);
    // Total wire bytes over total payload bytes: 2 iterations with 4194304 wire bytes give 4194304
    // / (2 × 1048576) = 2.0.
    state.counters["wire_bytes_per_payload_byte"] =
        benchmark::Counter((double)nWire / ((double)state.iterations() * kPayload));
}

BENCHMARK(BM_Upgrade1MiB)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
