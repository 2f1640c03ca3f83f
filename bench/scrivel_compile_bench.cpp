// Whole compiles of a generated script that fills the compiled file close to
// its capacity, and of its first half. Names are looked up by reading the
// file being written back, so this shows whether lookups stay cheap as the
// number of declared names grows.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "compiledriver.h"
#include "rbfpublic.h"
#include "scrivel.h"

namespace {

// One unit of script: globals, a SUB with locals, a FUNCTION with a loop,
// and main-level code that calls both and refers to an earlier unit's names.
std::string Unit(int k, int p)
{
    // '#' stands for this unit's number, '@' for the one before it.
    static const char kText[] =
        "DIM ga#, gb#, gu# AS ULONG, gn#$\n"
        "SUB sb#(x, y$)\n"
        "  DIM t\n"
        "  t = x * 2 + ga#\n"
        "  IF t > 10 THEN\n"
        "    ga# = t - 1\n"
        "  ELSEIF t < 0 THEN\n"
        "    ga# = 0\n"
        "  ELSE\n"
        "    ga# = ga# + ga@\n"
        "  ENDIF\n"
        "  PRINT \"s\"; t, y$\n"
        "ENDSUB\n"
        "FUNCTION fn#(v)\n"
        "  DIM i, acc\n"
        "  acc = 0\n"
        "  FOR i = 1 TO v\n"
        "    acc = acc + i * ga@\n"
        "  NEXT\n"
        "ENDFUNC acc\n"
        "gb# = fn#(3) + gb@\n"
        "gn#$ = \"unit\"\n"
        "gu# = gu# + 1\n"
        "WHILE ga# < 5\n"
        "  sb#(ga#, gn#$)\n"
        "ENDWHILE\n";
    const std::string sThis = std::to_string(k);
    const std::string sPrev = std::to_string(p);
    std::string s;
    for (const char *p = kText; *p != 0; p++) {
        if (*p == '#') {
            s += sThis;
        } else if (*p == '@') {
            s += sPrev;
        } else {
            s += *p;
        }
    }
    return s;
}

UI16 NameHash(const std::string &sName)
{
    SRbfRINGBUF sRing;
    RbfPubInitFromCStr(&sRing, sName.c_str());
    return RbfPubCrc16(0xFFFF, &sRing);
}

// Unit numbers are chosen so that no two names share a Search Hash, which
// the compiler would refuse as a collision.
std::string Script(int nUnits)
{
    std::set<UI16> aTaken;
    for (const char *pLocal : {"T", "X", "Y$", "V", "I", "ACC"}) {
        aTaken.insert(NameHash(pLocal));
    }
    std::string s = "#SET $5, 60000\n#SET $6, 20000\n";
    int nId = 0;
    int nPrev = 0;
    for (int k = 0; k < nUnits; k++, nId++) {
        for (;; nId++) {
            std::set<UI16> aMine;
            const std::string sId = std::to_string(nId);
            for (const char *pStem : {"GA", "GB", "GU", "GN", "SB", "FN"}) {
                const bool fString = std::string(pStem) == "GN";
                aMine.insert(NameHash(pStem + sId + (fString ? "$" : "")));
            }
            bool fFree = aMine.size() == 6;
            for (UI16 nHash : aMine) {
                fFree = fFree && aTaken.count(nHash) == 0;
            }
            if (fFree) {
                aTaken.insert(aMine.begin(), aMine.end());
                break;
            }
        }
        s += Unit(nId, k == 0 ? nId : nPrev);
        nPrev = nId;
    }
    return s;
}

struct SBenchDir {
    std::string msDir;
    SBenchDir()
    {
        char aTemplate[] = "/tmp/scrivel_compile_bench_XXXXXX";
        if (mkdtemp(aTemplate) != nullptr) {
            msDir = aTemplate;
        }
    }
    ~SBenchDir()
    {
        if (!msDir.empty()) {
            std::filesystem::remove_all(msDir);
        }
    }
};

SBenchDir &BenchDir()
{
    static SBenchDir sDir;
    return sDir;
}

// Compiles with the driver's report sent to /dev/null; returns its result.
UI16 CompileQuiet(const std::string &sSource, const std::string &sOutput)
{
    fflush(stdout);
    int nSaved = dup(STDOUT_FILENO);
    int nNull = open("/dev/null", O_WRONLY);
    dup2(nNull, STDOUT_FILENO);
    close(nNull);
    UI16 nResult = CompileScript(sSource.c_str(), sOutput.c_str(), false);
    fflush(stdout);
    dup2(nSaved, STDOUT_FILENO);
    close(nSaved);
    return nResult;
}

std::string WriteScript(int nUnits)
{
    std::string sPath = BenchDir().msDir + "/gen" + std::to_string(nUnits) + ".qrl";
    std::ofstream f(sPath, std::ios::binary);
    f << Script(nUnits);
    return sPath;
}

// The most units whose compile still fits the file (found once).
int FullUnits()
{
    static int nFull = -1;
    if (nFull >= 0) {
        return nFull;
    }
    InitAllModules();
    const std::string sOut = BenchDir().msDir + "/probe.zuc";
    int nLo = 1;
    int nHi = 4096;
    while (nLo < nHi) {
        int nMid = (nLo + nHi + 1) / 2;
        if (CompileQuiet(WriteScript(nMid), sOut) == 0) {
            nLo = nMid;
        } else {
            nHi = nMid - 1;
        }
    }
    nFull = nLo;
    return nFull;
}

void BM_Compile(benchmark::State &state, int nDivisor)
{
    if (BenchDir().msDir.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const int nUnits = FullUnits() / nDivisor;
    const std::string sSource = WriteScript(nUnits);
    const std::string sOut = BenchDir().msDir + "/out.zuc";
    for (auto _ : state) {
        if (CompileQuiet(sSource, sOut) != 0) {
            state.SkipWithError("the generated script does not compile");
            return;
        }
    }
    state.counters["units"] = nUnits;
    state.counters["words"] = (double)(std::filesystem::file_size(sOut) / 2);
}

void BM_CompileFull(benchmark::State &state) { BM_Compile(state, 1); }
void BM_CompileHalf(benchmark::State &state) { BM_Compile(state, 2); }

} // namespace

BENCHMARK(BM_CompileFull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileHalf)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
