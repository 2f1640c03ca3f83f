// Whole upgrades: a ".zuf" built here, ZufUpgrade::Run through a fake port
// wired to the simulated module, a recording user interface and a clock
// that only moves when the engine sleeps or blocks.

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

#include "atconfig.h"
#include "bootldrmodels.h"
#include "fakes.h"
#include "uimessages.h"
#include "zufbuilder.h"
#include "zufupgrade.h"

namespace {

// The closing line every successful run prints; several tests compare it with the last recorded UI
// line.
const char kSuccess[] = "UPGRADE SUCCESS. Please power cycle the module once for normal use.";

std::string TempZuf(const char *pName)
{
    // The process id and the test name keep separate test processes, and separate tests in one
    // process, from writing the same file.
    return testing::TempDir() + "h4_" + std::to_string(getpid()) + "_" + pName + ".zuf";
}

// Module: 0x20000 bytes of flash from 0x80000, sectors of 0x1000.
struct UpgradeTest : ::testing::Test
{
    // Flash from 0x80000 in 32 sectors of 0x1000, which makes the 0x20000 bytes the bank records
    // cover; the module reports the QA100 platform id.
    Rig rig{ 0x80000, 0x1000, 32, PLATFORMID_QA100 };
    // Named after the running test, so each test has its own file, which TearDown deletes.
    std::string sPath = TempZuf(::testing::UnitTest::GetInstance()->current_test_info()->name());

    void TearDown() override { remove(sPath.c_str()); }

    bool RunFile(const ZufBuilder &zuf)
    {
        // EXPECT rather than ASSERT: a failed write is reported, but Run is still attempted on
        // whatever the path holds.
        EXPECT_TRUE(zuf.WriteFile(sPath));
        return gZufUpgrade.Run(sPath.c_str());
    }

    // The usual file: bank 0 over the whole flash, a map, an erase of three
    // sectors, two writes (one at an odd offset) and a query.
    static ZufBuilder Standard(const ZufBuilder::Bytes &data, const ZufBuilder::Bytes &odd, UI32 nPlatformId = PLATFORMID_QA100)
    {
        // The erase of 0x3000 bytes from offset 0 covers sectors 0 to 2, and the second write
        // starts at 0x1001 inside sector 1; the query prints as "id=0x10 [0]=0x1 [1]=0x2".
        ZufBuilder z;
        z.Platform(nPlatformId)
            .Bank(0, 0x80000, 1, 0x20000)
            .SectorMap({ { 32, 0x1000 } })
            .Erase(0, 0x3000)
            .Write(0x10, data)
            .Write(0x1001, odd)
            .Query(0x10, 1, 2);
        return z;
    }

    // Only the texts, in order; the colour class of each line is dropped.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> a;
        for (const RecordingUI::Line &l : rig.Ui.Lines)
            a.push_back(l.Text);
        return a;
    }
};

