// The upgrade-file reader against a loader that records every call.

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "FrmPrivate.h"
#include "atconfig.h"
#include "bootldrpreprocess.h"
#include "loaderops.h"
#include "zufbuilder.h"

namespace {

// The platform word that WithPlatform writes and CheckPlatform records in hex.
constexpr uint32_t kId = 0x9A100;

// What the loader was asked, in order; write data is kept by address.
struct LoaderLog
{
    // Each logged call as formatted text, in order. WriteData never adds an entry here.
    std::vector<std::string> maCalls;
    // The length of each WriteData call, in order, to show how a write was cut into pieces.
    std::vector<uint32_t> maPieces;
    // One byte per address, so comparisons ignore how the data was split across calls.
    std::map<uint32_t, uint8_t> maWritten;
    // Set by the loader's constructor, Close and destructor, so a test can tell that a loader was
    // made, closed and deleted.
    bool mfCreated = false;
    bool mfClosed = false;
    bool mfDeleted = false;
};

// What the recording loader answers. The default script accepts the platform and fails nothing.
struct LoaderScript
{
    bool mfAcceptPlatform = true;
    // Returned by AutoSelectBank as it stands, not through the failure switch.
    uint16_t mnAutoSelect = BLR_SAME_BUILDS;
    std::string msFailOp;   // operation that fails ...
    uint16_t mnFailCode = 0; // ... with this code
    uint16_t mnOpenCode = 0;
};

// These are globals because the factory builds the loader with no argument to carry them. SetUp
// resets both.
LoaderLog gLog;
LoaderScript gScript;

class RecordingLoader : public TBootLdrBase
{
public:
    RecordingLoader() { gLog.mfCreated = true; }
    ~RecordingLoader() override { gLog.mfDeleted = true; }

    uint16_t Init() override { return 0; }
    uint16_t EnterLoader() override { return 0; }
    // Open returns the scripted code, letting a test fail the pass before any record is read.
    uint16_t Open() override { return Note("Open", gScript.mnOpenCode); }
    void Close() override
    {
        gLog.mfClosed = true;
        gLog.maCalls.push_back("Close");
    }
    bool CheckPlatform(uint32_t nId) override
    {
        Note(Fmt("CheckPlatform %x", nId), 0);
        return gScript.mfAcceptPlatform;
    }
    uint16_t RegisterBank(uint8_t b, uint32_t base, uint8_t n, uint32_t size, uint8_t flag) override
    {
        return Note(Fmt("RegisterBank %u %x %u %x %u", b, base, n, size, flag), Fail("RegisterBank"));
    }
    uint16_t UnregisterBank(uint8_t b) override { return Note(Fmt("UnregisterBank %u", b), Fail("UnregisterBank")); }
    uint16_t SetBank(uint8_t b, uint8_t s) override { return Note(Fmt("SetBank %u %u", b, s), Fail("SetBank")); }
    uint16_t WriteStart(uint32_t off, uint32_t len, uint32_t param) override
    {
        return Note(Fmt("WriteStart %x %u %x", off, len, param), Fail("WriteStart"));
    }
    uint16_t WriteEnd() override { return Note("WriteEnd", Fail("WriteEnd")); }
    // Data is recorded before the scripted result is returned, so even a failing piece lands in
    // maWritten and maPieces.
    uint16_t WriteData(const uint8_t *p, uint32_t off, uint32_t len) override
    {
        gLog.maPieces.push_back(len);
        for (uint32_t i = 0; i < len; i++)
            gLog.maWritten[off + i] = p[i];
        return Fail("WriteData");
    }
    uint16_t Erase(uint32_t off, uint32_t len) override { return Note(Fmt("Erase %x %x", off, len), Fail("Erase")); }
    uint16_t SetSectorMap(const TSectorMapItem *p, uint32_t n) override
    {
        std::string s = "SetSectorMap";
        for (uint32_t i = 0; i < n; i++)
            s += Fmt(" %ux%x", p[i].Count, p[i].Size);
        return Note(s, Fail("SetSectorMap"));
    }
    // Writes 0xFF into the sub-bank out-parameter on every call, whatever result is scripted.
    uint16_t AutoSelectBank(uint8_t b, uint8_t &rSub) override
    {
        rSub = 0xFF;
        return Note(Fmt("AutoSelectBank %u", b), gScript.mnAutoSelect);
    }
    uint16_t Query(uint32_t id, const uint32_t *v, uint16_t n) override
    {
        // Logs the first two values and the count n.
        return Note(Fmt("Query %x %u %u n=%u", id, v[0], v[1], n), Fail("Query"));
    }

private:
    // Formats into a 160-byte buffer; vsnprintf truncates longer text.
    static std::string Fmt(const char *pFormat, ...) __attribute__((format(printf, 1, 2)))
    {
        char a[160];
        va_list args;
        va_start(args, pFormat);
        vsnprintf(a, sizeof a, pFormat, args);
        va_end(args);
        return a;
    }
    // With the default empty msFailOp no operation name matches, so every call succeeds.
    static uint16_t Fail(const char *pOp) { return gScript.msFailOp == pOp ? gScript.mnFailCode : 0; }
    static uint16_t Note(const std::string &s, uint16_t nResult)
    {
        gLog.maCalls.push_back(s);
        return nResult;
    }
};

// Ignores the platform and hands out a new loader each time. The tests expect the pass to delete
// it.
TBootLdrBase *MakeRecordingLoader(TTargetPlatform)
{
    return new RecordingLoader();
}

class FrmReaderTest : public ::testing::Test
{
protected:
    // Installs the recording factory for the fixture's lifetime.
    TBootLdrFactoryScope mFactory{MakeRecordingLoader};

