// Command-line keys and flags.

#include <gtest/gtest.h>

#include <string>

#include "atconfig.h"
#include "platform.h"

namespace {

// Both global configurations are reset before each test and again after it, so values stored by
// one parse never reach another test; TearDown reuses SetUp for this.
class CmdLineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gAtConfig.Reset();
        gAtConfigTarget.Reset();
    }
    void TearDown() override { SetUp(); }
};

TEST_F(CmdLineTest, KeysStoreTheirValues)
{
    // Each case gives the argument, whether ParseArgument accepts it, which field to read back and
    // the value expected there. Rejected values expect 0 even where the reset default differs
    // (baud 115200, data 8), so a failed conversion still stores 0. TGT=65537 is 0x10001, and the
    // expected 1 is its low 16 bits; BAUD=-5 is accepted as it stands.
    struct
    {
        const char *mpArg;
        bool mfAccepted;
        const char *mpField;
        int mnValue;
    } aCases[] = {
        {"com=3", true, "com", 3},
        {"COM=abc", false, "com", 0},
        {"baud=9600", true, "baud", 9600},
        {"BAUD=96x", false, "baud", 0},
        {"par=2", true, "par", 2},
        {"stop=2", true, "stop", 2},
        {"data=7", true, "data", 7},
        {"data=", false, "data", 0},
        {"tgt=qt300", true, "tgt", PLATFORM_QT300},
        {"TGT=VN7XX_PE", true, "tgt", PLATFORM_VN7XX_PE},
        {"TGT=qa15x", true, "tgt", PLATFORM_QA15X},
        {"TGT=7", true, "tgt", 7},
        {"TGT=65537", true, "tgt", 1},
        {"TGT=QT301", false, "tgt", 0},
        {"test=12", true, "test", 12},
        {"TEST=x", false, "test", 0},
        {"BAUD=-5", true, "baud", -5},
        {"BAUD=99999999999", false, "baud", 0},
    };
    for (const auto &c : aCases)
    {
        // Resetting per case keeps one case's stored value from being read back as another's.
        SetUp();
        gAtConfig.Platform = 4; // so that a stored 0 shows
        gAtConfig.TestNumber = 99;
        EXPECT_EQ(gAtConfigTarget.ParseArgument(c.mpArg), c.mfAccepted) << c.mpArg;
        std::string f = c.mpField;
        // For com the field is read through GetComPort, which writes into nGot before the comma
        // operator yields it.
        int nGot = f == "com"    ? (gAtConfig.GetComPort(&nGot), nGot)
                   : f == "baud" ? gAtConfig.Settings.Baudrate
                   : f == "par"  ? gAtConfig.Settings.Parity
                   : f == "stop" ? gAtConfig.Settings.StopBits
                   : f == "data" ? gAtConfig.Settings.DataBits
                   : f == "tgt"  ? gAtConfig.Platform
                                 : gAtConfig.TestNumber;
        EXPECT_EQ(nGot, c.mnValue) << c.mpArg;
    }
}

// Keys match in any case, while the value keeps its case and everything after the first '=', so
// ZuF=a=b.ZUF stores a=b.ZUF; a 200-character test data value comes back cut to 127 characters.
TEST_F(CmdLineTest, FileAndTestDataKeepTheirCase)
{
    EXPECT_TRUE(gAtConfigTarget.ParseArgument("zuf=/home/Fw/Module_v2.zuf"));
    EXPECT_EQ(gAtConfigTarget.UpgradeFile, "/home/Fw/Module_v2.zuf");
    EXPECT_TRUE(gAtConfigTarget.ParseArgument("ZuF=a=b.ZUF"));
    EXPECT_EQ(gAtConfigTarget.UpgradeFile, "a=b.ZUF");

    EXPECT_TRUE(gAtConfigTarget.ParseArgument("tdata=Hello World=1"));
    EXPECT_STREQ(gAtConfig.TestData, "Hello World=1");
    std::string sLong = "TDATA=" + std::string(200, 'x');
    EXPECT_TRUE(gAtConfigTarget.ParseArgument(sLong.c_str()));
    EXPECT_EQ(std::string(gAtConfig.TestData), std::string(127, 'x'));
}

