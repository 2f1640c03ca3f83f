// The dry-run loader's totals and the loader layer's choice of class.

#include <gtest/gtest.h>

#include <vector>

#include "FrmPublic.h"
#include "atconfig.h"
#include "bootldrpreprocess.h"
#include "loaderops.h"
#include "platform.h"
#include "zufbuilder.h"

namespace {

// A clock that only moves when the engine sleeps or waits, so no test
// really waits out a settling sleep.
class FakeClock : public TPlatformOps
{
public:
    bool PumpMessages(UI32 nWaitMs) override
    {
        mnNow += nWaitMs ? nWaitMs : 1;
        return false;
    }
    UI32 TickCount() override { return mnNow; }
    void SleepMs(UI32 nMs) override { mnNow += nMs; }
    UI32 mnNow = 1000;
};

class DryRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gAtConfig.Reset();
        gAtConfig.Platform = PLATFORM_QA100 | PLATFORM_DRYRUN_FLAG;
    }
    void TearDown() override { gAtConfig.Reset(); }

    uint16_t Run(const ZufBuilder &rZuf, size_t nChunk = SIZE_MAX)
    {
        std::vector<uint8_t> aBuffer(1024);
        ZufMemoryReader reader;
        reader.mpData = &rZuf.Data();
        reader.mpBuffer = aBuffer.data();
        reader.mnBufferSize = 1024;
        reader.mnChunk = nChunk;
        return FrmProcessStream(ZufMemoryReader::Read, &reader, aBuffer.data(), 1024);
    }

    FakeClock mClock;
    TPlatformScope mScope{&mClock};
};

TEST_F(DryRunTest, EraseEstimateCountsStartedBlocksPlusOne)
{
    ZufBuilder z;
    z.Platform(0x9A100).Erase(0, 0x1000).Erase(0x40000, 0x10000).Erase(0, 0x18000);
    ASSERT_EQ(Run(z), 0);
    EXPECT_EQ(gAtConfig.EraseEstimate, 4285u + 8570u + 8570u);
    EXPECT_EQ(gAtConfig.EraseWeight, 4285u);
    EXPECT_EQ(gAtConfig.EraseWeightDivisor, 65536u);
    EXPECT_EQ(gAtConfig.WriteTotal, 0u);
}

// A length near 4 GiB must not wrap to a count of 0.
TEST_F(DryRunTest, HugeEraseDoesNotWrap)
{
    ZufBuilder z;
    z.Platform(1).Erase(0, 0xFFFFFFFF);
    ASSERT_EQ(Run(z), 0);
    EXPECT_EQ(gAtConfig.EraseEstimate, 65536u * 4285u);
}

TEST_F(DryRunTest, WriteTotalWhateverThePieces)
{
    ZufBuilder z;
    z.Platform(0x9A100).Write(0x11, ZufBuilder::Pattern(300)).Write(0x2000, ZufBuilder::Pattern(5000));
    for (size_t nChunk : {SIZE_MAX, (size_t)1, (size_t)333})
    {
        ASSERT_EQ(Run(z, nChunk), 0) << nChunk;
        EXPECT_EQ(gAtConfig.WriteTotal, 5300u) << nChunk;
        EXPECT_EQ(gAtConfig.EraseEstimate, 0u);
    }
}

TEST_F(DryRunTest, SumsStartAfreshAndWeightsStayWithoutErase)
{
    ZufBuilder a;
    a.Platform(1).Erase(0, 1).Write(0, ZufBuilder::Pattern(10));
    ASSERT_EQ(Run(a), 0);
    gAtConfig.EraseWeight = 77;
    gAtConfig.EraseWeightDivisor = 99;
    ZufBuilder b;
    b.Platform(1).Write(0, ZufBuilder::Pattern(20));
    ASSERT_EQ(Run(b), 0);
    EXPECT_EQ(gAtConfig.WriteTotal, 20u);
    EXPECT_EQ(gAtConfig.EraseEstimate, 0u);
    EXPECT_EQ(gAtConfig.EraseWeight, 77u);
    EXPECT_EQ(gAtConfig.EraseWeightDivisor, 99u);
}

// Only the reader's own rules fail a dry run; what the module or the bank
// table would refuse is left to the real pass.
TEST_F(DryRunTest, PassesWhatOnlyTheModuleRefuses)
{
    ZufBuilder z;
    z.Platform(0x58374E56)                 // another model's id
        .Bank(9, 0, 1, 0x1000)             // no such bank
        .SetBank(9, 0xFF)                  // loader's choice
        .SectorMap({{3, 0x1000}})          // does not match the bank
        .SectorMap({{1, 0}})               // zero-sized sectors
        .Query(1, 2, 3)
        .Unregister(9);
    EXPECT_EQ(Run(z), 0);

    ZufBuilder bad;
    bad.Platform(1).Record('X', {});
    EXPECT_EQ(Run(bad), FRM_UNKNOWN_COMMAND);
}