TEST_F(UpgradeTest, FlashHoldsExactlyTheWrittenData)
{
    // Zeroing first makes the 0xFF of the erased sectors stand apart from bytes the upgrade never
    // touched.
    std::fill(rig.Module.Flash().begin(), rig.Module.Flash().end(), 0x00);
    // 3000 bytes at 0x10 end at 0xBC8, all inside sector 0; the five odd bytes fill 0x1001 to
    // 0x1005 in sector 1.
    ZufBuilder::Bytes data = ZufBuilder::Pattern(3000, 9);
    ZufBuilder::Bytes odd = { 0xA1, 0xA2, 0xA3, 0xA4, 0xA5 };
    ASSERT_TRUE(RunFile(Standard(data, odd)));
    EXPECT_EQ(gZufUpgrade.LastStatus(), 0);

    // Three sectors erased, the data in place, nothing else touched.
    std::vector<uint8_t> expect(0x20000, 0x00);
    // Erase first, then both writes over it, the order the file gives them.
    std::fill(expect.begin(), expect.begin() + 0x3000, 0xFF);
    std::copy(data.begin(), data.end(), expect.begin() + 0x10);
    std::copy(odd.begin(), odd.end(), expect.begin() + 0x1001);
    EXPECT_TRUE(rig.Module.Flash() == expect);

    // The messages, in order.
    const std::vector<std::string> aWanted = {
        "\nAttempting to convert module to flash upload mode",
        "Synchonised with device (Bootloader Version 3.7 or newer)",
        "Erasing...",
        "Writing...",
        "Writing...",
        "Query: id=0x10 [0]=0x1 [1]=0x2 ",
        "QueryResp:= FW 1.2",
        kSuccess,
    };
    // One "Writing..." for each write record, not for each packet sent.
    EXPECT_EQ(Texts(), aWanted);

    // Bar 2 from the dry run's sums; erases add their weight, writes their bytes.
    EXPECT_EQ(rig.Ui.Bar2Max, 3005 + 4285);
    // Each sector erase adds 0x1000 * 4285 / 65536, which integer division makes 267, so the bar
    // stops at 3005 + 801 = 3806, below its maximum of 7290.
    EXPECT_EQ(rig.Ui.Bar2Pos, (int)(3005 + 3 * (0x1000u * 4285u / 65536u)));
    EXPECT_FALSE(rig.Ui.Bar2Visible);
    EXPECT_FALSE(rig.Ui.Bar1Visible);

    // The wire: even packets of at most 128 at even addresses, every piece
    // verified, and the line break of the close at the end.
    UI32 nVerified = 0;
    // Reading of the frames: for 'd', the bytes after the first two; for 'w', the low bit of byte
    // 1; for 'v', the length little-endian in bytes 5 and 6, summed to 3000 + 5 = 3005.
    for (const SimFrame &f : rig.Module.Frames())
    {
        const std::vector<uint8_t> &b = f.Bytes;
        if (b[0] == 'd')
        {
            EXPECT_EQ((b.size() - 2) % 2, 0u);
            EXPECT_LE(b.size() - 2, 128u);
        }
        if (b[0] == 'w')
        {
            EXPECT_EQ(b[1] & 1, 0);
        }
        if (b[0] == 'v')
            nVerified += (UI32)b[5] | ((UI32)b[6] << 8);
    }
    EXPECT_EQ(nVerified, 3005u);
    std::string sEvents = rig.Host.EventText();
    // "break;unbreak;close;" is exactly 20 characters, so the last three host events must be
    // these, in this order.
    EXPECT_EQ(sEvents.substr(sEvents.size() - 20), "break;unbreak;close;");
}

TEST_F(UpgradeTest, TheFileArrivesInPiecesOfTheReadBuffer)
{
    ZufBuilder::Bytes data = ZufBuilder::Pattern(3000);
    ZufBuilder z;
    // No map and no erase, so this run's only traffic beyond the handshake is the single 3000-byte
    // write.
    z.Platform(PLATFORMID_QA100).Bank(0, 0x80000, 1, 0x20000).Write(0x100, data);
    ASSERT_TRUE(RunFile(z));
    std::string sVerifies;
    for (const SimFrame &f : rig.Module.Frames())
        if (f.Bytes[0] == 'v')
            sVerifies += FrameSummary({ f }) + " ";
    // The write head stands at the start of the 1024-byte buffer.
    EXPECT_EQ(sVerifies, "v80100/1016 v804f8/1024 v808f8/960 ");
    EXPECT_TRUE(std::equal(data.begin(), data.end(), rig.Module.Flash().begin() + 0x100));
}

