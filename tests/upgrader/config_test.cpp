// Configuration defaults, the port accessors, the settings check, the port
// probe and the search for the one upgrade file.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "atconfig.h"
#include "platform.h"

namespace {

class ConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gAtConfig.Reset();
        gAtConfigTarget.Reset();
    }
    void TearDown() override { SetUp(); }
};

TEST_F(ConfigTest, Defaults)
{
    // A freshly built AtConfig, not the global, shows the constructor's defaults; Virtual starts
    // at 1, which turns on the port probe's settling sleeps.
    AtConfig c;
    EXPECT_STREQ(c.ComPort, "");
    EXPECT_EQ(c.Settings.Baudrate, 115200);
    EXPECT_EQ(c.Settings.DataBits, 8);
    EXPECT_EQ(c.Settings.StopBits, 1);
    EXPECT_EQ(c.Settings.Parity, 0);
    EXPECT_EQ(c.Virtual, 1);
    EXPECT_EQ(c.Force | c.AutoMode | c.InLoader | c.Multi | c.AutoExit | c.Dtr, 0);
    EXPECT_EQ(c.Platform, 0);
    EXPECT_EQ(c.TestNumber, -1);
    EXPECT_STREQ(c.TestData, "");
    EXPECT_EQ(c.EraseWeightDivisor, 0u);
}

TEST_F(ConfigTest, ComPortText)
{
    // An empty port text reads back as -1. GetComText hands out a pointer into ComPort itself and
    // accepts a null out-pointer, and GetComPort reads a leading number past spaces and stops at
    // the first other character, so " -4x" gives -4.
    int n = 0;
    gAtConfig.GetComPort(&n);
    EXPECT_EQ(n, -1);
    gAtConfig.SetComPort(17);
    gAtConfig.GetComPort(&n);
    EXPECT_EQ(n, 17);
    char *pText = nullptr;
    gAtConfig.GetComText(&pText);
    EXPECT_EQ(pText, gAtConfig.ComPort);
    EXPECT_STREQ(pText, "17");
    gAtConfig.GetComText(nullptr);
    snprintf(gAtConfig.ComPort, sizeof gAtConfig.ComPort, " -4x");
    gAtConfig.GetComPort(&n);
    EXPECT_EQ(n, -4);
}

TEST_F(ConfigTest, TextToInt)
{
    // Leading spaces and a sign are accepted, but any trailing character, a space included, fails
    // the conversion, as does a value above 2147483647; on failure the output is set to 0 rather
    // than left at 99.
    struct
    {
        const char *mpText;
        bool mfOk;
        int mnValue;
    } aCases[] = {
        {"42", true, 42},       {"-7", true, -7},   {"+8", true, 8},     {"  12", true, 12},
        {"", false, 0},         {"x1", false, 0},   {"1x", false, 0},    {"12 ", false, 0},
        {"2147483647", true, 2147483647},           {"2147483648", false, 0}, {"-", false, 0},
    };
    for (const auto &c : aCases)
    {
        int n = 99;
        EXPECT_EQ(AtConfigTarget::TextToInt(c.mpText, &n), c.mfOk) << c.mpText;
        EXPECT_EQ(n, c.mnValue) << c.mpText;
    }
}

// A host whose ports and files the test decides.
class FakeHost : public TPlatformOps
{
public:
    // Records every probed port number and answers with the code the test chose.
    int ProbePort(int nPortNo) override
    {
        maProbed.push_back(nPortNo);
        return mnProbeCode;
    }
    // Only the exact name fw.zuf exists, so FW.ZUF and an empty name fail the file check.
    bool FileExists(const char *pPath) override { return std::string(pPath) == "fw.zuf"; }
    // The clock moves only when SleepMs is called, so settling sleeps are counted, not waited out.
    UI32 TickCount() override { return mnNow; }
    void SleepMs(UI32 nMs) override { mnNow += nMs; }
    void TraceLine(const char *pLine) override { maTrace.push_back(pLine); }
    int mnProbeCode = 0;
    UI32 mnNow = 0;
    std::vector<int> maProbed;
    std::vector<std::string> maTrace;
};

// ValidateSettings answers with its first failing check, in this order: port outside 1..255 gives
// 256, baud outside 1200..921600 gives 1, data bits 2, parity outside 0..2 gives 3, stop bits 4
// and a missing file 5. With probing off no port is probed; with it on, probe code c gives 256 +
// c, so code 3 gives 259, and 0 passes.
TEST_F(ConfigTest, ValidateSettingsOrder)
{
    FakeHost host;
    TPlatformScope scope(&host);
    const TCommSettings good = {115200, 8, 1, 0};
    struct
    {
        int mnPort;
        TCommSettings mSettings;
        const char *mpFile;
        int mnExpected;
    } aCases[] = {
        {1, good, "fw.zuf", 0},
        {255, good, "fw.zuf", 0},
        {0, {1199, 8, 1, 0}, "fw.zuf", 256}, // the port first
        {256, good, "fw.zuf", 256},
        {-1, good, "fw.zuf", 256},
        {3, {1200, 8, 1, 0}, "fw.zuf", 0},
        {3, {921600, 8, 1, 0}, "fw.zuf", 0},
        {3, {1199, 8, 1, 0}, "fw.zuf", 1},
        {3, {921601, 8, 1, 0}, "fw.zuf", 1},
        {3, {9600, 6, 1, 0}, "fw.zuf", 2},
        {3, {9600, 7, 1, 3}, "fw.zuf", 3},
        {3, {9600, 7, 1, -1}, "fw.zuf", 3},
        {3, {9600, 7, 3, 2}, "fw.zuf", 4},
        {3, {9600, 7, 2, 2}, "FW.ZUF", 5},
        {3, good, "", 5},
    };
    for (const auto &c : aCases)
        EXPECT_EQ(gAtConfigTarget.ValidateSettings(c.mnPort, false, &c.mSettings, c.mpFile), c.mnExpected)
            << c.mnPort << " " << c.mSettings.Baudrate;
    EXPECT_TRUE(host.maProbed.empty());

    for (int nCode : {1, 2, 3, 4})
    {
        host.mnProbeCode = nCode;
        EXPECT_EQ(gAtConfigTarget.ValidateSettings(5, true, &good, "fw.zuf"), 256 + nCode);
    }
    host.mnProbeCode = 0;
    EXPECT_EQ(gAtConfigTarget.ValidateSettings(5, true, &good, "fw.zuf"), 0);
    EXPECT_EQ(host.maProbed, (std::vector<int>{5, 5, 5, 5, 5}));
}

