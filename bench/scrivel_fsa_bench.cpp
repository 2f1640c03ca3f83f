// Walks a chain of records written through the file store, the way the
// compiler's name lookups read back the file being written.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fsapublic.h"

namespace {

constexpr int kRecords = 5000;
constexpr UI16 kRecordWords = 8;  // link (2 words), hash, payload
constexpr UI32 kNoLink = 0xFFFFFFFFu;

struct SChainFile {
    std::string msPath;
    SFsaFILE *mpFile = nullptr;
    UI32 mnLast = kNoLink;
};

SChainFile WriteChain()
{
    SChainFile sChain;
    char baPath[] = "/tmp/scrivel_fsa_bench_XXXXXX";
    int fd = mkstemp(baPath);
    if (fd >= 0) {
        close(fd);
    }
    sChain.msPath = baPath;
    SRbfRINGBUF sName;
    RbfPubInitFromCStr(&sName, sChain.msPath.c_str());
    UI16 nResult = 0;
    sChain.mpFile = FsaPubOpen(1, &sName, FSA_OPENMODE_READWRITE, 0, &nResult);
    if (sChain.mpFile == nullptr) {
        return sChain;
    }
    UI16 aHeader[4] = {0x5A5A, 0, 0, 0};
    FsaPubWrite(sChain.mpFile, aHeader, 4, 2);
    for (int i = 0; i < kRecords; i++) {
        UI32 nHere = 0;
        FsaPubTell(sChain.mpFile, &nHere);
        UI16 aRec[kRecordWords] = {(UI16)(sChain.mnLast & 0xFFFF), (UI16)(sChain.mnLast >> 16), (UI16)(i * 7919)};
        FsaPubWrite(sChain.mpFile, aRec, kRecordWords, 2);
        // Code between declarations, as in a compiled file.
        FsaPubWriteErased(sChain.mpFile, 3, 2);
        sChain.mnLast = nHere;
    }
    return sChain;
}

void BM_FsaWalkChain(benchmark::State &state)
{
    SChainFile sChain = WriteChain();
    if (sChain.mpFile == nullptr) {
        state.SkipWithError("cannot open the chain file");
        return;
    }
    UI32 nEnd = 0;
    FsaPubTell(sChain.mpFile, &nEnd);
    int64_t nRead = 0;
    for (auto _ : state) {
        UI32 nAt = sChain.mnLast;
        UI32 nSum = 0;
        while (nAt != kNoLink) {
            UI16 aRec[kRecordWords];
            FsaPubSeek(sChain.mpFile, (I32)nAt);
            if (FsaPubRead(sChain.mpFile, aRec, kRecordWords, 2) != kRecordWords) {
                state.SkipWithError("short read");
                break;
            }
            nSum += aRec[2];
            nAt = (UI32)aRec[0] | ((UI32)aRec[1] << 16);
            nRead++;
        }
        // Back to the end before writing goes on.
        FsaPubSeek(sChain.mpFile, (I32)nEnd);
        benchmark::DoNotOptimize(nSum);
    }
    state.SetItemsProcessed(nRead);
    // Seconds per record read (printed with an SI prefix, e.g. 7n = 7 ns).
    state.counters["time_per_record"] =
        benchmark::Counter((double)nRead, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    FsaPubClose(&sChain.mpFile);
    std::remove(sChain.msPath.c_str());
}

}  // namespace

BENCHMARK(BM_FsaWalkChain)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