    // Tests that run several passes call SetUp again between them to clear the log and script.
    void SetUp() override
    {
        gLog = LoaderLog();
        gScript = LoaderScript();
    }

    // nChunk caps each read, and SIZE_MAX allows up to the whole buffer. nErrorAt is the position
    // where the reader reports an error.
    uint16_t Run(const ZufBuilder &rZuf, size_t nChunk = SIZE_MAX, uint32_t nBufferSize = 1024,
                 size_t nErrorAt = SIZE_MAX)
    {
        // The buffer is a member, so it outlives the reader and the stream call. Both the reader
        // and FrmProcessStream are given it.
        maBuffer.assign(nBufferSize, 0);
        ZufMemoryReader reader;
        reader.mpData = &rZuf.Data();
        reader.mpBuffer = maBuffer.data();
        reader.mnBufferSize = nBufferSize;
        reader.mnChunk = nChunk;
        reader.mnErrorAt = nErrorAt;
        return FrmProcessStream(ZufMemoryReader::Read, &reader, maBuffer.data(), nBufferSize);
    }

    // The loader calls between Open and Close.
    static std::vector<std::string> Calls()
    {
        std::vector<std::string> a;
        for (const std::string &s : gLog.maCalls)
            if (s != "Open" && s != "Close")
                a.push_back(s);
        return a;
    }

