// Read-back of files made by hand: chains whose links loop end with
// TKS_PCODEFILE_INVALID instead of walking for ever (names before the loop
// are still found, and the file position is put back); instructions of
// every length and reads of any number of words.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../core/childprocess.h"
#include "resultcodes.h"
#include "tkspublic.h"
#include "tokpublic.h"
#include "zultypes.h"

namespace {

UI16 Hash(const char *pName)
{
    SRbfRINGBUF r;
    RbfPubInitFromCStr(&r, pName);
    return RbfPubCrc16(0xFFFF, &r);
}

// Header (9 words) with the heads of the global chain and the label chain,
// then the records, written byte by byte, low byte first.
std::vector<UI16> File(UI16 nGlobalHead, UI16 nLabelHead, const std::vector<std::vector<UI16>> &aRecords)
{
    std::vector<UI16> a = {0x90FE, 0x0200, 0, 0, 0, nGlobalHead, nLabelHead, 0, 0};
    for (const auto &r : aRecords) {
        a.insert(a.end(), r.begin(), r.end());
    }
    return a;
}

// DIM record: link, hash, address, type SLONG, length 1.
std::vector<UI16> Dim(UI16 nNext, const char *pName, UI16 nAddr)
{
    return {0x6080, nNext, Hash(pName), nAddr, 0x0004, 0x0001};
}

// SUB record: link, hash, no arguments, code start, local blocks.
std::vector<UI16> Sub(UI16 nNext, const char *pName)
{
    return {0x7081, nNext, Hash(pName), 0, 0, 0, 0};
}

// A walk that never ends must fail the test, not hang it: the walk runs in
// a child process on its own opening of the file, and a child that has not
// answered within a few seconds is killed. 0xFFFFFFFF: no answer.
UI32 AnswerWithin(const std::string &sPath, const std::function<UI16(SFsaFILE *)> &fWalk)
{
    int aPipe[2];
    if (pipe(aPipe) != 0) {
        return 0xFFFFFFFF;
    }
    fflush(nullptr);
    pid_t nChild = fork();
    if (nChild == 0) {
        close(aPipe[0]);
        SRbfRINGBUF sName;
        RbfPubInitFromCStr(&sName, sPath.c_str());
        UI16 nResult = 0;
        SFsaFILE *pFile = FsaPubOpen(1, &sName, FSA_OPENMODE_READ, 0, &nResult);
        UI32 nAnswer = pFile != nullptr ? fWalk(pFile) : 0xFFFFFFFE;
        _exit(write(aPipe[1], &nAnswer, sizeof(nAnswer)) == sizeof(nAnswer) ? 0 : 1);
    }
    close(aPipe[1]);
    UI32 nAnswer = 0xFFFFFFFF;
    pollfd sPoll = {aPipe[0], POLLIN, 0};
    if (nChild > 0 && poll(&sPoll, 1, 20000) == 1 && read(aPipe[0], &nAnswer, sizeof(nAnswer)) != sizeof(nAnswer)) {
        nAnswer = 0xFFFFFFFF;
    }
    close(aPipe[0]);
    if (nChild > 0) {
        kill(nChild, SIGKILL);
        waitpid(nChild, nullptr, 0);
    }
    return nAnswer;
}

class ReadBackFile : public ::testing::Test {
protected:
    SFsaFILE *Open(const std::vector<UI16> &aWords)
    {
        const std::string sPath = mDir.File("loop.zuc");
        std::ofstream f(sPath, std::ios::binary);
        for (UI16 w : aWords) {
            f.put((char)(w & 0xFF));
            f.put((char)(w >> 8));
        }
        f.close();
        SRbfRINGBUF sName;
        RbfPubInitFromCStr(&sName, sPath.c_str());
        UI16 nResult = 0;
        mpFile = FsaPubOpen(1, &sName, FSA_OPENMODE_READ, 0, &nResult);
        EXPECT_NE(mpFile, nullptr) << nResult;
        return mpFile;
    }
    void TearDown() override
    {
        if (mpFile != nullptr) {
            FsaPubClose(&mpFile);
        }
    }
    TempFolder mDir;
    SFsaFILE *mpFile = nullptr;
};

TEST_F(ReadBackFile, GlobalChainThatLoops)
{
    struct Case {
        const char *what;
        std::vector<UI16> words;
    } cases[] = {
        // A at 9 -> B at 15 -> A again.
        {"two records", File(9, 0xFFFF, {Dim(15, "A", 0), Dim(9, "B", 2)})},
        // B links to itself.
        {"self link", File(9, 0xFFFF, {Dim(15, "A", 0), Dim(15, "B", 2)})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SFsaFILE *pFile = Open(c.words);
        ASSERT_NE(pFile, nullptr);
        ASSERT_TRUE(TksPubSetFilePos(pFile, 3));
        for (const char *pName : {"a", "B"}) {
            SRbfRINGBUF sName;
            RbfPubInitFromCStr(&sName, pName);
            STokVARDEF sVar = {};
            EXPECT_EQ(TksPubFindGlobalVar(pFile, &sName, &sVar), SUCCESS) << pName;
            EXPECT_EQ(sVar.mMemSpace, ZULVARSPACE_GLOBAL);
        }
        const UI32 nAnswer = AnswerWithin(mDir.File("loop.zuc"), [](SFsaFILE *pChildFile) {
            SRbfRINGBUF sMissing;
            RbfPubInitFromCStr(&sMissing, "Missing");
            STokVARDEF sVar = {};
            return TksPubFindGlobalVar(pChildFile, &sMissing, &sVar);
        });
        ASSERT_EQ(nAnswer, TKS_PCODEFILE_INVALID);
        EXPECT_EQ(TksPubFindVarDeclare(pFile, 9, Hash("MISSING"), nullptr), TKS_PCODEFILE_INVALID);
        EXPECT_EQ(TksPubGetFilePos(pFile), 3);
        FsaPubClose(&mpFile);
    }
}

TEST_F(ReadBackFile, LabelChainThatLoops)
{
    // DIM at 9 (no loop), SUB S1 at 15 -> SUB S2 at 22 -> S1 again.
    SFsaFILE *pFile = Open(File(9, 15, {Dim(0xFFFF, "A", 0), Sub(22, "S1"), Sub(15, "S2")}));
    ASSERT_NE(pFile, nullptr);
    struct Case {
        const char *name;
        UI16 result;
    } cases[] = {{"s1", SUCCESS}, {"S2", SUCCESS}, {"S3", TKS_PCODEFILE_INVALID}};
    for (const Case &c : cases) {
        std::string sLine = c.name;
        SRbfRINGBUF sRing;
        RbfPubInitFromBuf(&sRing, sLine.data(), (UI16)sLine.size());
        STknLINEEXTRACT sExtract;
        TknPubInitExtract(&sExtract, &sRing);
        ASSERT_EQ(TknPubGetNextToken(&sExtract), SUCCESS);
        STokROUTINEINFO sInfo = {};
        ASSERT_EQ(AnswerWithin(mDir.File("loop.zuc"),
                               [&](SFsaFILE *pChildFile) { return TokPubGetRoutineInfo(pChildFile, &sExtract, &sInfo); }),
                  c.result)
            << c.name;
        ASSERT_TRUE(TksPubSetFilePos(pFile, 4));
        EXPECT_EQ(TokPubGetRoutineInfo(pFile, &sExtract, &sInfo), c.result) << c.name;
        if (c.result == SUCCESS) {
            EXPECT_EQ(sInfo.meKind, ETOK_ROUTINE_USER_SUB) << c.name;
        }
        EXPECT_EQ(TksPubGetFilePos(pFile), 4) << c.name;
    }
}

TEST_F(ReadBackFile, LongReadsAcrossChunksAndAShortEnd)
{
    // 40 words and a lone byte: reads of any length give the words in
    // order, and a read past the end is short.
    std::vector<UI16> aWords(40);
    for (size_t i = 0; i < aWords.size(); i++) {
        aWords[i] = (UI16)(0x0101 * i + 0x8000);
    }
    SFsaFILE *pFile = Open(aWords);
    ASSERT_NE(pFile, nullptr);
    FsaPubClose(&mpFile);
    std::ofstream(mDir.File("loop.zuc"), std::ios::binary | std::ios::app).put('\x55');
    SRbfRINGBUF sName;
    const std::string sPath = mDir.File("loop.zuc");
    RbfPubInitFromCStr(&sName, sPath.c_str());
    UI16 nResult = 0;
    mpFile = FsaPubOpen(1, &sName, FSA_OPENMODE_READ, 0, &nResult);
    ASSERT_NE(mpFile, nullptr);
    for (UI16 nStart : {0, 1, 15, 16, 17}) {
        for (UI16 nCount : {1, 15, 16, 17, 33}) {
            std::vector<PCODE> aBuf(nCount, 0);
            const bool fFits = nStart + nCount <= 40;
            EXPECT_EQ(TksPubReadWords(mpFile, nStart, aBuf.data(), nCount), fFits ? SUCCESS : TKS_FILE_READ_ERROR)
                << nStart << " " << nCount;
            for (UI16 i = 0; i < nCount && nStart + i < 40; i++) {
                EXPECT_EQ(aBuf[i], aWords[(size_t)(nStart + i)]) << nStart << " " << nCount << " " << i;
            }
        }
    }
}

TEST_F(ReadBackFile, InstructionsOfEveryLength)
{
    // At 0 one word, at 1 twelve words, at 13 a long form of 21 words, at
    // 34 nine words, at 43 three words that end the file; a long form read at
    // 45 runs past the end.
    std::vector<UI16> aWords = {0x1002};
    for (UI16 i = 0; i < 12; i++) {
        aWords.push_back(i == 0 ? 0xC003 : (UI16)(0x100 + i));
    }
    aWords.push_back(0x0004);
    aWords.push_back(20);
    for (UI16 i = 0; i < 19; i++) {
        aWords.push_back((UI16)(0x200 + i));
    }
    for (UI16 i = 0; i < 9; i++) {
        aWords.push_back(i == 0 ? 0x9005 : (UI16)(0x300 + i));
    }
    aWords.insert(aWords.end(), {0x3006, 0x401, 0x402});
    SFsaFILE *pFile = Open(aWords);
    ASSERT_NE(pFile, nullptr);
    struct Case {
        UI16 nPos, nCapacity;
        UI16 nResult, nWords, nEnd;
    } cases[] = {
        {0, 15, SUCCESS, 1, 1},       {0, 2, SUCCESS, 1, 1},       {1, 15, SUCCESS, 12, 13},
        {1, 8, SUCCESS, 8, 13},       {1, 9, SUCCESS, 9, 13},      {1, 2, SUCCESS, 2, 13},
        {13, 15, SUCCESS, 15, 34},    {13, 8, SUCCESS, 8, 34},     {34, 15, SUCCESS, 9, 43},
        {34, 9, SUCCESS, 9, 43},      {43, 15, SUCCESS, 3, 46},    {43, 3, SUCCESS, 3, 46},
        {45, 15, TKS_FILE_READ_ERROR, 0, 0}, {46, 15, TKS_FILE_READ_ERROR, 0, 0},
        {0, 1, TKS_RECORD_BUFFER_TOO_SMALL, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.nPos) + " capacity " + std::to_string(c.nCapacity));
        ASSERT_TRUE(TksPubSetFilePos(pFile, c.nPos));
        std::vector<PCODE> aBuf(c.nCapacity, 0);
        UI16 nWords = c.nCapacity;
        ASSERT_EQ(TksPubReadPcode(pFile, aBuf.data(), &nWords), c.nResult);
        if (c.nResult != SUCCESS) {
            continue;
        }
        EXPECT_EQ(nWords, c.nWords);
        for (UI16 i = 0; i < nWords; i++) {
            EXPECT_EQ(aBuf[i], aWords[(size_t)(c.nPos + i)]) << i;
        }
        EXPECT_EQ(TksPubGetFilePos(pFile), c.nEnd);
        // Read from elsewhere by position: the same words and end.
        ASSERT_TRUE(TksPubSetFilePos(pFile, 7));
        std::vector<PCODE> aAt(c.nCapacity, 0);
        UI16 nAtWords = c.nCapacity;
        ASSERT_EQ(TksPubReadPcodeAt(pFile, c.nPos, aAt.data(), &nAtWords), SUCCESS);
        EXPECT_EQ(nAtWords, nWords);
        EXPECT_EQ(aAt, aBuf);
        EXPECT_EQ(TksPubGetFilePos(pFile), c.nEnd);
    }
}

} // namespace
