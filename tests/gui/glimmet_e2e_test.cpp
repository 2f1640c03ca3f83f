// The real glimmet program, started without a user (AUTOMODE AUTOEXIT), on
// the offscreen platform (or with no display at all), upgrading the
// simulated module behind a pseudo-terminal.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <unistd.h>

#include "bootldrmodels.h"
#include "glimmetrun.h"
#include "zufbuilder.h"

namespace {

// Named for its model, glimmet takes the model from its name; the flash
// ends up holding the file's data, the log holds the run. No display is
// needed, as over ssh.
TEST_F(GlimmetRun, UpgradesTheModuleNamedByTheProgramAndExitsZero)
{
    ZufBuilder::Bytes data = ZufBuilder::Pattern(3000, 5);
    ZufBuilder zuf = ZufBuilder::Small(PLATFORMID_QA15X, data);
    std::string sZuf = sDir + "/Fw.zuf";
    ASSERT_TRUE(zuf.WriteFile(sZuf));
    std::string sProgram = sDir + "/QA15xUartFwUpgrade";
    ASSERT_EQ(symlink(GLIMMET_EXE, sProgram.c_str()), 0);

    StartModule(PLATFORMID_QA15X);
    // The longest test text there is: the announcement line cuts it.
    std::string sTestData(127, 'D');
    int nExit = RunGlimmet(sProgram, { "COM=7", "ZUF=" + sZuf, "AUTOMODE", "AUTOEXIT", "TRACE", "TEST=1",
                                       "TDATA=" + sTestData },
                           NoDisplay());
    std::vector<uint8_t> flash = StopModule();
    ASSERT_EQ(nExit, 0) << ReadWholeFile(sDir + "/glimmet.out") << ReadWholeFile(sDir + "/GLIMMET.LOG");

    std::vector<uint8_t> expect(0x20000, 0xFF);
    std::copy(data.begin(), data.end(), expect.begin() + 0x10);
    EXPECT_TRUE(flash == expect);

    std::string sLog = ReadWholeFile(sDir + "/GLIMMET.LOG");
    for (const char *pWanted : {
             "\n\rSTART UPGRADE APPLICATION\n\rUpgrade App Version (v5.10)",
             "Serial Port  = COM7\n",
             "Upgrade File = ",
             "###UI### Synchonised with device (Bootloader Version 3.7 or newer)\n",
             "###UI### UPGRADE SUCCESS. Please power cycle the module once for normal use.\n",
             "###UI### Download time:= 0:",
             "###UI### Post Upgrade Test : PASS\n",
             "###UI### Test time:= 0:00 (min:sec)\n",
         })
        EXPECT_NE(sLog.find(pWanted), std::string::npos) << pWanted << "\n" << sLog;
    std::string sAnnounce = "1 with data <" + std::string(49, 'D') + ">";
    ASSERT_EQ(sAnnounce.size(), 63u);
    EXPECT_NE(sLog.find("###UI### Post Upgrade Test : " + sAnnounce + "\n"), std::string::npos) << sLog;
}

// A file the reader refuses fails before the module is touched: status
// 1000 leaves the process as 232.
TEST_F(GlimmetRun, RefusedFileExitsWithTheFailureStatusAndLeavesTheFlash)
{
    ZufBuilder zuf;
    zuf.Platform(PLATFORMID_QA100).Record('?', { 1, 2, 3 });
    std::string sZuf = sDir + "/bad.zuf";
    ASSERT_TRUE(zuf.WriteFile(sZuf));

    StartModule(PLATFORMID_QA100);
    int nExit = RunGlimmet(GLIMMET_EXE, { "COM=7", "ZUF=" + sZuf, "TGT=QA100", "AUTOMODE", "AUTOEXIT", "TRACE" });
    std::vector<uint8_t> flash = StopModule();
    EXPECT_EQ(nExit, 232) << ReadWholeFile(sDir + "/glimmet.out");
    EXPECT_TRUE(std::all_of(flash.begin(), flash.end(), [](uint8_t b) { return b == 0xFF; }));
    std::string sLog = ReadWholeFile(sDir + "/GLIMMET.LOG");
    EXPECT_EQ(sLog.find("Attempting to convert module"), std::string::npos) << sLog;
    EXPECT_NE(sLog.find("###UI### Download time:= "), std::string::npos) << sLog;
}

} // namespace
