// Flash banks, sector maps, erase and write through the protocol, checked
// on the simulated module's frames and flash.

#include <gtest/gtest.h>

#include "atconfig.h"
#include "bootldrmodels.h"
#include "fakes.h"
#include "zufupgrade.h"

namespace {

// Drives the QA100 boot loader model against a simulated module and checks the frames it sends,
// the simulated flash and both progress bars. Each test gets a rig and a loader opened in SetUp.
// OpenBank registers bank 0 at 0x80000, installs a sector map and clears the recorded frames, so
// expectations see only the test's own traffic. Expected summaries show each frame as its letter
// and hex address, with a length for writes, reads and verifies. Erase weights and the second
// bar's total live in the global configuration and upgrade state, so tests set them before the
// calls that read them.
struct FlashTest : ::testing::Test
{
    // 0x20000 bytes of flash from 0x80000, in 0x1000-byte sectors.
    Rig rig{ 0x80000, 0x1000, 32, PLATFORMID_QA100 };
    // Opened in SetUp; the sector map cases make their own unopened loaders instead.
    TBootLdrQA100 ldr;

    // ASSERT_EQ in SetUp stops the test before its body when Open fails.
    void SetUp() override { ASSERT_EQ(ldr.Open(), 0); }
    void OpenBank(UI8 nSubBanks, UI32 nSubBankSize, std::vector<TSectorMapItem> map)
    {
        // Bank 0 always starts at the simulated flash's base address, so bank offset 0 is module
        // address 0x80000.
        ASSERT_EQ(ldr.RegisterBank(0, 0x80000, nSubBanks, nSubBankSize, 0), 0);
        ASSERT_EQ(ldr.SetSectorMap(map.data(), (UI32)map.size()), 0);
        // Clearing here keeps registration traffic out of each test's frame expectations.
        rig.Module.ClearFrames();
    }
};

TEST_F(FlashTest, SectorMapMustCoverTheBankExactly)
{
    struct Case
    {
        const char *Name;
        UI8 SubBanks;
        UI32 SubBankSize;
        std::vector<TSectorMapItem> Map;
        UI16 Result;
    };
    // Mixed runs sum to 0x10000 + 0xE000 + 0x2000 = 0x20000, exactly two sub-banks of 0x10000,
    // while three sub-banks need 0x30000. The zero-size run keeps the total at 0x1000 yet is
    // refused. The last case maps 2 × 0x80000000 = 2^32 bytes onto a bank of the same size and is
    // accepted, so the totals reach past 32 bits without wrapping.
    const Case aCases[] = {
        { "mixed runs", 2, 0x10000, { { 4, 0x4000 }, { 7, 0x2000 }, { 2, 0x1000 } }, 0 },
        { "one sub-bank too many", 3, 0x10000, { { 4, 0x4000 }, { 7, 0x2000 }, { 2, 0x1000 } }, ZUF_SECTOR_MAP_MISMATCH },
        { "sectors of size 0", 1, 0x1000, { { 1, 0x1000 }, { 5, 0 } }, ZUF_SECTOR_MAP_MISMATCH },
        // 0x10000 x 0x10000 is 2^32: a 32-bit sum would wrap to the bank size.
        { "sum wraps in 32 bits", 1, 0x1000, { { 1, 0x1000 }, { 0x10000, 0x10000 } }, ZUF_SECTOR_MAP_MISMATCH },
        { "bank of 4 GiB and more", 2, 0x80000000, { { 2, 0x80000000 } }, 0 },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.Name);
        // A fresh loader per case, so a map stored by one case cannot answer for the next.
        TBootLdrQA100 l;
        ASSERT_EQ(l.RegisterBank(1, 0, c.SubBanks, c.SubBankSize, 0), 0);
        EXPECT_EQ(l.SetSectorMap(c.Map.data(), (UI32)c.Map.size()), c.Result);
        if (c.Result == 0)
        {
            // A bank takes one map: setting an accepted map again is refused with its own code.
            EXPECT_EQ(l.SetSectorMap(c.Map.data(), (UI32)c.Map.size()), ZUF_SECTOR_MAP_EXISTS);
        }
    }
}

