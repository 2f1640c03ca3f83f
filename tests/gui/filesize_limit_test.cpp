// The real program with TRACE where a file-size limit stops its log from
// growing: the log write that meets the limit fails instead of killing the
// program (SIGXFSZ), standard error names the log, and a run that upgraded
// the module still ends as a failure, since its log is not whole. What the
// log held before stays as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bootldrmodels.h"
#include "glimmetrun.h"
#include "zufbuilder.h"

namespace {

constexpr long long kLimit = 64 * 1024;

struct SFileLimitCase
{
    const char *pName;
    size_t nEarlierLog;   // bytes that runs before this one left in the log
    bool fBannerFits;     // this run's banner goes in before the limit
};

void PrintTo(const SFileLimitCase &rCase, std::ostream *pOut)
{
    *pOut << rCase.pName;
}

const SFileLimitCase gaFileLimitCases[] = {
    { "LogAtTheLimit", kLimit, false },
    { "LogFillsDuringTheRun", kLimit - 512, true },
};

// Each case is a test of its own, so that the slow runs go side by side.
struct FileSizeLimit : GlimmetRun, ::testing::WithParamInterface<SFileLimitCase>
{
};

TEST_P(FileSizeLimit, LogThatCannotGrowFailsTheRunAndIsNamed)
{
    const SFileLimitCase &c = GetParam();
    ZufBuilder::Bytes data = ZufBuilder::Pattern(2000, 3);
    ASSERT_TRUE(ZufBuilder::Small(PLATFORMID_QA100, data).WriteFile(sDir + "/fw.zuf"));
    std::string sEarlier;
    while (sEarlier.size() < c.nEarlierLog)
        sEarlier += "###UI### a line of an earlier run\n";
    sEarlier.resize(c.nEarlierLog);
    ASSERT_TRUE(WriteWholeFile(sDir + "/GLIMMET.LOG", sEarlier));

    StartModule(PLATFORMID_QA100);
    SChildEnv env = NoDisplay();
    env.FileSizeLimit = kLimit;
    int nExit = RunGlimmet(GLIMMET_EXE, { "COM=7", "ZUF=fw.zuf", "AUTOMODE", "AUTOEXIT", "ACCEPT", "TRACE" }, env);
    std::vector<uint8_t> flash = StopModule();
    // -1 would be a kill by SIGXFSZ; 0 a success with a log cut short.
    EXPECT_EQ(nExit, 232) << Output();
    EXPECT_EQ(Output(), "glimmet: the trace log GLIMMET.LOG could not be written whole: File too large\n");
    // The upgrade itself went through: only the log failed.
    EXPECT_NE(std::search(flash.begin(), flash.end(), data.begin(), data.end()), flash.end());

    std::string sLog = Log();
    EXPECT_EQ(sLog.substr(0, sEarlier.size()), sEarlier);
    EXPECT_LE(sLog.size(), (size_t)kLimit);
    EXPECT_EQ(sLog.find("\n\rSTART UPGRADE APPLICATION") != std::string::npos, c.fBannerFits)
        << sLog.substr(sEarlier.size());
}

INSTANTIATE_TEST_SUITE_P(GlimmetRun, FileSizeLimit, ::testing::ValuesIn(gaFileLimitCases),
                         [](const ::testing::TestParamInfo<SFileLimitCase> &rInfo) { return rInfo.param.pName; });

} // namespace