TEST_F(UpgradeTest, FailuresEndThePassWithTheirCode)
{
    // One injected module fault per row: the letter of the command it hits, a code the simulator
    // returns, the module's platform id and the status and message the run must end with.
    struct Case
    {
        const char *Name;
        SimFault Fault;
        uint8_t Letter;
        uint8_t Code;
        UI32 ModuleId;
        UI16 Result;
        const char *Message;   // printed before the failure line, or null
    };
    // The last row pairs a QA100 file with a QA120 module, so it is the module that refuses. The
    // reverse pairing, tested further down, is refused before the module is asked.
    const Case aCases[] = {
        { "silent module", SimFault::Silent, 0, 0, PLATFORMID_QA100, ZUF_RESP_TIMEOUT, "Module failed to enter program flash mode" },
        { "erase refused", SimFault::Fail, 'e', 3, PLATFORMID_QA100, ZUF_NOT_ACK, "BOOT LOADER ERROR: Flash Erase Sector Error" },
        { "data refused", SimFault::Fail, 'd', 1, PLATFORMID_QA100, ZUF_NOT_ACK, "BOOT LOADER ERROR: Flash Write Error" },
        { "data not acknowledged", SimFault::Nack, 'd', 0, PLATFORMID_QA100, ZUF_NOT_ACK, "Unexpected NACK" },
        { "verify not acknowledged", SimFault::Nack, 'v', 0, PLATFORMID_QA100, ZUF_NOT_ACK, "Unexpected NACK" },
        { "bad read sum", SimFault::BadReadSum, 'r', 0, PLATFORMID_QA100, ZUF_CHECKSUM_ERROR, nullptr },
        { "silent read", SimFault::Silent, 'r', 0, PLATFORMID_QA100, ZUF_RESP_TIMEOUT, nullptr },
        { "module of another platform", SimFault::None, 0, 0, PLATFORMID_QA120, FRM_PLATFORM_MISMATCH, "BOOT LOADER ERROR: Platform ID mismatch" },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.Name);
        // Each case has its own Rig with that case's module id, and its checks read r rather than
        // the fixture's rig.
        Rig r{ 0x80000, 0x1000, 32, c.ModuleId };
        r.Module.SetFault(c.Fault, c.Letter, c.Code);
        // The same path is rewritten for every case with a small standard file: 300 data bytes and
        // 3 odd ones.
        ASSERT_TRUE(Standard(ZufBuilder::Pattern(300), { 1, 2, 3 }).WriteFile(sPath));
        EXPECT_FALSE(gZufUpgrade.Run(sPath.c_str()));
        EXPECT_EQ(gZufUpgrade.LastStatus(), c.Result);
        ASSERT_FALSE(r.Ui.Lines.empty());
        // Whatever the cause, the last line names the result code, with colour class 0.
        EXPECT_EQ(r.Ui.Lines.back().Text, std::string("ERROR: Failed to upgrade with resultcode ") + ResultCodeName(c.Result));
        EXPECT_EQ(r.Ui.Lines.back().Class, 0u);
        if (c.Message)
        {
            ASSERT_GE(r.Ui.Lines.size(), 2u);
            // When a case gives a message, it is the line just before the failure line.
            EXPECT_EQ(r.Ui.Lines[r.Ui.Lines.size() - 2].Text, c.Message);
        }
        EXPECT_FALSE(r.Ui.Bar2Visible);
        // The loader was closed with its line break, failure or not.
        std::string sEvents = r.Host.EventText();
        EXPECT_EQ(sEvents.substr(sEvents.size() - 20), "break;unbreak;close;");
    }
}

TEST_F(UpgradeTest, FileOfAnotherModelIsRefusedWithoutAskingTheModule)
{
    // A QA120 file on the fixture's QA100 module; the frames stop at "s a", the same two an empty
    // file sends.
    ASSERT_FALSE(RunFile(Standard({ 1, 2 }, { 3 }, PLATFORMID_QA120)));
    EXPECT_EQ(gZufUpgrade.LastStatus(), FRM_PLATFORM_MISMATCH);
    EXPECT_EQ(FrameSummary(rig.Module.Frames()), "s a");
}