TEST_F(FlashTest, EraseTouchesWholeSectorsOfTheCurrentSubBank)
{
    OpenBank(2, 0x10000, { { 4, 0x4000 }, { 7, 0x2000 }, { 2, 0x1000 } });
    // Sub-bank 1 starts at bank offset 0x10000, the first sector of the 0x2000 run, and Erase
    // offsets count from there.
    ASSERT_EQ(ldr.SetBank(0, 1), 0);
    // Bank offset 0x10100 lies in the run of 0x2000-byte sectors.
    EXPECT_EQ(ldr.Erase(0x100, 0x200), 0);
    // The range 0x10100..0x10300 lies inside the sector at 0x10000, so one frame names 0x80000 +
    // 0x10000.
    EXPECT_EQ(FrameSummary(rig.Module.Frames()), "e90000");

    // From sub-bank 1's start to the end of the map, then past it.
    rig.Module.ClearFrames();
    // Offsets 0x10000..0x30000 run 0x10000 past the map's end at 0x20000: the seven 0x2000 sectors
    // and the two 0x1000 sectors up to the end are erased, nine frames, and the range is still
    // refused.
    EXPECT_EQ(ldr.Erase(0, 0x20000), ZUF_ADDR_OUTOF_RANGE);
    EXPECT_EQ(FrameSummary(rig.Module.Frames()),
              "e90000 e92000 e94000 e96000 e98000 e9a000 e9c000 e9e000 e9f000");
    // The first bar is hidden again even when the erase ends in refusal.
    EXPECT_FALSE(rig.Ui.Bar1Visible);
}

// At the map's end: a range that ends there is erased, one that ends a byte
// past it is refused, and no erase frame goes past the map either way. Bar 1
// counts each sector by its own size, and bar 2 weighs it so.
TEST_F(FlashTest, EraseAtTheEndOfAMapOfMixedSectors)
{
    struct Case
    {
        const char *Name;
        UI8 SubBank;
        UI32 Offset, Length;
        UI16 Result;
        const char *Frames;
        const char *Bar1;
        UI32 Bar2;
    };
    // Bar 2 weights are truncated per sector, so the expected totals add each sector's own
    // quotient rather than weighing the summed length once.
    const UI32 n4000 = 0x4000u * 4285u / 65536u, n2000 = 0x2000u * 4285u / 65536u, n1000 = 0x1000u * 4285u / 65536u;
    // First case: sub-bank 1 plus 0xA000 is bank offset 0x1A000, giving 0x2000 sectors at 0x1A000
    // and 0x1C000 and 0x1000 sectors at 0x1E000 and 0x1F000. Bar 1 is started with the range
    // length 24576 and steps 8192, 16384, 20480, 24576. The last case starts in the 0x4000 run at
    // 0xC000 and ends one byte into the 0x2000 run, so both sectors go and bar 1 reaches 24576
    // against a range of 16385.
    const Case aCases[] = {
        { "ends at the map's end", 1, 0xA000, 0x6000, 0, "e9a000 e9c000 e9e000 e9f000",
          "start 0..24576 8192 16384 20480 24576 hide", 2 * n2000 + 2 * n1000 },
        { "ends a byte past the map", 1, 0xA000, 0x6001, ZUF_ADDR_OUTOF_RANGE, "e9a000 e9c000 e9e000 e9f000",
          "start 0..24577 8192 16384 20480 hide", 2 * n2000 + 2 * n1000 },
        { "last sector only, a byte past", 1, 0xF000, 0x1001, ZUF_ADDR_OUTOF_RANGE, "e9f000", "start 0..4097 hide", n1000 },
        { "into a run of smaller sectors", 0, 0xC000, 0x4001, 0, "e8c000 e90000", "start 0..16385 16384 24576 hide",
          n4000 + n2000 },
    };
    OpenBank(2, 0x10000, { { 4, 0x4000 }, { 7, 0x2000 }, { 2, 0x1000 } });
    // Set once for all cases; the erase reads the weight from the global configuration.
    gAtConfig.EraseWeight = 4285;
    gAtConfig.EraseWeightDivisor = 65536;
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.Name);
        ASSERT_EQ(ldr.SetBank(0, c.SubBank), 0);
        rig.Module.ClearFrames();
        rig.Ui.Bar1Log.clear();
        // The second bar's total accumulates across erases, so each case starts it from zero.
        gZufUpgrade.Progress2Done = 0;
        EXPECT_EQ(ldr.Erase(c.Offset, c.Length), c.Result);
        EXPECT_EQ(FrameSummary(rig.Module.Frames()), c.Frames);
        EXPECT_EQ(rig.Ui.Bar1Text(), c.Bar1);
        EXPECT_EQ(gZufUpgrade.Progress2Done, c.Bar2);
    }
}