    std::vector<uint8_t> maBuffer;
};

// A builder whose first record is the 'T' platform record for kId, the start most files need.
ZufBuilder WithPlatform()
{
    ZufBuilder z;
    z.Platform(kId);
    return z;
}

struct StatusCase
{
    const char *mpName;
    ZufBuilder mZuf;
    uint16_t mnExpected;
};

TEST_F(FrmReaderTest, OrderSizeAndEndRules)
{
    const ZufBuilder::Bytes k8(8, 0);
    // A record is a 6-byte header and its payload, so a 'T' record takes 10 bytes and an 'E'
    // record 14. A file ending between records succeeds. A header with nothing after it is
    // incomplete, while a partial fixed payload or fewer bytes than a header are not consumed. The
    // same short 'G' record is a size error before another record but not consumed at the end. 'M'
    // items are 8 bytes: 128 pass, 130 are too many, and 12 bytes are no whole number of items.
    // Type letters are case-sensitive.
    const StatusCase aCases[] = {
        {"empty file", ZufBuilder(), 0},
        {"platform only", WithPlatform(), 0},
        {"first record not T", ZufBuilder().Bank(0, 0, 1, 0x1000), FRM_PLATFORM_UNDEFINED},
        {"second T", WithPlatform().Erase(0, 1).Platform(kId), FRM_PLATFORM_REDEFINE},
        {"T of length 5", ZufBuilder().Record('T', {0, 0xA1, 9, 0, 0}), FRM_PACKET_SIZE_ERROR},
        {"G of length 10", WithPlatform().Record('G', ZufBuilder::Bytes(10, 0)).Unregister(0), FRM_PACKET_SIZE_ERROR},
        {"G cut short at the end", WithPlatform().Record('G', ZufBuilder::Bytes(10, 0)), FRM_NO_CONSUME},
        {"S of length 3", WithPlatform().Record('S', {0, 0, 0}), FRM_PACKET_SIZE_ERROR},
        {"U of length 2", WithPlatform().Record('U', {0, 0}), FRM_PACKET_SIZE_ERROR},
        {"Q of length 13", WithPlatform().Record('Q', ZufBuilder::Bytes(13, 0)), FRM_PACKET_SIZE_ERROR},
        {"ends after a header", WithPlatform().RecordWithLength('E', 8, {}), FRM_PACKET_INCOMPLETE},
        {"ends inside W data", WithPlatform().RecordWithLength('W', 8 + 100, ZufBuilder::Bytes(8 + 40, 1)),
         FRM_PACKET_INCOMPLETE},
        {"3 stray bytes", WithPlatform().Raw({'E', 0, 8}), FRM_NO_CONSUME},
        {"5 stray bytes", WithPlatform().Raw({'E', 0, 8, 0, 0}), FRM_NO_CONSUME},
        {"incomplete fixed payload", WithPlatform().RecordWithLength('E', 8, {1, 2, 3, 4}), FRM_NO_CONSUME},
        {"M of 130 items", WithPlatform().Record('M', ZufBuilder::Bytes(8 * 130, 1)), FRM_PACKET_TOO_LARGE},
        {"M of 128 items", WithPlatform().Record('M', ZufBuilder::Bytes(8 * 128, 1)), 0},
        {"M of 0 bytes", WithPlatform().Record('M', {}), FRM_SECTORMAP_EMPTY},
        {"M of 4 bytes", WithPlatform().Record('M', {1, 0, 0, 0}), FRM_SECTORMAP_INCOMPLETE},
        {"M of 12 bytes", WithPlatform().Record('M', ZufBuilder::Bytes(12, 1)), FRM_SECTORMAP_SIZEERR},
        {"E of length 0", WithPlatform().Erase(0x100, 0), FRM_INVALID_PARAMETER},
        {"W of length 8", WithPlatform().Record('W', k8), FRM_PACKET_SIZE_ERROR},
        {"unknown type X", WithPlatform().Record('X', {1}), FRM_UNKNOWN_COMMAND},
        {"lower-case type", WithPlatform().Record('e', k8), FRM_UNKNOWN_COMMAND},
        {"reserved byte ignored", ZufBuilder().Record('T', {0, 0xA1, 9, 0}, 0xEE).Record('E', {0, 0, 0, 0, 1, 0, 0, 0}, 0x55), 0},
    };
    for (const StatusCase &c : aCases)
    {
        // Each case starts from a fresh log and script.
        SetUp();
        EXPECT_EQ(Run(c.mZuf), c.mnExpected) << c.mpName;
        // One loader per pass, closed and deleted on every way out.
        EXPECT_TRUE(gLog.mfCreated && gLog.mfClosed && gLog.mfDeleted) << c.mpName;
        // The global loader pointer is cleared after every pass.
        EXPECT_EQ(gBootLdr, nullptr) << c.mpName;
    }
}

TEST_F(FrmReaderTest, RecordsReachTheLoader)
{
    ZufBuilder z = WithPlatform();
    // The bank record reaches the loader with its flag 7 and is followed by SetBank to sub-bank 0.
    // The write becomes WriteStart, its data and WriteEnd, and the query passes its two values
    // with n=2.
    z.Bank(1, 0x80000, 2, 0x10000, 7)
        .SectorMap({{4, 0x4000}, {7, 0x2000}, {2, 0x1000}})
        .SetBank(1, 1)
        .Erase(0x100, 0x200)
        .Write(0x20, ZufBuilder::Pattern(300), 0xABCD)
        .Query(0x10, 1, 2)
        .Unregister(1);
    ASSERT_EQ(Run(z), 0);
    const std::vector<std::string> aExpected = {
        "CheckPlatform 9a100",
        "RegisterBank 1 80000 2 10000 7",
        "SetBank 1 0",
        "SetSectorMap 4x4000 7x2000 2x1000",
        "SetBank 1 1",
        "Erase 100 200",
        "WriteStart 20 300 abcd",
        "WriteEnd",
        "Query 10 1 2 n=2",
        "UnregisterBank 1",
    };
    EXPECT_EQ(Calls(), aExpected);
    EXPECT_EQ(gLog.maCalls.front(), "Open");
    EXPECT_EQ(gLog.maCalls.back(), "Close");
    ZufBuilder::Bytes aData = ZufBuilder::Pattern(300);
    // All 300 bytes arrive, each at 0x20 plus its index.
    ASSERT_EQ(gLog.maWritten.size(), 300u);
    for (uint32_t i = 0; i < 300; i++)
        ASSERT_EQ(gLog.maWritten[0x20 + i], aData[i]) << i;
}

// However the file is cut into reads, the same calls and bytes arrive.
TEST_F(FrmReaderTest, ReadBordersDoNotMatter)
{
    ZufBuilder z = WithPlatform();
    // The 2500-byte write is larger than the 1024-byte buffer, so its data crosses refills.
    z.Bank(0, 0, 1, 0x20000).SectorMap({{2, 0x10000}}).Erase(0, 0x20000).Write(0x11, ZufBuilder::Pattern(2500, 3));
    z.Write(0x5000, ZufBuilder::Pattern(9, 7)).Query(1, 2, 3);
    ASSERT_EQ(Run(z), 0);
    const std::vector<std::string> aReference = Calls();
    const std::map<uint32_t, uint8_t> aWritten = gLog.maWritten;
    // Chunk sizes down to one byte split headers, payloads and data at every position.
    for (size_t nChunk : {1, 2, 5, 7, 100, 1000})
    {
        SetUp();
        ASSERT_EQ(Run(z, nChunk), 0) << nChunk;
        EXPECT_EQ(Calls(), aReference) << nChunk;
        EXPECT_EQ(gLog.maWritten, aWritten) << nChunk;
    }
}

TEST_F(FrmReaderTest, WritePiecesFollowTheBufferRefills)
{
    // 'T' (10 bytes) and six 'E' records (14 each): the 'W' header at 94,
    // its head at buffer offset 100 of the first fill.
    ZufBuilder z = WithPlatform();
    for (int i = 0; i < 6; i++)
        z.Erase(0, 1);
    z.Write(0, ZufBuilder::Pattern(3000));
    ASSERT_EQ(Run(z), 0);
    // The pieces sum to 3000. The first is 8 bytes short of the 1024-byte buffer, the second fills
    // it, and 960 remain.
    EXPECT_EQ(gLog.maPieces, (std::vector<uint32_t>{1016, 1024, 960}));
    int nEnds = 0;
    for (const std::string &s : gLog.maCalls)
        nEnds += s == "WriteEnd";
    EXPECT_EQ(nEnds, 1);
    // WriteEnd comes once, after the last piece, as the last call before Close.
    EXPECT_EQ(gLog.maCalls[gLog.maCalls.size() - 2], "WriteEnd");
}

TEST_F(FrmReaderTest, AutoSelectedSubBank)
{
    ZufBuilder z = WithPlatform();
    // Sub-bank 0xFF has the loader pick the sub-bank.
    z.SetBank(2, 0xFF);
    gScript.mnAutoSelect = BLR_SAME_BUILDS;
    ASSERT_EQ(Run(z), 0);
    // SetBank uses sub-bank 0 although the loader wrote 0xFF to its out-parameter.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"CheckPlatform 9a100", "AutoSelectBank 2", "SetBank 2 0"}));

    SetUp();
    gScript.mnAutoSelect = CODE_TOBE_WRITTEN;
    // CODE_TOBE_WRITTEN ends the pass with that very code and no SetBank.
    EXPECT_EQ(Run(z), CODE_TOBE_WRITTEN);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"CheckPlatform 9a100", "AutoSelectBank 2"}));
}

