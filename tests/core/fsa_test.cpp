/*
 * Exercises the file store's FsaPub calls against real host files, each test in a fresh temporary
 * folder that the fixture removes afterwards. Names reach the store as ring buffer views built by
 * the fixture's Open. Results are checked against the host file read back directly, or against a
 * model kept in memory. Calls that end the process, could hang, or must meet a full disk run in a
 * child from RunChild, sometimes under an alarm or a file size limit, and report through their
 * captured output and exit status.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "childprocess.h"
#include "../filesizelimit.h"
#include "devreport.h"
#include "fsapublic.h"
#include "resultcodes.h"

namespace fs = std::filesystem;

namespace {

class Fsa : public testing::Test {
protected:
    fs::path mDir;
    void SetUp() override
    {
        // mkdtemp fills in the XXXXXX in place, so the template array itself becomes the folder
        // name. A failing ASSERT here skips the test body.
        char baTemplate[] = "/tmp/fsa_test_XXXXXX";
        ASSERT_NE(mkdtemp(baTemplate), nullptr);
        mDir = baTemplate;
    }
    void TearDown() override { fs::remove_all(mDir); }

    std::string Path(const char *pName) const { return (mDir / pName).string(); }

    SFsaFILE *Open(const std::string &sName, UI32 nMode, UI16 *pnResult)
    {
        // The view is built over msName's bytes, so they stay valid until the next Open replaces
        // the name. Every open made here passes media 1 and flag 0.
        msName = sName;
        SRbfRINGBUF sView;
        RbfPubInitFromBuf(&sView, msName.data(), (UI16)msName.size());
        return FsaPubOpen(1, &sView, nMode, 0, pnResult);
    }
    SFsaFILE *OpenOk(const std::string &sName, UI32 nMode)
    {
        // Preset so that a result the open never writes cannot pass as a leftover zero.
        UI16 nResult = 0xFFFF;
        SFsaFILE *p = Open(sName, nMode, &nResult);
        // EXPECT rather than ASSERT, since the helper returns a value; callers assert on the
        // handle themselves.
        EXPECT_NE(p, nullptr) << sName;
        EXPECT_EQ(nResult, SUCCESS);
        return p;
    }
    static std::string Slurp(const std::string &sPath)
    {
        // Binary mode keeps every byte as stored, so files holding 0xFF, zero gaps or raw words
        // compare exactly.
        std::ifstream in(sPath, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static void Spit(const std::string &sPath, const std::string &sText)
    {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before the store opens it.
        std::ofstream(sPath, std::ios::binary) << sText;
    }

private:
    std::string msName;
};

std::string Hex4(UI16 n)
{
    char baText[8];
    // Four uppercase hex digits, the same form the children print results in with %04X. Eight
    // bytes hold the four digits and the terminator.
    snprintf(baText, sizeof baText, "%04X", n);
    return baText;
}

SRbfRINGBUF View(const char *p)
{
    SRbfRINGBUF s;
    RbfPubInitFromCStr(&s, p);
    return s;
}

}  // namespace

TEST_F(Fsa, ReadWriteModeEmptiesAndReadsBack)
{
    std::string sPath = Path("out.zuc");
    // Read-write mode empties an existing file, so only the three words written here may remain.
    Spit(sPath, "old contents that must go");
    SFsaFILE *p = OpenOk(sPath, FSA_OPENMODE_READWRITE);
    ASSERT_NE(p, nullptr);
    const UI16 aWords[3] = {0x1234, 0xFFFF, 0xABCD};
    // Counts are in items: three items of two bytes each.
    EXPECT_EQ(FsaPubWrite(p, aWords, 3, 2), 3);
    ASSERT_TRUE(FsaPubSeek(p, 0));
    UI16 aBack[3] = {};
    EXPECT_EQ(FsaPubRead(p, aBack, 3, 2), 3);
    EXPECT_EQ(memcmp(aBack, aWords, sizeof aWords), 0);
    EXPECT_EQ(FsaPubRead(p, aBack, 1, 2), 0);  // at the end
    EXPECT_EQ(FsaPubClose(&p), SUCCESS);
    EXPECT_EQ(p, nullptr);
    // Closing again through the nulled pointer still gives SUCCESS.
    EXPECT_EQ(FsaPubClose(&p), SUCCESS);
    // The file holds the words' bytes in the order memory has them.
    EXPECT_EQ(Slurp(sPath), std::string((const char *)aWords, 6));
}

// The compiler's pattern: write, seek back to read and patch a placeholder,
// return to the end and go on. Memory and host file must agree throughout.
TEST_F(Fsa, PatchInPlaceThenAppend)
{
    std::string sPath = Path("patch.zuc");
    SFsaFILE *p = OpenOk(sPath, FSA_OPENMODE_READWRITE);
    ASSERT_NE(p, nullptr);
    std::vector<UI16> aModel;
    // Every seventh value is followed by an erased word. At i = 99 the model holds 100 values and
    // 15 erased words, 115 words in all, so the tell must give 230 and the patch goes to word 57,
    // byte 114.
    for (UI16 i = 0; i < 3000; i++) {
        EXPECT_EQ(FsaPubWrite(p, &i, 1, 2), 1);
        aModel.push_back(i);
        if (i % 7 == 0) {
            EXPECT_EQ(FsaPubWriteErased(p, 1, 2), 1);
            aModel.push_back(0xFFFF);
        }
        if (i % 100 == 99) {
            UI32 nEnd = 0;
            ASSERT_TRUE(FsaPubTell(p, &nEnd));
            EXPECT_EQ(nEnd, aModel.size() * 2);
            UI32 nAt = (UI32)(aModel.size() / 2);
            ASSERT_TRUE(FsaPubSeek(p, (I32)(nAt * 2)));
            UI16 nOld = 0;
            EXPECT_EQ(FsaPubRead(p, &nOld, 1, 2), 1);
            EXPECT_EQ(nOld, aModel[nAt]);
            ASSERT_TRUE(FsaPubSeek(p, (I32)(nAt * 2)));
            // The high bit marks a patched word, so it cannot be mistaken for a loop value, all of
            // which stay below 3000.
            UI16 nNew = (UI16)(0x8000 | i);
            EXPECT_EQ(FsaPubWrite(p, &nNew, 1, 2), 1);
            aModel[nAt] = nNew;
            ASSERT_TRUE(FsaPubSeek(p, (I32)nEnd));
        }
    }
    ASSERT_TRUE(FsaPubSeek(p, 0));
    std::vector<UI16> aBack(aModel.size());
    // 3000 values plus 429 erased words make 3429 items, which fit the UI16 count.
    EXPECT_EQ(FsaPubRead(p, aBack.data(), (UI16)aBack.size(), 2), aModel.size());
    EXPECT_EQ(aBack, aModel);
    EXPECT_EQ(FsaPubClose(&p), SUCCESS);
    std::string sDisk = Slurp(sPath);
    ASSERT_EQ(sDisk.size(), aModel.size() * 2);
    EXPECT_EQ(memcmp(sDisk.data(), aModel.data(), sDisk.size()), 0);
}

// A fatal report ends the process without closing the file: what was
// written, patches included, must still reach the disk.
TEST_F(Fsa, ExitWithoutCloseKeepsWhatWasWritten)
{
    std::string sPath = Path("exit.zuc");
    SChildResult r = RunChild([&] {
        SFsaFILE *p = OpenOk(sPath, FSA_OPENMODE_READWRITE);
        std::string sText(100, 'a');
        FsaPubWrite(p, sText.data(), (UI16)sText.size(), 1);
        FsaPubSeek(p, 0);
        FsaPubWrite(p, "Z", 1, 1);
        // DevFailExit ends the child with status 1 while the handle is still open and after the
        // patch at byte 0. The disk must show the patched first byte followed by the other 99.
        DevFailExit(1);
    });
    EXPECT_EQ(r.mStatus, 1);
    EXPECT_EQ(Slurp(sPath), "Z" + std::string(99, 'a'));
}

TEST_F(Fsa, SeekPastTheEndLeavesZeroGap)
{
    std::string sPath = Path("gap.bin");
    SFsaFILE *p = OpenOk(sPath, FSA_OPENMODE_READWRITE);
    ASSERT_NE(p, nullptr);
    // One item of two bytes.
    EXPECT_EQ(FsaPubWrite(p, "ab", 1, 2), 1);
    // A negative position is refused.
    EXPECT_FALSE(FsaPubSeek(p, -1));
    // Seeking to 6 with the end at 2 leaves bytes 2 to 5 as zeros once the z is written.
    ASSERT_TRUE(FsaPubSeek(p, 6));
    EXPECT_EQ(FsaPubWrite(p, "z", 1, 1), 1);
    ASSERT_TRUE(FsaPubSeek(p, 0));
    char baBack[8] = {};
    EXPECT_EQ(FsaPubRead(p, baBack, 7, 1), 7);
    EXPECT_EQ(std::string(baBack, 7), std::string("ab\0\0\0\0z", 7));
    EXPECT_EQ(FsaPubClose(&p), SUCCESS);
    EXPECT_EQ(Slurp(sPath), std::string("ab\0\0\0\0z", 7));
}

TEST_F(Fsa, OpenFailures)
{
    struct {
        std::string sName;
        UI32 nMode;
        UI16 nResult;
    } aCases[] = {
        {Path("mode4"), 4, FSA_OPENMODE_NOTALLOWED},
        {"", FSA_OPENMODE_READWRITE, FSA_FILENAME_EMPTY},
        {Path("missing"), FSA_OPENMODE_READ, FSA_OPEN_FAIL},
        {mDir.string(), FSA_OPENMODE_READ, FSA_OPEN_FAIL},  // a folder is no file
        {Path("no/such/dir/x"), FSA_OPENMODE_READWRITE, FSA_OPEN_FAIL},
        {std::string(5000, 'a'), FSA_OPENMODE_READWRITE, FSA_FILENAME_TOO_LONG},
        {std::string("a\0b", 3), FSA_OPENMODE_READWRITE, FSA_FILENAME_INVALID_CHR},
    };
    for (auto &c : aCases) {
        UI16 nResult = 0;
        EXPECT_EQ(Open(c.sName, c.nMode, &nResult), nullptr) << c.sName.substr(0, 40);
        EXPECT_EQ(nResult, c.nResult) << c.sName.substr(0, 40);
    }
    // Neither the refused mode nor the name with an embedded NUL may create anything; a name cut
    // at the NUL would leave a file named a.
    EXPECT_FALSE(fs::exists(Path("mode4")));
    EXPECT_FALSE(fs::exists(mDir / "a"));
}

// Only regular files are opened, in every mode: a FIFO would block the open
// (or the writes once its buffer fills), and a device or folder is no file.
// What stands at the name is left as it was. Each open runs in a child that
// an alarm ends, so a blocking open fails instead of hanging.
TEST_F(Fsa, OnlyRegularFilesOpenAndNothingBlocks)
{
    std::string sFifo = Path("fifo");
    ASSERT_EQ(mkfifo(sFifo.c_str(), 0600), 0);
    std::string sLink = Path("null.zuc");
    // A link to /dev/null: a device reached through a name that looks like a file.
    ASSERT_EQ(symlink("/dev/null", sLink.c_str()), 0);
    for (const std::string &sName : {sFifo, sLink, mDir.string()}) {
        for (UI32 nMode : {FSA_OPENMODE_READ, FSA_OPENMODE_WRITE, FSA_OPENMODE_READWRITE}) {
            SCOPED_TRACE(sName + " mode " + std::to_string(nMode));
            SChildResult r = RunChild([&] {
                // If the open blocks, the alarm kills the child, which then has no exit status, so
                // the status check fails instead of the test hanging.
                alarm(5);
                UI16 nResult = 0;
                SFsaFILE *p = Open(sName, nMode, &nResult);
                printf("%s %04X", p == nullptr ? "null" : "open", nResult);
                FlushAndExit(0);
            });
            EXPECT_EQ(r.mStatus, 0);
            // Every kind of name in every mode must give a null handle and FSA_OPEN_FAIL.
            EXPECT_EQ(r.mOut, "null " + Hex4(FSA_OPEN_FAIL));
        }
    }
    struct stat s;
    // The opens must not have replaced the FIFO or the link with a file of their own.
    ASSERT_EQ(lstat(sFifo.c_str(), &s), 0);
    EXPECT_TRUE(S_ISFIFO(s.st_mode));
    ASSERT_EQ(lstat(sLink.c_str(), &s), 0);
    EXPECT_TRUE(S_ISLNK(s.st_mode));
    EXPECT_FALSE(FsaPubFileExistsCStr(1, sFifo.c_str()));
}

TEST_F(Fsa, HostPathsLongerThan255)
{
    std::string sName = mDir.string();
    // Each /. names the same folder again, so the name grows past 600 characters while the file
    // still lands in mDir as long.bin.
    while (sName.size() < 600) {
        sName += "/.";
    }
    sName += "/long.bin";
    SFsaFILE *p = OpenOk(sName, FSA_OPENMODE_READWRITE);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(FsaPubWrite(p, "xy", 2, 1), 2);
    EXPECT_EQ(FsaPubClose(&p), SUCCESS);
    EXPECT_EQ(Slurp(Path("long.bin")), "xy");
    EXPECT_TRUE(FsaPubFileExistsCStr(1, sName.c_str()));
}

TEST_F(Fsa, ItemCountsAndErasedFill)
{
    std::string sPath = Path("items.bin");
    SFsaFILE *p = OpenOk(sPath, FSA_OPENMODE_READWRITE);
    ASSERT_NE(p, nullptr);
    // Three erased items of two bytes: six 0xFF bytes.
    EXPECT_EQ(FsaPubWriteErased(p, 3, 2), 3);
    EXPECT_EQ(FsaPubWrite(p, "abc", 3, 1), 3);
    // An item size of zero writes nothing and returns 0.
    EXPECT_EQ(FsaPubWrite(p, "abc", 3, 0), 0);
    ASSERT_TRUE(FsaPubSeek(p, 6));
    char baBuf[4];
    EXPECT_EQ(FsaPubRead(p, baBuf, 2, 2), 1);  // 3 bytes left: one whole item
    EXPECT_EQ(FsaPubWriteErased(p, 2, 0), 0);
    EXPECT_EQ(FsaPubClose(&p), SUCCESS);
    // Neither the zero-size calls nor the partial read change the file: six 0xFF bytes, then abc.
    EXPECT_EQ(Slurp(sPath), std::string(6, '\xFF') + "abc");
}

TEST_F(Fsa, ReadModeAndWriteOnlyMode)
{
    std::string sPath = Path("in.bin");
    Spit(sPath, "0123456789");
    SFsaFILE *p = OpenOk(sPath, FSA_OPENMODE_READ);
    ASSERT_NE(p, nullptr);
    char baBuf[8] = {};
    ASSERT_TRUE(FsaPubSeek(p, 4));
    // Items of two bytes read from byte 4 give 4567 and leave the position at 8.
    EXPECT_EQ(FsaPubRead(p, baBuf, 2, 2), 2);
    EXPECT_EQ(std::string(baBuf, 4), "4567");
    UI32 nPos = 0;
    EXPECT_TRUE(FsaPubTell(p, &nPos));
    EXPECT_EQ(nPos, 8u);
    // A read-mode handle takes no writes: zero items.
    EXPECT_EQ(FsaPubWrite(p, "x", 1, 1), 0);
    EXPECT_EQ(FsaPubGetFileSize(p), 10u);
    FsaPubClose(&p);

    Spit(Path("wo.bin"), "older and longer");  // emptied by the open
    p = OpenOk(Path("wo.bin"), FSA_OPENMODE_WRITE);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(FsaPubWrite(p, "abcd", 2, 2), 2);
    ASSERT_TRUE(FsaPubSeek(p, 0));
    // A write-only handle reads nothing, even from a position it wrote.
    EXPECT_EQ(FsaPubRead(p, baBuf, 1, 1), 0);
    EXPECT_EQ(FsaPubFlush(p), SUCCESS);
    // After the flush the host size is the four bytes written, not the length of the old contents.
    EXPECT_EQ(FsaPubGetFileSize(p), 4u);
    EXPECT_EQ(FsaPubClose(&p), SUCCESS);
}

// Runs body in a child whose files cannot grow beyond nLimit bytes: the host
// then refuses writes as a full disk does (EFBIG), part way through a run.
static SChildResult WithFileSizeLimit(rlim_t nLimit, const std::function<void()> &body)
{
    return RunChild([&] {
        // Status 3 marks a child in which the limit could not be set, distinct from the statuses
        // the bodies end with.
        if (!LimitFileSize(nLimit, SIG_IGN)) {
            FlushAndExit(3);
        }
        body();
    });
}

// A write the host refuses reaches the caller as a failure code, from the
// close when only the final flush meets it, and stops later writes.
TEST_F(Fsa, HostWriteFailuresReachTheCaller)
{
    const std::string sFull = Hex4(FSA_MEDIA_FULL);
    struct {
        UI32 nMode;
        bool fFlushFirst;
        std::string sExpect;
    } aCases[] = {
        {FSA_OPENMODE_READWRITE, false, "write=1 close=" + sFull},
        {FSA_OPENMODE_WRITE, true, "write=1 flush=" + sFull + " error=" + sFull + " after=0 big=0 close=" + sFull},
    };
    std::string sPath = Path("small.bin");
    for (auto &c : aCases) {
        // A limit of one byte, so the first two-byte item cannot reach the disk.
        SChildResult r = WithFileSizeLimit(1, [&] {
            SFsaFILE *p = OpenOk(sPath, c.nMode);
            printf("write=%u", FsaPubWrite(p, "ab", 1, 2));  // in memory: not seen yet
            if (c.fFlushFirst) {
                // In write-only mode the failure the flush meets stays on the handle. The error
                // query repeats it, later writes of any size return 0 items, and the close reports
                // it once more.
                printf(" flush=%04X", FsaPubFlush(p));
                printf(" error=%04X", FsaPubGetError(p));
                printf(" after=%u", FsaPubWrite(p, "cd", 1, 2));
                std::vector<char> aBig(100000, 'x');
                printf(" big=%u", FsaPubWrite(p, aBig.data(), 50000, 2));
            }
            printf(" close=%04X", FsaPubClose(&p));
            // The child exits 0 only when the close has nulled the handle despite the failure, and
            // 4 otherwise.
            FlushAndExit(p == nullptr ? 0 : 4);
        });
        EXPECT_EQ(r.mStatus, 0);
        EXPECT_EQ(r.mOut, c.sExpect);
    }
}

// The gathered run goes to the host whenever it spans 16 KiB, so a disk that
// fills is met while the file is being written, and nothing written after
// that is taken. Writes of 1 KiB: the run of writes 16 to 31 is the one that
// does not fit below the limit.
TEST_F(Fsa, RunIsSentAt16KiBAndAFailedSendStopsTheFile)
{
    std::string sPath = Path("limited.bin");
    // With 20000 bytes, the first 16 KiB run from writes 0 to 15 fits, while the second run would
    // end at 32768.
    SChildResult r = WithFileSizeLimit(20000, [&] {
        SFsaFILE *p = OpenOk(sPath, FSA_OPENMODE_READWRITE);
        std::vector<UI8> aChunk(1024, 0x5A);
        int nFirstRefused = -1;
        UI32 nOnDiskAt20 = 0;
        for (int i = 0; i < 40 && nFirstRefused < 0; i++) {
            // Each write is 512 items of two bytes, 1 KiB. The loop stops at the first write that
            // returns fewer items.
            if (FsaPubWrite(p, aChunk.data(), 512, 2) != 512) {
                nFirstRefused = i;
            }
            // By write 20 the first run, 16 × 1024 = 16384 bytes, is on the disk while later
            // writes are still gathered.
            if (i == 20) {
                nOnDiskAt20 = FsaPubGetFileSize(p);
            }
        }
        printf("ondisk=%u refused=%d", nOnDiskAt20, nFirstRefused);
        printf(" error=%04X", FsaPubGetError(p));
        printf(" close=%04X", FsaPubClose(&p));
        FlushAndExit(0);
    });
    EXPECT_EQ(r.mStatus, 0);
    // The failure shows on write 32, the first write after the refused run, and the same code
    // comes from the error query and from the close.
    EXPECT_EQ(r.mOut, "ondisk=16384 refused=32 error=" + Hex4(FSA_MEDIA_FULL) + " close=" + Hex4(FSA_MEDIA_FULL));
}

// Random appends, patches behind the gathered run, gaps past the end, reads
// and seeks well above 64 KiB, all checked against a plain copy in memory;
// the disk is compared with it at each flush and after the close.
TEST_F(Fsa, WriteGatheringMatchesAModel)
{
    std::string sPath = Path("model.bin");
    SFsaFILE *p = OpenOk(sPath, FSA_OPENMODE_READWRITE);
    ASSERT_NE(p, nullptr);
    // A fixed seed makes each run take the same steps, so a failure repeats.
    std::mt19937 rng(20261215);
    // Below(0) gives 0 instead of dividing by zero, as happens while the model is still empty.
    auto Below = [&](UI32 n) { return n == 0 ? 0u : (UI32)(rng() % n); };
    std::vector<UI8> aModel;
    std::vector<UI8> aBytes;
    auto Write = [&](UI32 nAt, UI32 nLen) {
        aBytes.resize(nLen);
        for (UI8 &b : aBytes) {
            b = (UI8)rng();
        }
        ASSERT_TRUE(FsaPubSeek(p, (I32)nAt));
        // Even lengths go as two-byte items and odd ones as single bytes, so both item sizes are
        // used and the count is always nLen / nItem.
        UI16 nItem = nLen % 2 == 0 ? 2 : 1;
        ASSERT_EQ(FsaPubWrite(p, aBytes.data(), (UI16)(nLen / nItem), nItem), nLen / nItem);
        // The model grows with zeros, as the store is expected to fill a gap left by a seek past
        // the end.
        if (aModel.size() < nAt + nLen) {
            aModel.resize(nAt + nLen, 0);
        }
        std::copy(aBytes.begin(), aBytes.end(), aModel.begin() + nAt);
        UI32 nPos = 0;
        ASSERT_TRUE(FsaPubTell(p, &nPos));
        ASSERT_EQ(nPos, nAt + nLen);
    };
    int nReadsAbove64K = 0;
    int nFlushes = 0;
    for (int nStep = 0; nStep < 6000; nStep++) {
        SCOPED_TRACE(nStep);
        // Out of each hundred: 40 appends while the model is under 200000 bytes, 30 patches, 3
        // writes past the end, 24 reads and 3 flushes. Once the model is large, appends fall
        // through to the other cases.
        UI32 nOp = Below(100);
        UI32 nSize = (UI32)aModel.size();
        if (nOp < 40 && nSize < 200000) {
            Write(nSize, 1 + Below(600));             // append
        } else if (nOp < 70 && nSize > 0) {
            Write(Below(nSize), 1 + Below(6));        // patch, mostly behind the run
        } else if (nOp < 73) {
            Write(nSize + Below(300), 1 + Below(20)); // past the end: a zero gap
        } else if (nOp < 97) {
            // Reads start up to 15 bytes past the end; any read from the end or beyond must return
            // 0 items.
            UI32 nAt = Below(nSize + 16);
            UI32 nLen = Below(3000);
            std::vector<UI8> aBack(nLen + 1, 0xEE);
            ASSERT_TRUE(FsaPubSeek(p, (I32)nAt));
            UI32 nExpect = nAt < nSize ? std::min(nLen, nSize - nAt) : 0;
            ASSERT_EQ(FsaPubRead(p, aBack.data(), (UI16)nLen, 1), nExpect);
            ASSERT_TRUE(std::equal(aBack.begin(), aBack.begin() + nExpect, aModel.begin() + nAt));
            nReadsAbove64K += nAt > 0x10000 && nExpect > 0 ? 1 : 0;
        } else {
            ASSERT_EQ(FsaPubFlush(p), SUCCESS);
            ASSERT_EQ(Slurp(sPath), std::string(aModel.begin(), aModel.end()));
            nFlushes++;
        }
    }
    // The totals show the random mix reached sizes above 128 KiB, made over 100 reads above 64 KiB
    // and flushed over 20 times.
    EXPECT_GT(aModel.size(), 0x20000u);
    EXPECT_GT(nReadsAbove64K, 100);
    EXPECT_GT(nFlushes, 20);
    EXPECT_EQ(FsaPubClose(&p), SUCCESS);
    EXPECT_EQ(Slurp(sPath), std::string(aModel.begin(), aModel.end()));
}

// The descriptor behind an open stream, found by what it names.
static int FdNaming(const std::string &sPath)
{
    // The links under /proc/self/fd hold absolute resolved paths, so the wanted path is made
    // canonical before comparing.
    fs::path sWanted = fs::canonical(sPath);
    for (const auto &e : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        // With ec, an entry whose link cannot be read yields an empty path that matches nothing,
        // instead of throwing.
        if (fs::read_symlink(e.path(), ec) == sWanted) {
            return std::stoi(e.path().filename().string());
        }
    }
    return -1;
}

TEST_F(Fsa, TellFailsWhenTheHostCannotTell)
{
    std::string sPath = Path("tell.bin");
    Spit(sPath, "abc");
    SFsaFILE *p = OpenOk(sPath, FSA_OPENMODE_READ);
    ASSERT_NE(p, nullptr);
    // A pipe put under the handle's stream: it has no position to tell.
    int fd = FdNaming(sPath);
    ASSERT_GE(fd, 0);
    int aFds[2];
    ASSERT_EQ(pipe(aFds), 0);
    // dup2 puts the pipe's read end on the stream's descriptor number, and a pipe has no position,
    // so the host's tell fails.
    ASSERT_EQ(dup2(aFds[0], fd), fd);
    UI32 nPos = 1234;
    EXPECT_FALSE(FsaPubTell(p, &nPos));
    // A null handle fails as well.
    EXPECT_FALSE(FsaPubTell(nullptr, &nPos));
    FsaPubClose(&p);
    close(aFds[0]);
    close(aFds[1]);
}

TEST_F(Fsa, CheckFileName)
{
    struct {
        std::string sName;
        UI16 nResult;
    } aCases[] = {
        {std::string(23, 'a'), SUCCESS},
        {std::string(24, 'a'), FSA_FILENAME_TOO_LONG},
        {"\"\"", FSA_FILENAME_EMPTY},
        {"", FSA_FILENAME_EMPTY},
        {"a:b", FSA_FILENAME_INVALID_CHR},
        {"\"abc.txt\"", SUCCESS},
        {"caf\xE9", FSA_FILENAME_INVALID_CHR},
        {"tab\tx", FSA_FILENAME_INVALID_CHR},
    };
    for (auto &c : aCases) {
        SRbfRINGBUF sName;
        RbfPubInitFromBuf(&sName, c.sName.data(), (UI16)c.sName.size());
        SRbfRINGBUF sCopy = sName;
        // Surrounding quotes are not counted, so "" is empty and the quoted abc.txt passes. Names
        // may have up to 23 characters, and a colon, a tab or the byte 0xE9 is refused.
        EXPECT_EQ(FsaPubCheckFileName(&sName), c.nResult) << c.sName;
        // The check must leave the caller's view as it was, compared byte for byte over the whole
        // struct.
        EXPECT_EQ(memcmp(&sCopy, &sName, sizeof sName), 0);  // caller's view unchanged
    }
}

TEST_F(Fsa, ExistsDeleteAndFolders)
{
    std::string sPath = Path("f.txt");
    Spit(sPath, "x");
    std::string sQuoted = "\"" + sPath + "\"";
    // A name in quotes is found like a plain one.
    EXPECT_TRUE(FsaPubFileExistsCStr(1, sQuoted.c_str()));
    EXPECT_FALSE(FsaPubFileExistsCStr(1, mDir.c_str()));
    EXPECT_FALSE(FsaPubFileExistsCStr(1, ""));
    SRbfRINGBUF sName = View(sPath.c_str());
    EXPECT_EQ(FsaPubDeleteFile(1, &sName), SUCCESS);
    EXPECT_FALSE(fs::exists(sPath));
    // Deleting a file that is already gone still succeeds.
    EXPECT_EQ(FsaPubDeleteFile(1, &sName), SUCCESS);  // missing
    Spit(Path("plain"), "x");
    std::string sUnder = Path("plain/x");
    SRbfRINGBUF sUnderName = View(sUnder.c_str());
    EXPECT_EQ(FsaPubDeleteFile(1, &sUnderName), SUCCESS);  // missing: its folder is a file
    EXPECT_TRUE(fs::exists(Path("plain")));
    std::string sSub = Path("sub");
    fs::create_directory(sSub);
    SRbfRINGBUF sDir = View(sSub.c_str());
    // A folder is not deleted, and the call reports FSA_ERASE_FAIL.
    EXPECT_EQ(FsaPubDeleteFile(1, &sDir), FSA_ERASE_FAIL);
    EXPECT_TRUE(fs::is_directory(sSub));
}

TEST_F(Fsa, FindFileInCurrentFolder)
{
    Spit(Path("ABC.TXT"), "1");
    Spit(Path("other.bin"), "2");
    fs::path sOld = fs::current_path();
    // The search looks in the current folder, so the test moves into mDir and moves back at the
    // end.
    fs::current_path(mDir);
    char baName[32];
    UI16 nLen = sizeof baName - 1;
    SRbfRINGBUF sPattern = View("bc");
    // Numbering starts at 1, so index 0 finds nothing. The lowercase pattern bc matches ABC.TXT,
    // and other.bin does not match.
    EXPECT_FALSE(FsaPubFindFile(1, 0, &sPattern, baName, &nLen));
    EXPECT_TRUE(FsaPubFindFile(1, 1, &sPattern, baName, &nLen));
    EXPECT_STREQ(baName, "ABC.TXT");
    EXPECT_EQ(nLen, 7);
    nLen = sizeof baName - 1;
    EXPECT_FALSE(FsaPubFindFile(1, 2, &sPattern, baName, &nLen));
    // nLen goes in as the room in the buffer and comes back as the length copied; with room for 3
    // the name is cut to ABC.
    nLen = 3;
    EXPECT_TRUE(FsaPubFindFile(1, 1, &sPattern, baName, &nLen));
    EXPECT_STREQ(baName, "ABC");
    // Without a pattern every entry counts (the host lists . and .. too).
    int nCount = 0;
    for (UI16 n = 1; n < 10; n++) {
        nLen = sizeof baName - 1;
        nCount += FsaPubFindFile(1, n, nullptr, baName, &nLen) ? 1 : 0;
    }
    // Four entries: the two files plus . and ..
    EXPECT_EQ(nCount, 4);
    fs::current_path(sOld);
}

TEST_F(Fsa, MapToPhysicalAddress)
{
    std::string sPath = Path("ten.bin");
    Spit(sPath, "0123456789");
    SFsaFILE *p = OpenOk(sPath, FSA_OPENMODE_READ);
    ASSERT_NE(p, nullptr);
    // The position is set to 3 before mapping, so the read at the end can show that mapping left
    // it there.
    ASSERT_TRUE(FsaPubSeek(p, 3));
    // Offsets 0 and 4 map. Offset 1 does not, and neither do 10 and 12, which lie at or past the
    // end of the ten bytes.
    struct {
        UI32 nOffset;
        bool fMapped;
    } aCases[] = {{0, true}, {4, true}, {1, false}, {10, false}, {12, false}};
    for (auto &c : aCases) {
        UI32 nSize = 0;
        const UI8 *pAt = FsaPubMapToPhysicalAddress(p, c.nOffset, &nSize);
        EXPECT_EQ(pAt != nullptr, c.fMapped) << c.nOffset;
        // A mapped call reports the whole file size, 10; an unmapped one leaves 0xFFFFFFFF.
        EXPECT_EQ(nSize, c.fMapped ? 10u : 0xFFFFFFFFu);
        if (pAt) {
            // The pointer lands on the byte at that offset.
            EXPECT_EQ(*pAt, '0' + c.nOffset);
        }
    }
    char ch = 0;
    EXPECT_EQ(FsaPubRead(p, &ch, 1, 1), 1);  // position kept
    EXPECT_EQ(ch, '3');
    FsaPubClose(&p);

    SFsaFILE *pw = OpenOk(Path("w.bin"), FSA_OPENMODE_READWRITE);
    UI32 nSize = 0;
    // A read-write handle gets no mapping, even at offset 0.
    EXPECT_EQ(FsaPubMapToPhysicalAddress(pw, 0, &nSize), nullptr);
    EXPECT_EQ(nSize, 0xFFFFFFFFu);
    FsaPubClose(&pw);

    Spit(Path("empty.bin"), "");
    p = OpenOk(Path("empty.bin"), FSA_OPENMODE_READ);
    // An empty file maps nothing.
    EXPECT_EQ(FsaPubMapToPhysicalAddress(p, 0, &nSize), nullptr);
    FsaPubClose(&p);
}

TEST_F(Fsa, LimitsHooksAndMediumCheck)
{
    for (I32 nMedia : {1, 2, 3, 0, 99}) {
        // The same 0x20000 comes back for each media number tried, including 0 and 99.
        EXPECT_EQ(FsaPubGetMaxFileSize(nMedia), 0x20000u);
    }
    EXPECT_EQ(FsaPubPreInit(), SUCCESS);
    EXPECT_EQ(FsaPubPostInit(), SYS_NO_SHUTDOWN_LIST);  // no shutdown list in this program
    EXPECT_TRUE(FsaPubShutdownHook(nullptr));
    // Taking sets gnMutex to 0, and giving sets it back to 1.
    FsaPubMutexTake();
    EXPECT_EQ(gnMutex, 0);
    FsaPubMutexGive();
    EXPECT_EQ(gnMutex, 1);

    std::string sPath = Path("m.bin");
    SChildResult r = RunChild([&] {
        UI16 nResult;
        SRbfRINGBUF sName = View(sPath.c_str());
        // Media 4 ends the child in the open, with status 1 and the FsaPubOpen report.
        FsaPubOpen(4, &sName, FSA_OPENMODE_READWRITE, 0, &nResult);
    });
    EXPECT_EQ(r.mStatus, 1);
    EXPECT_NE(r.mOut.find("Code to be written in FsaPubOpen()"), std::string::npos) << r.mOut;
}

// Programming errors end the program with the store's own report texts.
TEST_F(Fsa, ProgrammingErrorsReport)
{
    std::string sPath = Path("r.bin");
    Spit(sPath, "0123");
    struct {
        std::function<void()> body;
        const char *pReport;
    } aCases[] = {
        {[] { FsaPubSeek(nullptr, 0); }, "\nDEVASSERT>psFsaFILE\nFile: "},
        {[] {
             SRbfRINGBUF sOld = View("a"), sNew = View("b");
             FsaPubRenameFile(1, &sOld, &sNew);
         },
         "\nDEVFAIL>\"Routine FsaPubRenameFile() has not bee regression tested\"\nFile: "},
        {[&] {
             UI16 nResult;
             SRbfRINGBUF sName = View(sPath.c_str());
             // Media 2 opens in read mode, but mapping on that handle ends the program with a
             // report.
             SFsaFILE *p = FsaPubOpen(2, &sName, FSA_OPENMODE_READ, 0, &nResult);
             UI32 nSize;
             FsaPubMapToPhysicalAddress(p, 0, &nSize);
         },
         "\nDEVFAIL>\"Code to be written for FsaPubMapToPhysicalAddress()\"\nFile: "},
        {[] {
             FsaPubMutexTake();
             // A second take while gnMutex is 0 fails the assertion gnMutex>0.
             FsaPubMutexTake();
         },
         "\nDEVASSERT>gnMutex>0\nFile: "},
    };
    for (auto &c : aCases) {
        SChildResult r = RunChild(c.body);
        EXPECT_EQ(r.mStatus, 1) << c.pReport;
        // rfind at 0 checks that the output starts with the case's report, and each case must end
        // the child with status 1.
        EXPECT_EQ(r.mOut.rfind(c.pReport, 0), 0u) << r.mOut;
    }
}