TEST_F(FlashTest, EraseRefusals)
{
    // Without a map.
    ASSERT_EQ(ldr.RegisterBank(2, 0x80000, 1, 0x20000, 0), 0);
    // Counted first so the check sees exactly one new line: the status line appears although the
    // erase is refused for lack of a map.
    size_t nLines = rig.Ui.Lines.size();
    EXPECT_EQ(ldr.Erase(0, 0x1000), ZUF_NO_SECTOR_MAP);
    ASSERT_EQ(rig.Ui.Lines.size(), nLines + 1);
    EXPECT_EQ(rig.Ui.Lines.back().Text, "Erasing...");

    // A range whose end wraps past 2^32 erases nothing.
    const TSectorMapItem map[] = { { 32, 0x1000 } };
    ASSERT_EQ(ldr.SetSectorMap(map, 1), 0);
    rig.Module.ClearFrames();
    // 0x1000 + 0xFFFFF800 is 0x100000800, which a 32-bit end would wrap to 0x800, below the start.
    EXPECT_EQ(ldr.Erase(0x1000, 0xFFFFF800), ZUF_ADDR_OUTOF_RANGE);
    // An erase starting exactly at the map's end, 0x20000, lies outside it even for one byte.
    EXPECT_EQ(ldr.Erase(0x20000, 1), ZUF_ADDR_OUTOF_RANGE);
    EXPECT_TRUE(rig.Module.Frames().empty());
    EXPECT_FALSE(rig.Ui.Bar1Visible);
}

TEST_F(FlashTest, EraseInAHugeMapFindsItsSectorAtOnce)
{
    // Four billion one-byte sectors: stepping through them would take minutes.
    OpenBank(1, 0xFFFFFFFF, { { 0xFFFFFFFF, 1 } });
    // The frame's address is the low 32 bits of 0x80000 + 0xFFFFFF00, that is 0x7FF00, below the
    // simulated flash.
    EXPECT_EQ(ldr.Erase(0xFFFFFF00, 1), ZUF_NOT_ACK);   // the module has no such sector
    EXPECT_EQ(FrameSummary(rig.Module.Frames()), "e7ff00");
}

TEST_F(FlashTest, EraseAddsWeightedProgress)
{
    // 2 × 0x4000 + 24 × 0x1000 covers the 0x20000-byte bank, and offset 0x8000 is where the 0x1000
    // run begins.
    OpenBank(1, 0x20000, { { 2, 0x4000 }, { 24, 0x1000 } });
    gZufUpgrade.Progress2Done = 0;
    // No dry-run erase ran: the divisor is 0 and weighs nothing.
    gAtConfig.EraseWeight = 0;
    gAtConfig.EraseWeightDivisor = 0;
    // Two 0x1000 sectors are erased; with a zero divisor the erase adds nothing rather than
    // dividing.
    EXPECT_EQ(ldr.Erase(0x8000, 0x2000), 0);
    EXPECT_EQ(gZufUpgrade.Progress2Done, 0u);

    gAtConfig.EraseWeight = 4285;
    gAtConfig.EraseWeightDivisor = 65536;
    EXPECT_EQ(ldr.Erase(0x8000, 0x2000), 0);
    EXPECT_EQ(gZufUpgrade.Progress2Done, 2u * (0x1000u * 4285u / 65536u));
    // The second bar's drawn position follows the accumulated total.
    EXPECT_EQ(rig.Ui.Bar2Pos, (int)gZufUpgrade.Progress2Done);
}