TEST_F(FrmReaderTest, LoaderFailuresEndThePassUnchanged)
{
    struct
    {
        const char *mpOp;
        uint16_t mnCode;
    } aCases[] = {
        {"RegisterBank", ZUF_INVALID_FLASH}, {"SetBank", ZUF_INVALID_FLASH}, {"SetSectorMap", ZUF_SECTOR_MAP_MISMATCH},
        {"Erase", ZUF_ADDR_OUTOF_RANGE},     {"WriteStart", ZUF_NOT_ACK},    {"WriteData", ZUF_VERIFY_FAIL},
        {"WriteEnd", ZUF_NOT_ACK},           {"Query", ZUF_NOT_QUERY_RESPONSE},
    };
    ZufBuilder z = WithPlatform();
    z.Bank(0, 0, 1, 0x1000).SectorMap({{1, 0x1000}}).Erase(0, 1).Write(0, {1, 2, 3}).Query(1, 2, 3);
    z.Erase(0, 2); // never reached
    for (const auto &c : aCases)
    {
        SetUp();
        gScript.msFailOp = c.mpOp;
        gScript.mnFailCode = c.mnCode;
        EXPECT_EQ(Run(z), c.mnCode) << c.mpOp;
        // For a WriteData failure the last logged call is the WriteStart, since data calls are not
        // logged.
        EXPECT_NE(Calls().back(), "Erase 0 2") << c.mpOp;
        EXPECT_TRUE(gLog.mfClosed) << c.mpOp;
    }

    SetUp();
    // A rejected platform stops the pass right after CheckPlatform, the only logged call.
    gScript.mfAcceptPlatform = false;
    EXPECT_EQ(Run(z), FRM_PLATFORM_MISMATCH);
    EXPECT_EQ(Calls().size(), 1u);
}