// A file the dry run rejects never reaches the module, and one red line
// names the file and the reader's code.
TEST_F(UpgradeTest, BadFilesNeverReachTheModuleAndSayWhy)
{
    // Each file fails the dry run, so the checks below expect no host events and no wire bytes.
    struct Case
    {
        const char *Name;
        ZufBuilder File;
        const char *Code;
    };
    std::vector<Case> aCases;
    aCases.push_back({ "unknown record", ZufBuilder().Platform(PLATFORMID_QA100).Record('X', { 0 }), "FRM_UNKNOWN_COMMAND" });
    aCases.push_back({ "no platform", ZufBuilder().Bank(0, 0, 1, 0x100), "FRM_PLATFORM_UNDEFINED" });
    // The header promises 100 payload bytes, but only 9 follow before the file ends.
    aCases.push_back({ "cut inside a write",
                       ZufBuilder().Platform(PLATFORMID_QA100).RecordWithLength('W', 100, { 0, 0, 0, 0, 0, 0, 0, 0, 1 }),
                       "FRM_PACKET_INCOMPLETE" });
    // Offset 0x80000020 would reach module address 0x80080020.
    aCases.push_back({ "write far past the bank",
                       ZufBuilder().Platform(PLATFORMID_QA100).Bank(0, 0x80000, 1, 0x20000).Write(0x80000020, ZufBuilder::Pattern(1016)),
                       "ZUF_ADDR_OUTOF_RANGE" });
    // Sub-bank 1 is 0x10000 bytes, and two bytes from 0xFFFF reach 0x10001, one past its end.
    aCases.push_back({ "write over the bank's end",
                       ZufBuilder().Platform(PLATFORMID_QA100).Bank(0, 0x80000, 2, 0x10000).SetBank(0, 1).Write(0xFFFF, { 1, 2 }),
                       "ZUF_ADDR_OUTOF_RANGE" });
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.Name);
        // Lines are cleared so that each case must print exactly one line of its own.
        rig.Ui.Lines.clear();
        EXPECT_FALSE(RunFile(c.File));
        ASSERT_EQ(rig.Ui.Lines.size(), 1u);
        EXPECT_EQ(rig.Ui.Lines[0].Text, "FAIL: upgrade file \"" + sPath + "\" rejected: " + c.Code);
        EXPECT_EQ(rig.Ui.Lines[0].Class, UICLASS_RED);
        EXPECT_TRUE(rig.Host.Events.empty());
        EXPECT_TRUE(rig.Host.Wire.empty());
    }
    rig.Ui.Lines.clear();
    // A path that does not exist fails at open, and the line carries the system's reason text.
    EXPECT_FALSE(gZufUpgrade.Run((sPath + ".missing").c_str()));
    ASSERT_EQ(rig.Ui.Lines.size(), 1u);
    EXPECT_EQ(rig.Ui.Lines[0].Text, "FAIL: upgrade file \"" + sPath + ".missing\" cannot be opened: No such file or directory");
    EXPECT_EQ(rig.Ui.Lines[0].Class, UICLASS_RED);
}

// The bank stops a write that the dry run could not judge too: here no bank
// was ever defined, and the real pass sends nothing of the write.
TEST_F(UpgradeTest, RealPassSendsNothingOutsideTheBank)
{
    // With no bank defined, only "p" follows the handshake; no frame carries any of the 64 bytes.
    EXPECT_FALSE(RunFile(ZufBuilder().Platform(PLATFORMID_QA100).Write(0x20, ZufBuilder::Pattern(64))));
    EXPECT_EQ(gZufUpgrade.LastStatus(), ZUF_ADDR_OUTOF_RANGE);
    EXPECT_EQ(FrameSummary(rig.Module.Frames()), "s a p");
}

TEST_F(UpgradeTest, EmptyFileStillEntersAndLeavesTheLoader)
{
    // A zero-byte file: the loader is still entered and left, the run succeeds and bar 2 has a
    // maximum of 0.
    FILE *pFile = fopen(sPath.c_str(), "wb");
    ASSERT_TRUE(pFile);
    fclose(pFile);
    ASSERT_TRUE(gZufUpgrade.Run(sPath.c_str()));
    EXPECT_EQ(FrameSummary(rig.Module.Frames()), "s a");
    EXPECT_EQ(rig.Ui.Lines.back().Text, kSuccess);
    EXPECT_EQ(rig.Ui.Bar2Max, 0);
}