TEST_F(FlashTest, WritePacketsAndNeighbourReads)
{
    struct Case
    {
        UI32 Offset;
        UI32 Length;
        const char *Frames;
    };
    // An odd start first reads the byte before it and writes from the even address: 0x21 with
    // length 1 reads 0x80020 and writes two bytes there. An odd end gets its own two-byte piece
    // whose pair is read, as 0x20 with length 1 shows. Data frames carry at most 128 bytes. Each
    // case ends with one verify of the caller's own offset and length, even for length 0.
    const Case aCases[] = {
        { 0x20, 300, "w80020/128 d128 d128 w80120/44 d44 v80020/300" },
        { 0x11, 5, "r80010/1 w80010/6 d6 v80011/5" },
        { 0x11, 4, "r80010/1 w80010/4 d4 w80014/2 r80014/2 d2 v80011/4" },
        { 0x20, 1, "w80020/2 r80020/2 d2 v80020/1" },
        { 0x21, 1, "r80020/1 w80020/2 d2 v80021/1" },
        { 0x11, 200, "r80010/1 w80010/128 d128 w80090/72 d72 w800d8/2 r800d8/2 d2 v80011/200" },
        { 0x20, 128, "w80020/128 d128 v80020/128" },
        { 0x20, 130, "w80020/128 d128 w800a0/2 d2 v80020/130" },
        { 0x20, 131, "w80020/128 d128 w800a0/2 d2 r800a2/2 d2 v80020/131" },
        { 0x20, 0, "v80020/0" },
        { 0x21, 0, "v80021/0" },
    };
    OpenBank(1, 0x20000, { { 32, 0x1000 } });
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.Frames);
        // The neighbours hold a pattern that the write must keep; the target
        // range is erased.
        std::vector<uint8_t> &flash = rig.Module.Flash();
        // Index 0 of the simulated flash is address 0x80000, so the first 0x400 bytes cover every
        // range the cases touch.
        for (size_t i = 0; i < 0x400; i++)
            flash[i] = (uint8_t)(0x5A ^ i);
        // Only the target range is set to the erased value 0xFF, so a neighbour byte written back
        // wrongly breaks the pattern comparison.
        std::fill(flash.begin() + c.Offset, flash.begin() + c.Offset + c.Length, 0xFF);
        std::vector<uint8_t> before(flash.begin(), flash.begin() + 0x400);
        std::vector<UI8> data(c.Length);
        for (UI32 i = 0; i < c.Length; i++)
            data[i] = (UI8)(i * 7 + 3);

        rig.Module.ClearFrames();
        ASSERT_EQ(ldr.WriteData(data.data(), c.Offset, c.Length), 0);
        EXPECT_EQ(FrameSummary(rig.Module.Frames()), c.Frames);
        std::vector<uint8_t> expect = before;
        std::copy(data.begin(), data.end(), expect.begin() + c.Offset);
        EXPECT_EQ(std::vector<uint8_t>(flash.begin(), flash.begin() + 0x400), expect);
    }
}

TEST_F(FlashTest, EveryPieceStartsWithAWriteSetupAndIsVerified)
{
    OpenBank(1, 0x20000, { { 32, 0x1000 } });
    std::vector<UI8> data(256, 0x11);
    // WriteStart and WriteEnd add no frames of their own. Only the two 128-byte pieces appear,
    // each set up, sent and verified.
    ASSERT_EQ(ldr.WriteStart(0, 256, 0xABCD), 0);
    ASSERT_EQ(ldr.WriteData(data.data(), 0, 128), 0);
    ASSERT_EQ(ldr.WriteData(data.data() + 128, 128, 128), 0);
    ASSERT_EQ(ldr.WriteEnd(), 0);
    EXPECT_EQ(FrameSummary(rig.Module.Frames()), "w80000/128 d128 v80000/128 w80080/128 d128 v80080/128");
    // The verify frame carries the 32-bit sum of the piece.
    const std::vector<uint8_t> &v = rig.Module.Frames()[2].Bytes;
    // The letter comes first, then the little-endian address 0x00080000, the length 128 and the
    // sum 128 × 0x11 = 0x880.
    EXPECT_EQ(v, (std::vector<uint8_t>{ 'v', 0, 0, 8, 0, 128, 0, 0, 0, 0x80, 0x08, 0, 0 }));
    EXPECT_TRUE(rig.Ui.Has("Writing..."));
    // BytesWritten counts the data of both pieces.
    EXPECT_EQ(ldr.BytesWritten, 256u);
    EXPECT_FALSE(rig.Ui.Bar1Visible);
}

TEST_F(FlashTest, SubBankMovesTheWriteAddress)
{
    // No sector map is set: writing needs only the bank table.
    ASSERT_EQ(ldr.RegisterBank(0, 0x80000, 2, 0x8000, 0), 0);
    ASSERT_EQ(ldr.SetBank(0, 1), 0);
    rig.Module.ClearFrames();
    const UI8 data[2] = { 1, 2 };
    ASSERT_EQ(ldr.WriteData(data, 0x10, 2), 0);
    // Sub-bank 1 of 0x8000 bytes puts offset 0x10 at 0x80000 + 0x8000 + 0x10 = 0x88010.
    EXPECT_EQ(FrameSummary(rig.Module.Frames()), "w88010/2 d2 v88010/2");
    EXPECT_EQ(rig.Module.Flash()[0x8010], 1);
}