TEST_F(FrmReaderTest, LoaderThatCannotOpenStopsBeforeTheFile)
{
    gScript.mnOpenCode = ZUF_RESP_TIMEOUT;
    EXPECT_EQ(Run(WithPlatform()), ZUF_RESP_TIMEOUT);
    // Nothing from the file reaches the loader, yet it is still closed and deleted.
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(gLog.mfClosed && gLog.mfDeleted);

    // A platform word without a loader class: nothing is made or read.
    SetUp();
    // A null factory removes the hook for this scope, leaving only the built-in classes.
    TBootLdrFactoryScope builtIn(nullptr);
    gAtConfig.Platform = 7;
    EXPECT_EQ(Run(WithPlatform()), ZUF_UNKNOWN_PLATFORM);
    EXPECT_FALSE(gLog.mfCreated);
    // Restores the shared configuration for later tests.
    gAtConfig.Reset();
}

// A read error is a failure of the pass, not the end of the file.
TEST_F(FrmReaderTest, ReadErrorFailsThePass)
{
    ZufBuilder z = WithPlatform();
    z.Erase(0, 1);
    // The error comes exactly where a complete file could have ended.
    EXPECT_EQ(Run(z, SIZE_MAX, 1024, 10), GENERIC_FAIL);
    EXPECT_TRUE(gLog.mfClosed);
    SetUp();
    // With an error at position 0 nothing is read, so not even CheckPlatform is called.
    EXPECT_EQ(Run(z, 4, 1024, 0), GENERIC_FAIL);
    EXPECT_TRUE(Calls().empty());
}

void *FailingAlloc(size_t)
{
    return nullptr;
}

// How many more allocations AllocThenFail passes to malloc. Each call counts it down.
int gnAllocsLeft = 0;
void *AllocThenFail(size_t n)
{
    return gnAllocsLeft-- > 0 ? malloc(n) : nullptr;
}

TEST_F(FrmReaderTest, AllocationFailuresAreFailures)
{
    // No context: a failure, and no loader is made.
    std::optional<TFrmAllocatorScope> alloc;
    // optional lets emplace end one allocator scope and start the next.
    alloc.emplace(FailingAlloc);
    // The context cannot be made, so the pass fails before any loader exists.
    EXPECT_EQ(Run(WithPlatform()), MALLOC_FAIL);
    EXPECT_FALSE(gLog.mfCreated);

    UI16 nStatus = 0;
    EXPECT_EQ(FrmCreate(&nStatus), nullptr);
    EXPECT_EQ(nStatus, MALLOC_FAIL);

    // The items of an 'M' record.
    SetUp();
    // One allocation succeeds. The refused one is expected to be the 'M' record's items, after the
    // loader is open, so it must still be closed.
    gnAllocsLeft = 1;
    alloc.emplace(AllocThenFail);
    ZufBuilder z = WithPlatform();
    z.SectorMap({{1, 0x1000}});
    EXPECT_EQ(Run(z), MALLOC_FAIL);
    EXPECT_TRUE(gLog.mfClosed);
}

