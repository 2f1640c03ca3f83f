// How Scrivel's compile time grows with a script, and how it compares with
// luac 5.4 on the same statements written in Lua.
//
// The scripts are generated: one that fills the compiled file (SUBs with
// IF/ELSE, WHILE and calls, beside 200 globals) and its half, and scripts
// that stretch one dimension each (globals, routines, calls, nesting depth)
// at a size and at twice that size. Google Benchmark times each compile in
// process. After that, every ratio is measured in one run from alternating
// whole-process runs of the two commands, and the median of the pairs is
// reported: the doubling ratio of each dimension and, where luac5.4 is
// installed, Scrivel's time over luac's. The words written must hash to the
// values recorded below, so a faster compiler cannot write other words.
//
// Own flags (before Google Benchmark's): --pairs=N (alternating pairs per
// ratio, default 11), --keep (leave the generated scripts in the folder).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "compiledriver.h"
#include "rbfpublic.h"
#include "scrivel.h"

extern char **environ;

namespace {

// Peak resident size allowed for the full-capacity compile.
constexpr long kMaxResidentKiB = 16 * 1024;

UI16 NameHash(const std::string &sName)
{
    SRbfRINGBUF sRing;
    RbfPubInitFromCStr(&sRing, sName.c_str());
    return RbfPubCrc16(0xFFFF, &sRing);
}

// Hands out names stem0, stem1, ... skipping any whose Search Hash is
// already taken: the compiler refuses two names with one hash.
class CNames
{
public:
    explicit CNames(std::initializer_list<const char *> aReserved)
    {
        for (const char *p : aReserved) {
            maTaken.insert(NameHash(p));
        }
    }
    std::string Next(const std::string &sStem, int &nNumber)
    {
        for (;; nNumber++) {
            std::string sName = sStem + std::to_string(nNumber);
            if (maTaken.insert(NameHash(sName)).second) {
                nNumber++;
                return sName;
            }
        }
    }
    std::vector<std::string> Many(const std::string &sStem, int nCount)
    {
        std::vector<std::string> a;
        int nNumber = 0;
        for (int i = 0; i < nCount; i++) {
            a.push_back(Next(sStem, nNumber));
        }
        return a;
    }

private:
    std::set<UI16> maTaken;
};

// DIM lines of 20 names each.
std::string DimLines(const std::vector<std::string> &aNames)
{
    std::string s;
    for (size_t i = 0; i < aNames.size(); i++) {
        s += (i % 20 == 0 ? "DIM " : ", ") + aNames[i];
        if (i % 20 == 19 || i + 1 == aNames.size()) {
            s += "\n";
        }
    }
    return s;
}

// The same globals set to 0 in Lua, 20 a line.
std::string LuaGlobalLines(const std::vector<std::string> &aNames)
{
    std::string s;
    for (size_t i = 0; i < aNames.size(); i += 20) {
        size_t nEnd = std::min(aNames.size(), i + 20);
        std::string sLeft;
        std::string sRight;
        for (size_t j = i; j < nEnd; j++) {
            sLeft += (j == i ? "" : ", ") + aNames[j];
            sRight += j == i ? "0" : ", 0";
        }
        s += sLeft + " = " + sRight + "\n";
    }
    return s;
}

// Replaces each '@k' (k a digit) of a template with aArgs[k].
std::string Fill(const char *pTemplate, const std::vector<std::string> &aArgs)
{
    std::string s;
    for (const char *p = pTemplate; *p != 0; p++) {
        if (p[0] == '@' && p[1] >= '0' && p[1] <= '9') {
            s += aArgs[(size_t)(p[1] - '0')];
            p++;
        } else {
            s += *p;
        }
    }
    return s;
}

constexpr int kFullGlobals = 200;

// One SUB of the full-capacity script and the two calls after it; @0 the
// SUB, @1 the SUB before it, @2 and @3 globals, @4 a SUB half-way back.
const char kQuorrelUnit[] =
    "SUB @0(a, b)\n"
    "  DIM t, u\n"
    "  t = a * 3 + b - @2\n"
    "  IF t > 100 THEN\n"
    "    u = t / 2\n"
    "  ELSE\n"
    "    u = t + @3\n"
    "  ENDIF\n"
    "  WHILE u > 0\n"
    "    u = u - 7\n"
    "    @2 = @2 + 1\n"
    "  ENDWHILE\n"
    "  @1(t, u)\n"
    "ENDSUB\n"
    "@0(1, @3)\n"
    "@4(@2, 2)\n";
const char kLuaUnit[] =
    "function @0(a, b)\n"
    "  local t, u\n"
    "  t = a * 3 + b - @2\n"
    "  if t > 100 then\n"
    "    u = t // 2\n"
    "  else\n"
    "    u = t + @3\n"
    "  end\n"
    "  while u > 0 do\n"
    "    u = u - 7\n"
    "    @2 = @2 + 1\n"
    "  end\n"
    "  @1(t, u)\n"
    "end\n"
    "@0(1, @3)\n"
    "@4(@2, 2)\n";

// The full-capacity script with nUnits SUBs, in Quorrel or in Lua.
std::string FullScript(int nUnits, bool fLua)
{
    CNames sNames({"A", "B", "T", "U"});
    std::vector<std::string> aGlobals = sNames.Many("g", kFullGlobals);
    std::vector<std::string> aSubs = sNames.Many("s", nUnits);
    std::string s = fLua ? LuaGlobalLines(aGlobals) : DimLines(aGlobals);
    // The first SUB calls a SUB of its own that does nothing.
    int nFirst = 0;
    std::string sFirst = sNames.Next("z", nFirst);
    s += fLua ? "function " + sFirst + "(a, b)\nend\n" : "SUB " + sFirst + "(a, b)\nENDSUB\n";
    for (int k = 0; k < nUnits; k++) {
        s += Fill(fLua ? kLuaUnit : kQuorrelUnit,
                  {aSubs[(size_t)k], k == 0 ? sFirst : aSubs[(size_t)k - 1], aGlobals[(size_t)k % kFullGlobals],
                   aGlobals[(size_t)(k * 7 + 3) % kFullGlobals], aSubs[(size_t)k / 2]});
    }
    return s;
}

// nCount globals, 20 names a DIM line, with room for them all.
std::string GlobalsScript(int nCount)
{
    CNames sNames({});
    return "#SET $5, 65535\n" + DimLines(sNames.Many("v", nCount));
}

// nCount small SUBs, each calling the one before it.
std::string RoutinesScript(int nCount)
{
    CNames sNames({"A", "T"});
    const std::string sGlobal = sNames.Many("g", 1)[0];
    std::vector<std::string> aSubs = sNames.Many("r", nCount);
    std::string s = "DIM " + sGlobal + "\n";
    for (int k = 0; k < nCount; k++) {
        s += "SUB " + aSubs[(size_t)k] + "(a)\n  DIM t\n  t = a + " + sGlobal + "\n";
        if (k > 0) {
            s += "  " + aSubs[(size_t)k - 1] + "(t)\n";
        }
        s += "ENDSUB\n";
    }
    return s;
}

// 100 SUBs and 50 globals, then nCount calls of them.
std::string CallsScript(int nCount)
{
    CNames sNames({"A", "B"});
    std::vector<std::string> aGlobals = sNames.Many("g", 50);
    std::vector<std::string> aSubs = sNames.Many("c", 100);
    std::string s = DimLines(aGlobals);
    for (const std::string &sSub : aSubs) {
        s += "SUB " + sSub + "(a, b)\n  " + aGlobals[0] + " = a + b\nENDSUB\n";
    }
    for (int i = 0; i < nCount; i++) {
        s += aSubs[(size_t)(i * 37) % aSubs.size()] + "(" + aGlobals[(size_t)i % aGlobals.size()] + ", " +
             std::to_string(i) + ")\n";
    }
    return s;
}

// 200 nests of IF and WHILE blocks nDepth deep, a statement at each level.
std::string NestingScript(int nDepth)
{
    std::string s = "DIM x, y\n";
    for (int n = 0; n < 200; n++) {
        for (int d = 0; d < nDepth; d++) {
            std::string sIndent((size_t)d * 2, ' ');
            s += sIndent + (d % 2 == 0 ? "IF x < " + std::to_string(d + n) + " THEN\n" : "WHILE y > " + std::to_string(d) + "\n");
            s += sIndent + "  x = x + " + std::to_string(d + 1) + "\n";
        }
        for (int d = nDepth - 1; d >= 0; d--) {
            s += std::string((size_t)d * 2, ' ') + (d % 2 == 0 ? "ENDIF\n" : "ENDWHILE\n");
        }
    }
    return s;
}

// FNV-1a over the bytes of a file; 0 when it cannot be read.
unsigned long long FileHash(const std::string &sPath)
{
    std::ifstream f(sPath, std::ios::binary);
    if (!f) {
        return 0;
    }
    unsigned long long h = 14695981039346656037ull;
    for (std::istreambuf_iterator<char> it(f), end; it != end; ++it) {
        h = (h ^ (unsigned char)*it) * 1099511628211ull;
    }
    return h;
}

struct SBenchDir {
    std::string msDir;
    bool mfKeep = false;
    SBenchDir()
    {
        char aTemplate[] = "/tmp/scrivel_compile_bench_XXXXXX";
        if (mkdtemp(aTemplate) != nullptr) {
            msDir = aTemplate;
        }
    }
    ~SBenchDir()
    {
        if (!msDir.empty() && !mfKeep) {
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

std::string WriteFile(const std::string &sName, const std::string &sText)
{
    std::string sPath = BenchDir().msDir + "/" + sName;
    std::ofstream f(sPath, std::ios::binary);
    f << sText;
    return sPath;
}

// The most SUBs whose script still fits the compiled file (found once).
int FullUnits()
{
    static int nFull = -1;
    if (nFull >= 0) {
        return nFull;
    }
    const std::string sOut = BenchDir().msDir + "/probe.zuc";
    int nLo = 1;
    int nHi = 2048;
    while (nLo < nHi) {
        int nMid = (nLo + nHi + 1) / 2;
        if (CompileQuiet(WriteFile("probe.qrl", FullScript(nMid, false)), sOut) == 0) {
            nLo = nMid;
        } else {
            nHi = nMid - 1;
        }
    }
    nFull = nLo;
    return nFull;
}

// One generated script, its output, and the hash its output must have.
struct SCase {
    const char *mpName;
    std::string msSource;
    std::string msOutput;
    unsigned long long mnExpectedHash;
};

// Output hashes of the scripts as the compiler wrote them before any speed
// work; a change here is a change of the compiled words.
struct SExpected {
    const char *mpName;
    unsigned long long mnHash;
};
const SExpected kExpected[] = {
    {"full", 0xdc80bb72ff810f17ull},
    {"half", 0xe17a4eeeeb0aed39ull},
    {"globals5000", 0xcf00a751c0dc8e26ull},
    {"globals10000", 0x072e615710c719e3ull},
    {"routines700", 0x104331d90484ea97ull},
    {"routines1400", 0xe16e33489fb89403ull},
    {"calls2000", 0x48c27ad35fb324acull},
    {"calls4000", 0x14ca26ca5ecdabccull},
    {"nesting5", 0x5d38fc723fe530a3ull},
    {"nesting10", 0xdf775b027d0cbe3full},
};

std::vector<SCase> &Cases()
{
    static std::vector<SCase> aCases;
    if (!aCases.empty()) {
        return aCases;
    }
    const int nFull = FullUnits();
    struct { const char *mpName; std::string msText; } aScripts[] = {
        {"full", FullScript(nFull, false)},
        {"half", FullScript(nFull / 2, false)},
        {"globals5000", GlobalsScript(5000)},
        {"globals10000", GlobalsScript(10000)},
        {"routines700", RoutinesScript(700)},
        {"routines1400", RoutinesScript(1400)},
        {"calls2000", CallsScript(2000)},
        {"calls4000", CallsScript(4000)},
        {"nesting5", NestingScript(5)},
        {"nesting10", NestingScript(10)},
    };
    for (auto &s : aScripts) {
        SCase sCase;
        sCase.mpName = s.mpName;
        sCase.msSource = WriteFile(std::string(s.mpName) + ".qrl", s.msText);
        sCase.msOutput = BenchDir().msDir + "/" + s.mpName + ".zuc";
        sCase.mnExpectedHash = 0;
        for (const SExpected &e : kExpected) {
            if (strcmp(e.mpName, s.mpName) == 0) {
                sCase.mnExpectedHash = e.mnHash;
            }
        }
        aCases.push_back(sCase);
    }
    return aCases;
}

const SCase &CaseNamed(const char *pName)
{
    for (const SCase &s : Cases()) {
        if (strcmp(s.mpName, pName) == 0) {
            return s;
        }
    }
    fprintf(stderr, "no case %s\n", pName);
    exit(2);
}

void BM_Compile(benchmark::State &state, const char *pName)
{
    if (BenchDir().msDir.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const SCase &sCase = CaseNamed(pName);
    for (auto _ : state) {
        if (CompileQuiet(sCase.msSource, sCase.msOutput) != 0) {
            state.SkipWithError("the generated script does not compile");
            return;
        }
    }
    state.counters["words"] = (double)(std::filesystem::file_size(sCase.msOutput) / 2);
}

// One whole-process run: wall time in seconds, peak resident KiB, status.
struct SRun {
    double mfSeconds = 0;
    long mnMaxRssKiB = 0;
    int mnStatus = -1;
};

SRun RunQuiet(const std::vector<std::string> &aArgs)
{
    SRun sRun;
    std::vector<char *> aArgv;
    for (const std::string &s : aArgs) {
        aArgv.push_back(const_cast<char *>(s.c_str()));
    }
    aArgv.push_back(nullptr);
    posix_spawn_file_actions_t sActions;
    posix_spawn_file_actions_init(&sActions);
    posix_spawn_file_actions_addopen(&sActions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&sActions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    timespec t0;
    timespec t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    pid_t nPid = 0;
    int rc = posix_spawnp(&nPid, aArgv[0], &sActions, nullptr, aArgv.data(), environ);
    posix_spawn_file_actions_destroy(&sActions);
    if (rc != 0) {
        return sRun;
    }
    int nStatus = 0;
    rusage sUsage;
    if (wait4(nPid, &nStatus, 0, &sUsage) != nPid) {
        return sRun;
    }
    clock_gettime(CLOCK_MONOTONIC, &t1);
    sRun.mfSeconds = (double)(t1.tv_sec - t0.tv_sec) + (double)(t1.tv_nsec - t0.tv_nsec) * 1e-9;
    sRun.mnMaxRssKiB = sUsage.ru_maxrss;
    sRun.mnStatus = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 128 + WTERMSIG(nStatus);
    return sRun;
}

std::vector<std::string> ScrivelCommand(const SCase &sCase)
{
    return {SCRIVEL_EXE, sCase.msSource, "/O", sCase.msOutput};
}

// Median of tB / tA over nPairs alternating pairs (A first, then B first),
// after one warm-up run each. Negative when a run fails.
double MedianRatio(const std::vector<std::string> &aA, const std::vector<std::string> &aB, int nPairs)
{
    if (RunQuiet(aA).mnStatus != 0 || RunQuiet(aB).mnStatus != 0) {
        return -1;
    }
    std::vector<double> aRatios;
    for (int i = 0; i < nPairs; i++) {
        SRun sA;
        SRun sB;
        if (i % 2 == 0) {
            sA = RunQuiet(aA);
            sB = RunQuiet(aB);
        } else {
            sB = RunQuiet(aB);
            sA = RunQuiet(aA);
        }
        if (sA.mnStatus != 0 || sB.mnStatus != 0 || sA.mfSeconds <= 0) {
            return -1;
        }
        aRatios.push_back(sB.mfSeconds / sA.mfSeconds);
    }
    std::sort(aRatios.begin(), aRatios.end());
    return aRatios[aRatios.size() / 2];
}

// Compiles every case with the program and compares its output with the
// recorded hash (the program names its output by the file's base name, so
// the temporary folder does not enter the words). False when any differs.
bool OutputsUnchanged()
{
    bool fAll = true;
    for (const SCase &s : Cases()) {
        std::filesystem::remove(s.msOutput);
        if (RunQuiet(ScrivelCommand(s)).mnStatus != 0) {
            printf("output %-13s does not compile\n", s.mpName);
            fAll = false;
            continue;
        }
        unsigned long long nHash = FileHash(s.msOutput);
        bool fSame = nHash == s.mnExpectedHash;
        printf("output %-13s %6llu words  hash %016llx  %s\n", s.mpName,
               (unsigned long long)(std::filesystem::file_size(s.msOutput) / 2), nHash,
               fSame ? "unchanged" : "CHANGED");
        fAll = fAll && fSame;
    }
    return fAll;
}

bool HaveProgram(const char *pName)
{
    return RunQuiet({pName, "-v"}).mnStatus == 0;
}

} // namespace

int main(int argc, char **argv)
{
    int nPairs = 11;
    std::vector<char *> aArgs;
    for (int i = 0; i < argc; i++) {
        if (strncmp(argv[i], "--pairs=", 8) == 0) {
            nPairs = std::max(1, atoi(argv[i] + 8));
        } else if (strcmp(argv[i], "--keep") == 0) {
            BenchDir().mfKeep = true;
        } else {
            aArgs.push_back(argv[i]);
        }
    }
    int nArgs = (int)aArgs.size();
    benchmark::Initialize(&nArgs, aArgs.data());
    if (benchmark::ReportUnrecognizedArguments(nArgs, aArgs.data())) {
        return 1;
    }
    if (BenchDir().msDir.empty()) {
        fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    InitAllModules();
    for (const SCase &s : Cases()) {
        benchmark::RegisterBenchmark((std::string("BM_Compile/") + s.mpName).c_str(), BM_Compile, s.mpName)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    printf("\nfull-capacity script: %d SUBs, %d globals (folder %s)\n", FullUnits(), kFullGlobals,
           BenchDir().msDir.c_str());
    bool fOk = OutputsUnchanged();

    printf("\nmedian time ratios of %d alternating whole-process pairs:\n", nPairs);
    const char *aDoublings[][2] = {
        {"half", "full"},         {"globals5000", "globals10000"}, {"routines700", "routines1400"},
        {"calls2000", "calls4000"}, {"nesting5", "nesting10"},
    };
    for (auto &d : aDoublings) {
        double fRatio = MedianRatio(ScrivelCommand(CaseNamed(d[0])), ScrivelCommand(CaseNamed(d[1])), nPairs);
        printf("  %-13s / %-13s %6.2f\n", d[1], d[0], fRatio);
        fOk = fOk && fRatio > 0;
    }

    const SCase &sFull = CaseNamed("full");
    if (HaveProgram("luac5.4")) {
        const std::string sLua = WriteFile("full.lua", FullScript(FullUnits(), true));
        const std::string sLuaOut = BenchDir().msDir + "/full.luac";
        double fRatio = MedianRatio(ScrivelCommand(sFull), {"luac5.4", "-o", sLuaOut, sLua}, nPairs);
        printf("  %-13s / %-13s %6.2f\n", "full", "luac5.4 full", fRatio > 0 ? 1 / fRatio : fRatio);
        fOk = fOk && fRatio > 0;
    } else {
        printf("  luac5.4 is not installed: no comparison with it\n");
    }
    long nMaxRss = 0;
    for (int i = 0; i < 3; i++) {
        nMaxRss = std::max(nMaxRss, RunQuiet(ScrivelCommand(sFull)).mnMaxRssKiB);
    }
    bool fRssOk = nMaxRss < kMaxResidentKiB;
    printf("\npeak resident size compiling the full-capacity script: %ld KiB (%s %ld KiB)\n", nMaxRss,
           fRssOk ? "below" : "NOT below", kMaxResidentKiB);
    return fOk && fRssOk ? 0 : 1;
}