TEST_F(ConfigTest, PortProbeTracesAndSettles)
{
    FakeHost host;
    TPlatformScope scope(&host);
    // PortExists traces entry, open and close; with Virtual at 1 after Reset it sleeps, and with
    // Virtual at 0 the clock does not move. The probe's code is returned unchanged.
    EXPECT_EQ(gAtConfigTarget.PortExists(12), 0);
    EXPECT_EQ(host.maTrace, (std::vector<std::string>{"Enter AtMyHost::PortExists(PortNo = 12)", "Opening ComPort 12",
                                                      "Closing ComPort 12"}));
    EXPECT_EQ(host.mnNow, 1000u); // 500 ms after opening and after closing

    gAtConfig.Virtual = 0;
    host.mnNow = 0;
    EXPECT_EQ(gAtConfigTarget.PortExists(12), 0);
    EXPECT_EQ(host.mnNow, 0u);

    host.mnProbeCode = 2;
    EXPECT_EQ(gAtConfigTarget.PortExists(12), 2);
}

// Without a serial platform no port object can be made.
TEST_F(ConfigTest, DefaultHostHasNoPorts)
{
    EXPECT_EQ(gAtConfigTarget.PortExists(1), 3);
    UI8 aTable[COMPORT_TABLE_SIZE];
    // Filling with 0xAA first shows that ClearComPortTable writes every entry.
    memset(aTable, 0xAA, sizeof aTable);
    ClearComPortTable(aTable);
    ScanComPorts(aTable);
    for (UI8 b : aTable)
        ASSERT_EQ(b, 0);
}

TEST_F(ConfigTest, MarkComPort)
{
    UI8 aTable[COMPORT_TABLE_SIZE];
    ClearComPortTable(aTable);
    // Only COM followed by a number from 1 to 255 marks an entry; 0, 256, no digits, a non-digit
    // and a negative number are all ignored.
    for (const char *p : {"COM12", "COM255", "COM0", "COM256", "COM", "CO", "COMx", "COM-3"})
        MarkComPort(aTable, p);
    int nMarked = 0;
    for (UI8 b : aTable)
        nMarked += b;
    EXPECT_EQ(nMarked, 2);
    EXPECT_EQ(aTable[12], 1);
    EXPECT_EQ(aTable[255], 1);
}

// Makes a unique folder under /tmp with mkdtemp and removes it with everything in it when
// destroyed; Touch creates an empty file there.
class TempFolder
{
public:
    TempFolder()
    {
        char aTemplate[] = "/tmp/glimmet_cfg_XXXXXX";
        msPath = mkdtemp(aTemplate);
    }
    ~TempFolder()
    {
        std::string sCmd = "rm -rf '" + msPath + "'";
        if (system(sCmd.c_str()) != 0)
            fprintf(stderr, "could not remove %s\n", msPath.c_str());
    }
    void Touch(const std::string &rName) const
    {
        FILE *p = fopen((msPath + "/" + rName).c_str(), "wb");
        // A failed assertion here returns only from Touch, not from the calling test.
        ASSERT_NE(p, nullptr);
        fclose(p);
    }
    std::string msPath;
};

// A name is returned only when exactly one plain file matches, in any case, as Module_V2.ZUF does;
// fw.zufx, the folder dir.zuf, two matches and a missing folder all give an empty name.
TEST_F(ConfigTest, FindSingleUpgradeFile)
{
    TempFolder t;
    const char *pDir = t.msPath.c_str();
    EXPECT_EQ(FindSingleUpgradeFile("*.zuf", pDir), "");
    t.Touch("notes.txt");
    t.Touch("fw.zufx");
    ASSERT_EQ(mkdir((t.msPath + "/dir.zuf").c_str(), 0700), 0);
    EXPECT_EQ(FindSingleUpgradeFile("*.zuf", pDir), "");
    t.Touch("Module_V2.ZUF");
    EXPECT_EQ(FindSingleUpgradeFile("*.zuf", pDir), "Module_V2.ZUF");
    t.Touch("other.zuf");
    EXPECT_EQ(FindSingleUpgradeFile("*.zuf", pDir), "");
    EXPECT_EQ(FindSingleUpgradeFile("*.zuf", (t.msPath + "/missing").c_str()), "");
}

TEST_F(ConfigTest, HostFileTest)
{
    TempFolder t;
    t.Touch("Fw.zuf");
    // The host's own FileExists takes the name in its exact case and counts neither a folder nor
    // an empty path as a file.
    EXPECT_TRUE(FileExists((t.msPath + "/Fw.zuf").c_str()));
    EXPECT_FALSE(FileExists((t.msPath + "/FW.ZUF").c_str()));
    EXPECT_FALSE(FileExists(t.msPath.c_str()));
    EXPECT_FALSE(FileExists(""));
}

} // namespace