TEST_F(FrmReaderTest, ParseReportsItsProgress)
{
    UI16 nStatus = 0;
    SFrmCONTEXT *pContext = FrmPubCreate(&nStatus);
    ASSERT_NE(pContext, nullptr);
    // A new context has no bank or sub-bank selected: both start at 0xFF.
    EXPECT_EQ(pContext->mnBank, 0xFF);
    EXPECT_EQ(pContext->mnSubBank, 0xFF);
    ZufBuilder z = WithPlatform();
    z.Erase(4, 8);
    const ZufBuilder::Bytes &a = z.Data();
    // Preset to 99 to show that a parse consuming nothing still writes 0.
    UI32 nUsed = 99;
    // A header split: 3 bytes are not enough and nothing is consumed.
    EXPECT_EQ(FrmPubParse(pContext, a.data(), 3, 0, &nUsed), FRM_STATUS_NEED_MORE);
    EXPECT_EQ(nUsed, 0u);
    // The 'T' record and the 'E' header, but only half its payload.
    EXPECT_EQ(FrmPubParse(pContext, a.data(), 20, 0, &nUsed), FRM_STATUS_NEED_MORE);
    EXPECT_EQ(nUsed, 16u);
    EXPECT_FALSE(FrmPubIsComplete(pContext));
    // Parsing resumes at the first unused byte with the rest of the payload.
    EXPECT_EQ(FrmPubParse(pContext, a.data() + 16, 8, 0, &nUsed), 0);
    EXPECT_EQ(nUsed, 8u);
    EXPECT_TRUE(FrmPubIsComplete(pContext));
    FrmPubDestroy(&pContext);
    // Destroy sets the caller's pointer to null.
    EXPECT_EQ(pContext, nullptr);
    FrmPubDestroy(&pContext); // nothing left: no effect
    FrmPubDestroy(nullptr);
}

TEST(FrmHelpers, LittleEndianAndSums)
{
    const uint8_t a[] = {0x78, 0x56, 0x34, 0x12};
    // Both reads take the lowest byte first, and the 16-bit one uses the first two bytes.
    EXPECT_EQ(FrmReadU32(a), 0x12345678u);
    EXPECT_EQ(FrmReadU16(a), 0x5678u);
    ZufBuilder::Bytes items;
    ZufBuilder::PutU32(items, 0x0001FFF0);
    ZufBuilder::PutU32(items, 0);
    ZufBuilder::PutU32(items, 0x00000010);
    ZufBuilder::PutU32(items, 0);
    EXPECT_EQ(FrmSumU16(items.data(), 1), 0xFFF0);
    EXPECT_EQ(FrmSumU16(items.data(), 2), 0xFFFF);
    // A null item pointer sums to 0.
    EXPECT_EQ(FrmSumU16(nullptr, 2), 0);
    EXPECT_EQ(FrmStub(), 0);
}

// An installed loader of the caller's own stands in for the models only:
// the dry run keeps its own loader, and the hook goes with its scope.
TEST(FrmHooks, FactoryServesTheModelsWithinItsScope)
{
    // Starts from the default configuration, since other tests change the platform.
    gAtConfig.Reset();
    {
        TBootLdrFactoryScope scope(MakeRecordingLoader);
        UI16 nStatus = 0;
        gAtConfig.Platform = PLATFORM_QA100 | PLATFORM_DRYRUN_FLAG;
        // The dry-run flag keeps the preprocessing loader even with the hook installed.
        EXPECT_NE(dynamic_cast<TBootLdrPreProcess *>(CreateBootLoader(&nStatus)), nullptr);
        DestroyBootLoader();
        gAtConfig.Platform = PLATFORM_QA100;
        // Without the flag the hook's loader is built.
        EXPECT_NE(dynamic_cast<RecordingLoader *>(CreateBootLoader(&nStatus)), nullptr);
        DestroyBootLoader();
    }
    // Out of the scope a model word makes the model's class again.
    gAtConfig.Platform = 7;
    UI16 nStatus = 0;
    // Platform 7 has no class, so creation returns null and reports ZUF_UNKNOWN_PLATFORM.
    EXPECT_EQ(CreateBootLoader(&nStatus), nullptr);
    EXPECT_EQ(nStatus, ZUF_UNKNOWN_PLATFORM);
    gAtConfig.Reset();
}

TEST(FrmStateDeath, ImpossibleStateEndsTheProgram)
{
    SFrmCONTEXT context{};
    // State 9 is outside the parser's states. EXPECT_EXIT runs the parse in a child process and
    // expects exit code 1 with the message.
    context.mnState = 9;
    UI32 nUsed = 0;
    const uint8_t a[8] = {};
    EXPECT_EXIT(FrmParse(&context, a, sizeof a, &nUsed), ::testing::ExitedWithCode(1), "Unexpected FRM state");
    context.mnState = FRM_STATE_IN_RECORD;
    context.mnType = 'W';
    // A 'W' record with sub-state 5 passes the state check and hits the sub-state check instead.
    context.mnSubState = 5;
    EXPECT_EXIT(FrmParse(&context, a, sizeof a, &nUsed), ::testing::ExitedWithCode(1), "Unexpected sub state");
}

} // namespace
