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