TEST_F(UpgradeTest, BankRecordsTheLoaderRefuses)
{
    struct Case
    {
        const char *Name;
        ZufBuilder File;
        UI16 Result;
    };
    std::vector<Case> aCases;
    aCases.push_back({ "bank 9", ZufBuilder().Platform(PLATFORMID_QA100).Bank(9, 0, 1, 0x1000), ZUF_INVALID_FLASH });
    aCases.push_back({ "loader chooses the sub-bank",
                       ZufBuilder().Platform(PLATFORMID_QA100).Bank(0, 0x80000, 2, 0x1000).SetBank(0, 0xFF), CODE_TOBE_WRITTEN });
    // The bank is 2 x 0x1000 = 0x2000 bytes, but the map describes only 0x1000.
    aCases.push_back({ "map short of the bank",
                       ZufBuilder().Platform(PLATFORMID_QA100).Bank(0, 0x80000, 2, 0x1000).SectorMap({ { 1, 0x1000 } }),
                       ZUF_SECTOR_MAP_MISMATCH });
    // The sizes add up to 0x1000 and match the bank, but runs of size 0 are still refused.
    aCases.push_back({ "sectors of size 0",
                       ZufBuilder().Platform(PLATFORMID_QA100).Bank(0, 0x80000, 1, 0x1000).SectorMap({ { 1, 0x1000 }, { 9, 0 } }),
                       ZUF_SECTOR_MAP_MISMATCH });
    aCases.push_back({ "erase without a map", ZufBuilder().Platform(PLATFORMID_QA100).Bank(0, 0x80000, 1, 0x1000).Erase(0, 1),
                       ZUF_NO_SECTOR_MAP });
    // 0x800 + 0x1000 = 0x1800, past the 0x1000 the map covers.
    aCases.push_back({ "erase past the map",
                       ZufBuilder().Platform(PLATFORMID_QA100).Bank(0, 0x80000, 1, 0x1000).SectorMap({ { 1, 0x1000 } }).Erase(0x800, 0x1000),
                       ZUF_ADDR_OUTOF_RANGE });
    // 0x10 + 0xFFFFFFF8 wraps to 0x8 in 32 bits; the range is still refused rather than taken as
    // small.
    aCases.push_back({ "erase wrapping the address space",
                       ZufBuilder().Platform(PLATFORMID_QA100).Bank(0, 0x80000, 1, 0x1000).SectorMap({ { 1, 0x1000 } }).Erase(0x10, 0xFFFFFFF8),
                       ZUF_ADDR_OUTOF_RANGE });
    aCases.push_back({ "second bank selected, first written",
                       ZufBuilder().Platform(PLATFORMID_QA100).Bank(1, 0x80000, 2, 0x1000).Bank(0, 0x90000, 1, 0x1000).SetBank(1, 2),
                       ZUF_INVALID_FLASH });
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.Name);
        EXPECT_FALSE(RunFile(c.File));
        EXPECT_EQ(gZufUpgrade.LastStatus(), c.Result);
    }
}

TEST_F(UpgradeTest, EveryModelUpgrades)
{
    // Each model's platform code, its module id and the one baud rate its firmware upload must
    // use.
    const struct
    {
        UI16 Platform;
        UI32 Id;
        int FupBaud;
    } aModels[] = {
        { PLATFORM_QA100, PLATFORMID_QA100, 9600 },   { PLATFORM_QA120, PLATFORMID_QA120, 9600 },
        { PLATFORM_QT300, PLATFORMID_QT300, 115200 }, { PLATFORM_QA1XX, PLATFORMID_QA1XX, 9600 },
        { PLATFORM_VN7XX, PLATFORMID_VN7XX, 115200 }, { PLATFORM_QA15X, PLATFORMID_QA15X, 115200 },
        { PLATFORM_VN7XX_PE, PLATFORMID_VN7XX_PE, 115200 },
    };
    for (const auto &m : aModels)
    {
        SCOPED_TRACE(testing::Message() << "platform " << m.Platform);
        Rig r{ 0x80000, 0x1000, 32, m.Id };
        // The simulator records every upload baud it sees, so exactly one entry, this rate, proves
        // that no other rate was tried.
        r.Module.SetFirmwareBaud(m.FupBaud);
        // gAtConfig is global, so each iteration sets the platform before its run and the last
        // value outlives the loop.
        gAtConfig.Platform = m.Platform;
        // Seeding the pattern with the platform gives each model different data, so stale flash
        // from an earlier model cannot pass.
        ZufBuilder::Bytes data = ZufBuilder::Pattern(77, (uint8_t)m.Platform);
        ASSERT_TRUE(ZufBuilder().Platform(m.Id).Bank(0, 0x80000, 1, 0x20000).Write(0x33, data).WriteFile(sPath));
        EXPECT_TRUE(gZufUpgrade.Run(sPath.c_str()));
        EXPECT_EQ(r.Module.FupBauds(), std::vector<int>{ m.FupBaud });
        EXPECT_TRUE(std::equal(data.begin(), data.end(), r.Module.Flash().begin() + 0x33));
        EXPECT_EQ(r.Ui.Lines.back().Text, kSuccess);
    }
}