TEST_F(FlashTest, WriteFailures)
{
    struct Case
    {
        SimFault Fault;
        uint8_t Letter;
        uint8_t Code;
        UI16 Result;
    };
    const Case aCases[] = {
        { SimFault::Nack, 'v', 0, ZUF_NOT_ACK },      // the module's sum differs
        { SimFault::Silent, 'v', 0, ZUF_RESP_TIMEOUT },
        { SimFault::Fail, 'd', 1, ZUF_NOT_ACK },
        { SimFault::Nack, 'd', 0, ZUF_NOT_ACK },
        { SimFault::Fail, 'w', 1, ZUF_NOT_ACK },
        { SimFault::Silent, 'r', 0, ZUF_RESP_TIMEOUT },
    };
    OpenBank(1, 0x20000, { { 32, 0x1000 } });
    // Nine bytes at the odd offset 0x101 need a neighbour read before the write, so the 'r' fault
    // has a frame to hit. The end, 0x10A, is even.
    std::vector<UI8> data(9, 0x33);
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.Letter << " " << (int)c.Fault);
        rig.Module.SetFault(c.Fault, c.Letter, c.Code, 0, 1);
        gZufUpgrade.Progress2Done = 0;
        EXPECT_EQ(ldr.WriteData(data.data(), 0x101, 9), c.Result);
        EXPECT_EQ(gZufUpgrade.Progress2Done, 0u);   // nothing counted as written
    }
}

// A write that does not fit the current bank is refused before anything of
// it goes out: as a whole at its start, and piece by piece.
TEST_F(FlashTest, NothingIsWrittenOutsideTheBank)
{
    OpenBank(2, 0x10000, { { 32, 0x1000 } });
    ASSERT_EQ(ldr.SetBank(0, 1), 0);
    const UI8 data[4] = { 1, 2, 3, 4 };
    // 0xFFFC + 4 ends at 0x10000, exactly the sub-bank's size, and is accepted. 0xFFFD + 4 ends a
    // byte past it.
    EXPECT_EQ(ldr.WriteStart(0xFFFC, 4, 0), 0);
    EXPECT_EQ(ldr.WriteData(data, 0xFFFC, 4), 0);
    rig.Module.ClearFrames();
    rig.Ui.Lines.clear();
    EXPECT_EQ(ldr.WriteStart(0xFFFD, 4, 0), ZUF_ADDR_OUTOF_RANGE);
    // A refused start prints no status line.
    EXPECT_TRUE(rig.Ui.Lines.empty());
    EXPECT_EQ(ldr.WriteData(data, 0xFFFD, 4), ZUF_ADDR_OUTOF_RANGE);
    // Offsets far past the bank are refused, and so is 0xFFFFFFFE + 4, whose end wraps to 2 in 32
    // bits.
    EXPECT_EQ(ldr.WriteData(data, 0x80000020, 4), ZUF_ADDR_OUTOF_RANGE);
    EXPECT_EQ(ldr.WriteData(data, 0xFFFFFFFE, 4), ZUF_ADDR_OUTOF_RANGE);
    EXPECT_TRUE(rig.Module.Frames().empty());
}

TEST_F(FlashTest, BankTableRules)
{
    struct Case
    {
        const char *Name;
        UI16 Result;
        UI16 Expected;
    };
    ASSERT_EQ(ldr.RegisterBank(1, 0x1000, 2, 0x100, 0), 0);
    ASSERT_EQ(ldr.RegisterBank(0, 0x2000, 1, 0x100, 0), 0);
    UI8 nSub = 0;
    // Braced initialisers are evaluated in order, so the calls run in the listed sequence and
    // their results are checked afterwards. The final SetBank is what leaves bank 1, sub-bank 1
    // current. Bank 8 is refused each way. Unregistering the never-registered bank 7 succeeds, and
    // auto-selecting the unregistered bank 3 returns CODE_TOBE_WRITTEN.
    const Case aCases[] = {
        { "register bank 8", ldr.RegisterBank(8, 0, 1, 1, 0), ZUF_INVALID_FLASH },
        { "unregister bank 8", ldr.UnregisterBank(8), ZUF_INVALID_FLASH },
        { "unregister bank 7", ldr.UnregisterBank(7), 0 },
        { "sub-bank 2 of 2", ldr.SetBank(1, 2), ZUF_INVALID_FLASH },
        { "bank 8", ldr.SetBank(8, 0), ZUF_INVALID_FLASH },
        { "auto-select bank 8", ldr.AutoSelectBank(8, nSub), ZUF_INVALID_FLASH },
        { "auto-select bank 3", ldr.AutoSelectBank(3, nSub), CODE_TOBE_WRITTEN },
        { "sub-bank 1 of 2", ldr.SetBank(1, 1), 0 },
    };
    for (const Case &c : aCases)
        EXPECT_EQ(c.Result, c.Expected) << c.Name;
    // After the auto-select calls the out-parameter holds 0xFF.
    EXPECT_EQ(nSub, 0xFF);
    EXPECT_EQ(ldr.CurrentBank, 1);
    EXPECT_EQ(ldr.CurrentSubBank, 1);
}

} // namespace
