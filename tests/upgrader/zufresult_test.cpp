// Result-code names, the failure box, the message table and the shared
// user-interface behaviour.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "atupgradeui.h"
#include "platform.h"
#include "uimessages.h"
#include "zufresult.h"

namespace {

TEST(ResultNames, NamedAndFallback)
{
    // Unknown codes include neighbours of named ones: 0x0203 between 0x0201 and 0x020A, 0x370E
    // after 0x370D, and 0xC216 after 0xC215. The fallback is four upper-case hex digits.
    const std::pair<UI16, const char *> aCases[] = {
        {0x0000, "SUCCESS"},
        {0x0201, "MALLOC_FAIL"},
        {0x020A, "EOF"},
        {0x3700, "FRM_PACKET_INCOMPLETE"},
        {0x370D, "FRM_NO_CONSUME"},
        {0x3800, "BLR_SAME_BUILDS"},
        {0xC200, "ZUF_EOF_DONOTUSE"},
        {0xC20A, "ZUF_USER_CLOSE"},
        {0xC215, "ZUF_MODULE_RESP_FAIL"},
        {0x0203, "UNKNOWN RESULT CODE 0x0203"},
        {0x01FF, "UNKNOWN RESULT CODE 0x01FF"},
        {0x0001, "UNKNOWN RESULT CODE 0x0001"},
        {0x370E, "UNKNOWN RESULT CODE 0x370E"},
        {0xC216, "UNKNOWN RESULT CODE 0xC216"},
        {0xABCD, "UNKNOWN RESULT CODE 0xABCD"},
    };
    for (const auto &c : aCases)
        EXPECT_STREQ(ResultCodeName(c.first), c.second) << c.first;
}

TEST(ResultNames, FallbackBufferIsShared)
{
    // Both unknown lookups return one pointer, so the earlier caller's text is overwritten by the
    // later code.
    const char *pFirst = ResultCodeName(0x0203);
    const char *pSecond = ResultCodeName(0x7777);
    EXPECT_EQ(pFirst, pSecond);
    EXPECT_STREQ(pFirst, "UNKNOWN RESULT CODE 0x7777");
    // Named codes do not touch the buffer.
    EXPECT_STREQ(ResultCodeName(0xC203), "ZUF_RESP_TIMEOUT");
    EXPECT_STREQ(pFirst, "UNKNOWN RESULT CODE 0x7777");
}

// Captures box texts and trace lines in place of the platform's own output.
class BoxSpy : public TPlatformOps
{
public:
    void AssertBox(const char *pText) override { maBoxes.push_back(pText); }
    void TraceLine(const char *pLine) override { maTrace.push_back(pLine); }
    std::vector<std::string> maBoxes;
    std::vector<std::string> maTrace;
};

TEST(FailureBox, ShowsTheReportAndTracesIt)
{
    BoxSpy spy;
    TPlatformScope scope(&spy);
    // The last argument 0 shows the box and returns, so the test can check what was captured.
    DevReportBox("\nDEVFAIL>\"%s\"\nFile: %s, Line: %d\n", "Unexpected FRM state", "SourceLib/FrmPrivate.cpp", 42, 0);
    ASSERT_EQ(spy.maBoxes.size(), 1u);
    EXPECT_EQ(spy.maBoxes[0], "\nDEVFAIL>\"Unexpected FRM state\"\nFile: SourceLib/FrmPrivate.cpp, Line: 42\n");
    ASSERT_EQ(spy.maTrace.size(), 1u);
    // The box text is also traced with the "###UI### " prefix.
    EXPECT_EQ(spy.maTrace[0], "###UI### " + spy.maBoxes[0]);
}

TEST(FailureBox, EndsTheProcessAfterTheBox)
{
    // EXPECT_EXIT runs each call in a child process. A last argument of 1 exits with code 1 after
    // writing the "ASSERT/FAIL: " text, where "|" is escaped for the regex; DevFailExit exits with
    // the code given.
    EXPECT_EXIT(DevReportBox("%s|%s|%d", "boom", "x.cpp", 7, 1), ::testing::ExitedWithCode(1), "ASSERT/FAIL: boom\\|x.cpp\\|7");
    EXPECT_EXIT(DevFailExit(3), ::testing::ExitedWithCode(3), "");
}

TEST(Messages, TableAndLookup)
{
    // Index 87 holds the "Last ID" entry. Looking it up, or a negative id, gives "GetText", while
    // index 86 is a bare "%s".
    EXPECT_STREQ(UiMessageText(0), "Quit");
    EXPECT_STREQ(UiMessageText(86), "%s");
    EXPECT_STREQ(UiMessageText(87), "GetText");
    EXPECT_STREQ(UiMessageText(-1), "GetText");
    EXPECT_STREQ(gUiMessageTable[87].mpText, "Last ID");
    EXPECT_STREQ(UiMessageText(21), "Synchonised with device (Bootloader Version %s or newer)");
    EXPECT_STREQ(UiMessageText(12), "COM port cannot be opened: %s: %s.\nIt may be no serial port, or one with no "
                                    "hardware behind it; GLIMMET_COM%d=<device> maps the number to the module's "
                                    "device.");
    for (int i = 43; i <= 47; i++)
        EXPECT_STREQ(UiMessageText(i), "UPGRADE SUCCESS. Please power cycle the module once for normal use.");
    for (int i = 56; i <= 60; i++)
        EXPECT_STREQ(UiMessageText(i), "Module failed to enter program flash mode");
    EXPECT_EQ(gUiMessageTable[1].mnClass, UICLASS_BLACK);
    EXPECT_EQ(gUiMessageTable[67].mnClass, UICLASS_MAROON);
    EXPECT_EQ(gUiMessageTable[25].mnClass, UICLASS_RED);
    // Class 9 gives the same colour as class 1, and 0x103 gives the colour of class 3, because
    // only the low byte is read.
    EXPECT_EQ(ColourOfClass(0), 0xFF0000u);
    EXPECT_EQ(ColourOfClass(1), 0x0000FFu);
    EXPECT_EQ(ColourOfClass(2), 0x000000u);
    EXPECT_EQ(ColourOfClass(3), 0x800000u);
    EXPECT_EQ(ColourOfClass(9), 0x0000FFu);
    EXPECT_EQ(ColourOfClass(0x103), 0x800000u); // only the low byte counts
}

// Records every line with its colour class.
class RecordingUI : public AtUpgradeUIBase
{
public:
    // Each line is stored with the colour class current when it was appended.
    void AppendLine(const char *pText) override { maLines.emplace_back(CurrentClass(), pText); }
    void ShowButton(int nMsgId, bool fEnabled) override { maButton.push_back(std::string(GetText(nMsgId)) + (fEnabled ? "+" : "-")); }
    void SetButtonVisible(bool fVisible) override { maButton.push_back(fVisible ? "shown" : "hidden"); }
    // Min and max are packed into one int as min * 100000 + max, and a hide is stored as -1.
    void Progress1Start(int nMin, int nMax) override { maBar.push_back(nMin * 100000 + nMax); }
    void Progress1Hide() override { maBar.push_back(-1); }
    std::vector<std::pair<UI32, std::string>> maLines;
    std::vector<std::string> maButton;
    std::vector<int> maBar;
};

class ClockHost : public TPlatformOps
{
public:
    // Each pump moves the clock by the requested wait. Once the pump count passes mnCloseAfter it
    // reports a close, and with the default -1 it never does.
    bool PumpMessages(UI32 nWaitMs) override
    {
        mnPumps++;
        mnNow += nWaitMs;
        return mnCloseAfter >= 0 && mnPumps > mnCloseAfter;
    }
    UI32 TickCount() override { return mnNow; }
    void TraceLine(const char *pLine) override { maTrace.push_back(pLine); }
    const char *OsName() override { return "TestOS 1"; }
    int OsVersionCode() override { return mnOsCode; }
    UI32 mnNow = 0;
    int mnPumps = 0;
    int mnCloseAfter = -1;
    int mnOsCode = 8;
    std::vector<std::string> maTrace;
};

TEST(UserInterface, PrintsTableTextsInTheirColours)
{
    ClockHost host;
    TPlatformScope scope(&host);
    RecordingUI ui;
    // Ids 87, 100 and -3 lie outside the table: nothing is shown and nothing is traced.
    ui.Print(87);
    ui.PrintInt(100, 1);
    ui.PrintStr(-3, "x");
    EXPECT_TRUE(ui.maLines.empty());
    EXPECT_TRUE(host.maTrace.empty());

    ui.PrintStr(86, "plain text");
    ui.PrintStr(67, "detail");
    ui.PrintInt(66, 3);
    ui.Print(24);
    // A null string prints as empty after the prefix.
    ui.PrintStr(3, nullptr);
    const std::vector<std::pair<UI32, std::string>> aExpected = {
        {1, "plain text"}, {3, "DEBUG: detail"}, {1, "Attached to comport 3"},
        {0, "Failed to initiate flash program mode"}, {1, "Upgrade file is: "},
    };
    EXPECT_EQ(ui.maLines, aExpected);
    // Every printed line is traced as well, so five lines give five traces.
    ASSERT_EQ(host.maTrace.size(), 5u);
    EXPECT_EQ(host.maTrace[1], "###UI### DEBUG: detail");
    EXPECT_STREQ(ui.GetText(87), "GetText");
}

// A text whose conversions do not fit the arguments is shown as it is,
// and a long text is cut at 511 characters.
TEST(UserInterface, FormattingIsBounded)
{
    ClockHost host;
    TPlatformScope scope(&host);
    RecordingUI ui;
    // When the conversions don't fit the arguments, the table text is shown raw instead of being
    // formatted.
    ui.PrintInt(3, 5);        // "%s" given a number
    ui.PrintStr(66, "text");  // "%u" given a text
    ui.PrintArgs(13, 1, 2, 3, 4, 5);
    EXPECT_EQ(ui.maLines[0].second, "Upgrade file is: %s");
    EXPECT_EQ(ui.maLines[1].second, "Attached to comport %u");
    EXPECT_EQ(ui.maLines[2].second, "Running on OS: %s");
    std::string sLong(2000, 'y');
    ui.PrintStr(86, sLong.c_str());
    // 2000 characters are cut to 511.
    EXPECT_EQ(ui.maLines[3].second, std::string(511, 'y'));
}

TEST(UserInterface, InitShowsTheSystem)
{
    ClockHost host;
    TPlatformScope scope(&host);
    RecordingUI ui;
    // With OS code 8 the OS line is shown and the start button is offered enabled, then hidden.
    ui.Init();
    ASSERT_EQ(ui.maLines.size(), 1u);
    EXPECT_EQ(ui.maLines[0].second, "Running on OS: TestOS 1");
    EXPECT_EQ(ui.maButton, (std::vector<std::string>{"Start Upgrade+", "hidden"}));

    // With OS code 1 a red refusal line follows and the button is only hidden.
    host.mnOsCode = 1;
    RecordingUI old;
    old.Init();
    ASSERT_EQ(old.maLines.size(), 2u);
    EXPECT_EQ(old.maLines[1].first, UICLASS_RED);
    EXPECT_EQ(old.maLines[1].second, "Cannot upgrade on this OS. Require Win 98/SE/ME, Win NT/2K/Sp or above");
    EXPECT_EQ(old.maButton, (std::vector<std::string>{"hidden"}));
}

TEST(UserInterface, ElapsedAcrossTheWrap)
{
    EXPECT_EQ(ElapsedTicks(100, 350), 250u);
    // Across the wrap: (0xFFFFFFFF - 4294967040) + 256 = 255 + 256 = 511.
    EXPECT_EQ(ElapsedTicks(4294967040u, 256), 511u);
    ClockHost host;
    TPlatformScope scope(&host);
    RecordingUI ui;
    host.mnNow = 256;
    // Elapsed measures from the host's TickCount, here 256.
    EXPECT_EQ(ui.Elapsed(4294967040u), 511u);
}

TEST(UserInterface, WaitPumpsAndEndsOnClose)
{
    ClockHost host;
    TPlatformScope scope(&host);
    RecordingUI ui;
    // Wait pumps until 50 ms have passed, showing bar 1 from 0 to 50 and hiding it at the end.
    EXPECT_EQ(ui.Wait(50, true), 0);
    EXPECT_GE(host.mnNow, 50u);
    EXPECT_EQ(ui.maBar, (std::vector<int>{50, -1}));

    host.mnPumps = 0;
    // The fourth pump reports a close, so Wait stops early with ZUF_USER_CLOSE and still hides its
    // bar.
    host.mnCloseAfter = 3;
    ui.maBar.clear();
    EXPECT_EQ(ui.Wait(100000, true), ZUF_USER_CLOSE);
    EXPECT_EQ(host.mnPumps, 4);
    EXPECT_EQ(ui.maBar, (std::vector<int>{100000, -1}));
}

TEST(UserInterface, QuietStandInWhileNoneIsSet)
{
    // The global is restored at the end; the EXPECTs in between do not abort the test.
    AtUpgradeUI *pOld = gUpgradeUI;
    gUpgradeUI = nullptr;
    // With no UI set, UpgradeUI() still prints somewhere quiet and still returns texts from the
    // table.
    UpgradeUI().PrintStr(86, "nobody sees this");
    EXPECT_STREQ(UpgradeUI().GetText(18), "Start Upgrade");
    RecordingUI ui;
    gUpgradeUI = &ui;
    UpgradeUI().Print(15);
    EXPECT_EQ(ui.maLines.size(), 1u);
    gUpgradeUI = pOld;
}

} // namespace