TEST_F(UpgradeTest, RealEraseWithoutADryRunWeighsNothing)
{
    // Program alone: no dry run has set the erase weighting.
    ASSERT_TRUE(Standard({ 1, 2 }, { 3 }).WriteFile(sPath));
    // With both weight values zeroed, erases add nothing, so only the 2 + 1 written bytes reach
    // Progress2Done.
    gAtConfig.EraseWeight = 0;
    gAtConfig.EraseWeightDivisor = 0;
    gZufUpgrade.Progress2Done = 0;
    EXPECT_TRUE(gZufUpgrade.Program(sPath.c_str()));
    EXPECT_EQ(gZufUpgrade.Progress2Done, 3u);
}

TEST_F(UpgradeTest, EachRunSizesBarTwoForItsOwnFile)
{
    ASSERT_TRUE(RunFile(Standard(ZufBuilder::Pattern(1000), { 1 })));
    // 1000 + 1 data bytes plus 4285 for the file's erase.
    EXPECT_EQ(rig.Ui.Bar2Max, 1001 + 4285);
    ASSERT_TRUE(RunFile(ZufBuilder().Platform(PLATFORMID_QA100).Bank(0, 0x80000, 1, 0x20000).Write(0x4000, { 1, 2, 3, 4 })));
    // The second file has no erase and 4 data bytes, so nothing from the first run's sizing is
    // carried over.
    EXPECT_EQ(rig.Ui.Bar2Max, 4);
}

// The MULTI mode starts run after run in one process: each run's bar 2
// starts at 0 and ends where the first one did.
TEST_F(UpgradeTest, ASecondRunDrawsBarTwoAfresh)
{
    ASSERT_TRUE(Standard(ZufBuilder::Pattern(300), { 1 }).WriteFile(sPath));
    ASSERT_TRUE(gZufUpgrade.Run(sPath.c_str()));
    const std::string sFirst = rig.Ui.Bar2Text();
    // 0x1000 * 4285 / 65536 = 267 per erased sector, so the first run ends at 301 + 801 = 1102 of
    // a maximum of 4586.
    const UI32 nErase = 0x1000u * 4285u / 65536u;
    EXPECT_TRUE(sFirst.starts_with("start 0..4586 0 ")) << sFirst;
    EXPECT_TRUE(sFirst.ends_with(" " + std::to_string(301 + 3 * nErase) + " hide")) << sFirst;
    // Only the log is cleared; the second run must rebuild the same sequence from a start at 0.
    rig.Ui.Bar2Log.clear();
    ASSERT_TRUE(gZufUpgrade.Run(sPath.c_str()));
    EXPECT_EQ(rig.Ui.Bar2Text(), sFirst);
}