// Writes are held against the bank the real loader would be in, so that
// nothing outside it is ever sent; where the real loader would already
// refuse the bank, the dry run leaves the write to it.
TEST_F(DryRunTest, WritesMustFitTheirBank)
{
    struct Case
    {
        const char *Name;
        ZufBuilder File;
        UI16 Result;
    };
    const ZufBuilder::Bytes two = {1, 2};
    std::vector<Case> aCases;
    aCases.push_back({"last two bytes of sub-bank 1",
                      ZufBuilder().Platform(1).Bank(0, 0x80000, 2, 0x1000).SetBank(0, 1).Write(0xFFE, two), 0});
    aCases.push_back({"one byte over the bank's end",
                      ZufBuilder().Platform(1).Bank(0, 0x80000, 2, 0x1000).SetBank(0, 1).Write(0xFFF, two),
                      ZUF_ADDR_OUTOF_RANGE});
    aCases.push_back({"sub-bank 0 may write into sub-bank 1",
                      ZufBuilder().Platform(1).Bank(0, 0x80000, 2, 0x1000).Write(0x1FFE, two), 0});
    aCases.push_back({"an offset that would wrap the address space",
                      ZufBuilder().Platform(1).Bank(0, 0x80000, 1, 0x1000).Write(0xFFFFFFFF, two), ZUF_ADDR_OUTOF_RANGE});
    aCases.push_back({"a later piece of a long write",
                      ZufBuilder().Platform(1).Bank(0, 0, 1, 0x1000).Write(0x800, ZufBuilder::Pattern(0x900)),
                      ZUF_ADDR_OUTOF_RANGE});
    aCases.push_back({"the bank named last counts",
                      ZufBuilder().Platform(1).Bank(0, 0, 1, 0x10000).Bank(1, 0, 1, 0x100).Write(0x200, two),
                      ZUF_ADDR_OUTOF_RANGE});
    aCases.push_back({"selecting a bank again",
                      ZufBuilder().Platform(1).Bank(0, 0, 1, 0x10000).Bank(1, 0, 1, 0x100).SetBank(0, 0).Write(0x200, two),
                      0});
    aCases.push_back({"no bank yet", ZufBuilder().Platform(1).Write(0x200, two), 0});
    aCases.push_back({"bank 9", ZufBuilder().Platform(1).Bank(9, 0, 1, 0x10).Write(0x200, two), 0});
    aCases.push_back({"sub-bank chosen by the loader",
                      ZufBuilder().Platform(1).Bank(0, 0, 1, 0x10).SetBank(0, 0xFF).Write(0x200, two), 0});
    aCases.push_back({"sub-bank past the bank",
                      ZufBuilder().Platform(1).Bank(0, 0, 1, 0x10).SetBank(0, 1).Write(0x200, two), 0});
    for (const Case &c : aCases)
    {
        EXPECT_EQ(Run(c.File), c.Result) << c.Name;
        if (c.Result != 0)
        {
            EXPECT_EQ(gAtConfig.WriteTotal, 0u) << c.Name;
        }
    }
}

TEST_F(DryRunTest, LoaderClassFromThePlatformWord)
{
    UI16 nStatus = 0xFFFF;
    for (TTargetPlatform nWord : {(TTargetPlatform)0x8003, (TTargetPlatform)0xFFFF, (TTargetPlatform)0x8000})
    {
        gAtConfig.Platform = nWord;
        TBootLdrBase *pLoader = CreateBootLoader(&nStatus);
        EXPECT_EQ(nStatus, 0) << nWord;
        EXPECT_NE(dynamic_cast<TBootLdrPreProcess *>(pLoader), nullptr) << nWord;
        EXPECT_EQ(gBootLdr, pLoader);
        BootLdrDestroy(nullptr);
        EXPECT_EQ(gBootLdr, nullptr);
    }

    for (TTargetPlatform nWord : {(TTargetPlatform)7, (TTargetPlatform)0x7FFF})
    {
        gAtConfig.Platform = nWord;
        EXPECT_EQ(CreateBootLoader(&nStatus), nullptr);
        EXPECT_EQ(nStatus, ZUF_UNKNOWN_PLATFORM);
        EXPECT_EQ(gBootLdr, nullptr);
    }
}

// A model loader whose port cannot be opened is closed and deleted, and
// the pass fails without reading the file.
TEST_F(DryRunTest, ModelLoaderThatCannotOpen)
{
    gAtConfig.Platform = PLATFORM_QA100;
    gAtConfig.SetComPort(3);
    UI16 nStatus = 0;
    EXPECT_EQ(CreateBootLoader(&nStatus), nullptr);
    EXPECT_EQ(nStatus, ZUF_COMPORT_OPENFAIL);
    EXPECT_EQ(gBootLdr, nullptr);
    ZufBuilder z;
    z.Platform(0x9A100);
    EXPECT_EQ(Run(z), ZUF_COMPORT_OPENFAIL);
}

} // namespace
