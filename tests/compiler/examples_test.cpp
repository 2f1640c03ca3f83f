// Every sample program in examples/ compiles, lists and load-lists, and so
// does every seed of the compile fuzzer. A file that another
// sample includes is an include file, not a program, and is not compiled on
// its own here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../core/childprocess.h"
#include "../testfiles.h"

namespace {

namespace fs = std::filesystem;

struct SExamples
{
    fs::path mDir;
    std::vector<std::string> maPrograms;
    std::set<std::string> maIncluded;
};

SExamples ScanExamples()
{
    SExamples e;
    e.mDir = fs::path(SOURCE_ROOT) / "examples";
    const std::regex include("^[ \\t]*#INCLUDE[ \\t]+\"([^\"]+)\"", std::regex::icase | std::regex::multiline);
    std::vector<std::string> aAll;
    for (const auto &entry : fs::directory_iterator(e.mDir)) {
        if (entry.path().extension() != ".qrl") {
            continue;
        }
        aAll.push_back(entry.path().filename().string());
        const std::string text = ReadWholeFile(entry.path().string());
        for (std::sregex_iterator m(text.begin(), text.end(), include), end; m != end; ++m) {
            e.maIncluded.insert((*m)[1].str());
        }
    }
    for (const std::string &name : aAll) {
        if (e.maIncluded.count(name) == 0) {
            e.maPrograms.push_back(name);
        }
    }
    return e;
}

struct TempCopy
{
    explicit TempCopy(const fs::path &from)
    {
        char aTemplate[] = "/tmp/examplesXXXXXX";
        if (mkdtemp(aTemplate) != nullptr) {
            msDir = aTemplate;
            fs::copy(from, msDir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
    }
    ~TempCopy()
    {
        if (!msDir.empty()) {
            fs::remove_all(msDir);
        }
    }
    std::string msDir;
};

// The load list stores the compiled file's bytes exactly, between the
// commands that open and close it, in lines that all end in CR LF.
void ExpectLoadListOf(const std::string &dir, const std::string &compiled)
{
    SChildResult r = RunProgram(SCRIVEL_EXE, dir, {compiled, "/loadlist", "/ll", "app", "/llbytes", "17"});
    ASSERT_EQ(r.mStatus, 0) << r.mOut;
    std::vector<std::string> commands;
    std::string bytes;
    size_t nStart = 0;
    while (nStart < r.mOut.size()) {
        size_t nEnd = r.mOut.find("\r\n", nStart);
        ASSERT_NE(nEnd, std::string::npos) << "line without CR LF at " << nStart;
        std::string line = r.mOut.substr(nStart, nEnd - nStart);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
        nStart = nEnd + 2;
        if (line.rfind("AT+", 0) != 0) {
            continue;
        }
        if (line.rfind("AT+FWRH \"", 0) == 0) {
            std::string hex = line.substr(9, line.size() - 10);
            EXPECT_LE(hex.size(), 34u);
            for (size_t i = 0; i + 1 < hex.size(); i += 2) {
                bytes += (char)std::stoi(hex.substr(i, 2), nullptr, 16);
            }
            line = "AT+FWRH";
        }
        if (commands.empty() || commands.back() != line) {
            commands.push_back(line);
        }
    }
    EXPECT_EQ(commands, (std::vector<std::string>{"AT+DEL \"app\" +", "AT+FOW \"app\"", "AT+FWRH", "AT+FCL"}));
    EXPECT_EQ(bytes, ReadWholeFile((fs::path(dir) / compiled).string()));
    EXPECT_NE(r.mOut.find("// File <" + compiled + "> size <" + std::to_string(bytes.size()) + "> bytes\r\n"),
              std::string::npos);
}

TEST(Examples, EveryProgramCompilesListsAndLoadLists)
{
    SExamples e = ScanExamples();
    ASSERT_FALSE(e.maPrograms.empty());
    TempCopy dir(e.mDir);
    ASSERT_FALSE(dir.msDir.empty());
    for (const std::string &name : e.maPrograms) {
        SCOPED_TRACE(name);
        const std::string compiled = fs::path(name).stem().string() + ".zuc";
        fs::remove(fs::path(dir.msDir) / compiled);
        SChildResult c = RunProgram(SCRIVEL_EXE, dir.msDir, {name, "/V"});
        EXPECT_EQ(c.mStatus, 0) << c.mOut;
        EXPECT_NE(c.mOut.find("Compile OK: "), std::string::npos) << c.mOut;
        SChildResult l = RunProgram(SCRIVEL_EXE, dir.msDir, {compiled, "/list"});
        EXPECT_EQ(l.mStatus, 0) << l.mOut;
        EXPECT_NE(l.mOut.find("[HEADER]"), std::string::npos);
        // The listing's own complaints; ONERROR and GETLASTERROR are words of the program.
        EXPECT_EQ(l.mOut.find("\nERROR:"), std::string::npos) << l.mOut;
        ExpectLoadListOf(dir.msDir, compiled);
    }
}

// The compile fuzzer starts from its seeds; one that no longer compiles
// would leave it far from the language. They compile beside the examples,
// as the fuzzer runs them, so that their includes resolve.
TEST(Examples, EveryCompileFuzzSeedCompiles)
{
    TempCopy dir(fs::path(SOURCE_ROOT) / "examples");
    ASSERT_FALSE(dir.msDir.empty());
    int nSeeds = 0;
    for (const auto &entry : fs::directory_iterator(fs::path(SOURCE_ROOT) / "fuzz" / "corpus" / "fuzz_compile")) {
        const std::string name = "seed_" + entry.path().filename().string();
        SCOPED_TRACE(name);
        fs::copy_file(entry.path(), fs::path(dir.msDir) / name);
        SChildResult c = RunProgram(SCRIVEL_EXE, dir.msDir, {name});
        EXPECT_EQ(c.mStatus, 0) << c.mOut;
        nSeeds++;
    }
    EXPECT_GT(nSeeds, 0);
}

// The demo is the tour of the language: its listing shows each kind of
// statement.
TEST(Examples, DemoUsesEveryKindOfStatement)
{
    SExamples e = ScanExamples();
    ASSERT_NE(std::find(e.maPrograms.begin(), e.maPrograms.end(), "demo.qrl"), e.maPrograms.end());
    EXPECT_EQ(e.maIncluded.count("demo_defs.qrl"), 1u);
    TempCopy dir(e.mDir);
    ASSERT_EQ(RunProgram(SCRIVEL_EXE, dir.msDir, {"demo.qrl"}).mStatus, 0);
    SChildResult l = RunProgram(SCRIVEL_EXE, dir.msDir, {"demo.zuc", "/list"});
    ASSERT_EQ(l.mStatus, 0);
    const char *aKinds[] = {
        "[DIM]", "[SUB]", "[FUNCTION]", "[ENDSUB]", "[ENDFUNC]", "[EXITFUNC]", "[GOSUB]", "[GOFUNC]",
        "[POPVARARRSG]", "[ADD]", "[BITSAND]", "[JMPIC]", "[JMPEQ]", "[SELECT]", "[CASE]", "[CASERANGE]",
        "[CASEELSE]", "[ONERROR]", "[ONEVENT]", "[WAITEVENT]", "[BUILTSUB0]", "[BUILTFNC0]", "[STDSIMPL]",
        "[SSTRING]", "[STRCAT]",
    };
    for (const char *pKind : aKinds) {
        EXPECT_NE(l.mOut.find(pKind), std::string::npos) << pKind;
    }
}

} // namespace