TEST_F(UpgradeTest, ClosingTheWindowStopsTheUpgrade)
{
    // The module never answers a verify, so the run waits there.
    rig.Module.SetFault(SimFault::Silent, 'v');
    ASSERT_TRUE(Standard(ZufBuilder::Pattern(300), { 1 }).WriteFile(sPath));
    // The window closes while the first verify is awaited.
    struct ClosingHost : FakeHost
    {
        using FakeHost::FakeHost;
        // Reports the window as closed once the last frame sent is a 'v', which ends the run with
        // ZUF_USER_CLOSE.
        bool PumpMessages(UI32 nWaitMs) override
        {
            FakeHost::PumpMessages(nWaitMs);
            return Module.Frames().size() > 0 && Module.Frames().back().Bytes[0] == 'v';
        }
    } host(rig.Module);
    // The closing host replaces the rig's host until the scope ends.
    TPlatformScope scope(&host);
    EXPECT_FALSE(gZufUpgrade.Run(sPath.c_str()));
    EXPECT_EQ(gZufUpgrade.LastStatus(), ZUF_USER_CLOSE);
    EXPECT_EQ(rig.Ui.Lines.back().Text, "ERROR: Failed to upgrade with resultcode ZUF_USER_CLOSE");
}

TEST_F(UpgradeTest, ReadChunkFillsOnlyTheRestOfTheBuffer)
{
    // 100 raw bytes with no record structure; ReadChunk reads the bytes without parsing them.
    ASSERT_TRUE(ZufBuilder().Raw(ZufBuilder::Pattern(100)).WriteFile(sPath));
    ZufUpgrade runner;
    runner.File = fopen(sPath.c_str(), "rb");
    ASSERT_TRUE(runner.File);
    runner.Buffer = new UI8[1024];
    runner.BufferSize = 1024;
    UI32 nGot = 0;
    // With 1000 of the 1024 bytes kept, only 24 fit. The next call keeps nothing and gets the
    // other 76, and the one after that finds the end of the file with 0 bytes.
    EXPECT_EQ(ZufUpgrade::ReadChunk(&runner, 1000, &nGot), 0);
    EXPECT_EQ(nGot, 24u);
    EXPECT_EQ(ZufUpgrade::ReadChunk(&runner, 0, &nGot), 0);
    EXPECT_EQ(nGot, 76u);
    EXPECT_EQ(ZufUpgrade::ReadChunk(&runner, 0, &nGot), RESULT_EOF);
    EXPECT_EQ(nGot, 0u);
}

TEST_F(UpgradeTest, ReadErrorIsNoEndOfFile)
{
    // A folder opens but cannot be read: taken for an empty file, the pass
    // would report success.
    std::string sFolder = testing::TempDir();
    // Opening a folder succeeds, but reading it fails with "Is a directory".
    EXPECT_FALSE(gZufUpgrade.Run(sFolder.c_str()));
    EXPECT_FALSE(gZufUpgrade.Program(sFolder.c_str()));
    EXPECT_EQ(gZufUpgrade.LastStatus(), GENERIC_FAIL);
    // The dry run of Run gives the first line. Program then prints the same reason and its failure
    // line, which makes at least three lines.
    ASSERT_GE(rig.Ui.Lines.size(), 3u);
    // The dry run names the file with the system's reason, and so does the
    // real pass before its own failure line.
    const std::string sWhy = "FAIL: upgrade file \"" + sFolder + "\" cannot be read: Is a directory";
    EXPECT_EQ(rig.Ui.Lines[0].Text, sWhy);
    EXPECT_EQ(rig.Ui.Lines[rig.Ui.Lines.size() - 2].Text, sWhy);
    EXPECT_EQ(rig.Ui.Lines.back().Text, "ERROR: Failed to upgrade with resultcode GENERIC_FAIL");
}

TEST_F(UpgradeTest, PostUpgradeTestPasses)
{
    // Both modes are run with test number 3; each must return 0 and leave gTest null.
    gAtConfig.TestNumber = 3;
    for (UI8 nAuto : { (UI8)0, (UI8)1 })
    {
        gAtConfig.AutoMode = nAuto;
        EXPECT_EQ(RunPostUpgradeTest(), 0);
        EXPECT_EQ(gTest, nullptr);
    }
}

} // namespace