// Records whether the trace window was asked for, so the test can tell the trace flag, which does
// not open it, from TRACEV, which does.
class TraceWindowSpy : public TPlatformOps
{
public:
    void EnableTraceWindow() override { mfOn = true; }
    bool mfOn = false;
};

TEST_F(CmdLineTest, Flags)
{
    TraceWindowSpy spy;
    TPlatformScope scope(&spy);
    for (const char *p : {"trace", "Force", "AUTOMODE", "inloader", "virtual", "multi", "autoexit", "ACCEPT"})
        EXPECT_TRUE(gAtConfigTarget.ParseArgument(p)) << p;
    EXPECT_EQ(gAtConfigTarget.Trace, 1);
    EXPECT_FALSE(spy.mfOn);
    EXPECT_EQ(gAtConfig.Force + gAtConfig.AutoMode + gAtConfig.InLoader + gAtConfig.Virtual + gAtConfig.Multi +
                  gAtConfig.AutoExit,
              6);
    EXPECT_TRUE(gAtConfigTarget.ParseArgument("TRACEV"));
    EXPECT_TRUE(spy.mfOn);

    // Unlike the other flags, DTR depends on case: upper case sets it and lower case clears it.
    EXPECT_TRUE(gAtConfigTarget.ParseArgument("DTR"));
    EXPECT_EQ(gAtConfig.Dtr, 1);
    EXPECT_TRUE(gAtConfigTarget.ParseArgument("dtr"));
    EXPECT_EQ(gAtConfig.Dtr, 0);

    // Rejected here: an unknown flag, a flag given a value, an unknown key, an empty argument, a
    // value without a key and a key without a value.
    for (const char *p : {"AUTOBAUD", "TRACE=1", "FOO=2", "", "=5", "COM"})
        EXPECT_FALSE(gAtConfigTarget.ParseArgument(p)) << p;
}

// argv[0] is the program name and is not parsed; with nothing after it the parse fails and the
// port stays unset, read back as -1.
TEST_F(CmdLineTest, WholeCommandLine)
{
    const char *aNone[] = {"glimmet"};
    EXPECT_FALSE(gAtConfigTarget.ParseCommandLine(1, aNone));
    int nPort;
    gAtConfig.GetComPort(&nPort);
    EXPECT_EQ(nPort, -1);

    const char *aGood[] = {"glimmet", "com=3", "baud=9600"};
    EXPECT_TRUE(gAtConfigTarget.ParseCommandLine(3, aGood));
    EXPECT_STREQ(gAtConfig.ComPort, "3");
    EXPECT_EQ(gAtConfig.Settings.Baudrate, 9600);

    // A rejected argument does not stop the ones after it.
    const char *aMixed[] = {"glimmet", "autobaud", "par=1", "AUTOEXIT"};
    EXPECT_FALSE(gAtConfigTarget.ParseCommandLine(4, aMixed));
    EXPECT_EQ(gAtConfig.Settings.Parity, 1);
    EXPECT_EQ(gAtConfig.AutoExit, 1);
}

// Only the last path component counts, in any case and with a trailing extension such as .exe or
// .bin ignored; a match stores the number in the table's third column in Platform, while a miss
// returns false and leaves the 4 set before.
TEST_F(CmdLineTest, ModelFromProgramName)
{
    struct
    {
        const char *mpPath;
        bool mfMatch;
        int nPlatform;
    } aCases[] = {
        {"/opt/tools/QA100UartFwUpgrade", true, 0},
        {"qa120uartfwupgrade.exe", true, 1},
        {"./QT300UARTFWUPGRADE", true, 2},
        {"QA1xxUartFwUpgrade", true, 3},
        {"bin/VN7xxUartFwUpgrade.bin", true, 4},
        {"QA15xUartFwUpgrade", true, 5},
        {"VN7xxPeUartFwUpgrade", true, 6},
        {"/usr/bin/glimmet", false, 4},
        {"QA100UartFwUpgradeX", false, 4},
        {"/QA100UartFwUpgrade/glimmet", false, 4},
    };
    for (const auto &c : aCases)
    {
        gAtConfig.Platform = 4;
        EXPECT_EQ(AtConfigTarget::PlatformFromProgramName(c.mpPath), c.mfMatch) << c.mpPath;
        EXPECT_EQ(gAtConfig.Platform, c.nPlatform) << c.mpPath;
    }
}

} // namespace
