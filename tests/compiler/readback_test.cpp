/*
 * Checks the read-back routines against a compiled file whose DIM records are written through the
 * code writer. Tests read single instructions with buffers of various sizes, walk the variable
 * chain for a hash, check a closed file's header and find a global by name. Further tests look up
 * tokens in a keyword table, classify bracket tokens, decode hex string literals and compare
 * packed names. Where a routine walks the file, the test also checks that the file position is put
 * back afterwards.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "tokcontexttest.h"
#include "resultcodes.h"
#include "tkspublic.h"
#include "tokpublic.h"
#include "zultypes.h"

namespace {

class TksReadBack : public TokContextTest {
protected:
    TksReadBack() : TokContextTest("r.zuc") {}
    // Returns the position where the record starts, taken from the word count before the write.
    // Only an empty chain takes the record as its head; later records are reached by walking from
    // that head.
    UI16 Dim(UI16 nAddr, UI16 nHash)
    {
        UI16 nPos = mpCtx->mnPcodeWords;
        UI16 nLen = 1;
        EXPECT_EQ(TokPcwWriteDim(mpCtx, nAddr, ZULTYPE_SLONG, &nLen, nHash), SUCCESS);
        if (mpCtx->mpVarChain->mnFirst == 0xFFFF) {
            mpCtx->mpVarChain->mnFirst = nPos;
        }
        return nPos;
    }
};

TEST_F(TksReadBack, ReadPcodeStopsAtTheInstructionEnd)
{
    UI16 nDim = Dim(4, 0x1111);
    UI16 nOne = mpCtx->mnPcodeWords;
    ASSERT_EQ(TokPcwWrite1(mpCtx, TOKOP_STOP, 0), SUCCESS);
    UI16 nEnd = mpCtx->mnPcodeWords;
    SFsaFILE *pFile = mpCtx->mpFile;

    struct Case {
        UI16 nCapacity;
        UI16 nResult;
        UI16 nRead;
    };
    // A capacity of 15 holds the whole 6-word DIM. A capacity of 4 returns 4 words, yet the
    // position still moves past all 6 words. A capacity of 1 gives a different result code.
    const std::vector<Case> cases = {{15, SUCCESS, 6}, {4, SUCCESS, 4}, {1, 0x5007, 1}};
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.nCapacity);
        PCODE aBuf[15] = {};
        ASSERT_TRUE(TksPubSetFilePos(pFile, nDim));
        UI16 nWords = tc.nCapacity;
        EXPECT_EQ(TksPubReadPcode(pFile, aBuf, &nWords), tc.nResult);
        if (tc.nResult == SUCCESS) {
            EXPECT_EQ(nWords, tc.nRead);
            EXPECT_EQ(aBuf[0], 0x6080);
            EXPECT_EQ(TksPubGetFilePos(pFile), nDim + 6);
        }
    }
    PCODE aBuf[15];
    // The one-word STOP reads as a single word and leaves the position at the file's end.
    ASSERT_TRUE(TksPubSetFilePos(pFile, nOne));
    UI16 nWords = 15;
    EXPECT_EQ(TksPubReadPcode(pFile, aBuf, &nWords), SUCCESS);
    EXPECT_EQ(nWords, 1);
    EXPECT_EQ(TksPubGetFilePos(pFile), nEnd);
    // Past the end nothing is read.
    nWords = 15;
    EXPECT_EQ(TksPubReadPcode(pFile, aBuf, &nWords), TKS_FILE_READ_ERROR);
}

TEST_F(TksReadBack, ChainWalkFindsTheFirstMatchAndRestoresThePosition)
{
    SFsaFILE *pFile = mpCtx->mpFile;
    STokVARDEF sVar = {};
    // A head of 0xFFFF is an empty chain, so any hash is unknown.
    EXPECT_EQ(TksPubFindVarDeclare(pFile, 0xFFFF, 0x1111, &sVar), TKS_VARIABLE_UNKNOWN);

    Dim(0, 0x1111);
    Dim(2, 0x2222);
    Dim(4, 0x2222); // same hash: never reached
    UI16 nHead = mpCtx->msGlobalVars.mnFirst;
    UI16 nEnd = TksPubGetFilePos(pFile);

    struct Case {
        UI16 nHash;
        UI16 nResult;
        UI16 nAddr;
    };
    // The first match wins: 0x2222 gives address 2, not 4. On a miss, sVar is left with the fields
    // of the last record visited, address 4. Every walk puts the file position back at nEnd.
    const std::vector<Case> cases = {{0x1111, SUCCESS, 0}, {0x2222, SUCCESS, 2}, {0x3333, TKS_VARIABLE_UNKNOWN, 4}};
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.nHash);
        EXPECT_EQ(TksPubFindVarDeclare(pFile, nHead, tc.nHash, &sVar), tc.nResult);
        EXPECT_EQ(sVar.mAddress, tc.nAddr);
        EXPECT_EQ(sVar.mVarType, ZULTYPE_SLONG);
        EXPECT_EQ(sVar.mArrayLength, 1);
        EXPECT_EQ(TksPubGetFilePos(pFile), nEnd);
    }
}

TEST_F(TksReadBack, FinishedFileChecksAndGlobalLookup)
{
    SRbfRINGBUF sName;
    RbfPubInitFromCStr(&sName, "Count");
    // The lookup by "COUNT" below finds this record, hashed from "Count", so letter case in the
    // name does not matter to the global lookup.
    UI16 nPos = Dim(6, RbfPubCrc16(0xFFFF, &sName));
    mpCtx->mnSimpleGlobalSize = 8;
    ASSERT_EQ(TokPubClose(&mpCtx, false), SUCCESS);

    // The name-based check takes the file name with its quotes, as a source token would.
    EXPECT_EQ(TksPubCheckNamedPcodeFileCStr(1, "\"r.zuc\""), SUCCESS);
    UI16 nResult = SUCCESS;
    SRbfRINGBUF sFile;
    RbfPubInitFromCStr(&sFile, "r.zuc");
    SFsaFILE *pFile = FsaPubOpen(1, &sFile, FSA_OPENMODE_READ, 0, &nResult);
    ASSERT_NE(pFile, nullptr);
    UI16 nHead = 0;
    // The header check also reports the head of the global chain, which is where the only DIM was
    // written.
    EXPECT_EQ(TksPubCheckPcodeFile(pFile, &nHead), SUCCESS);
    EXPECT_EQ(nHead, nPos);
    RbfPubInitFromCStr(&sName, "COUNT");
    STokVARDEF sVar = {};
    EXPECT_EQ(TksPubFindGlobalVar(pFile, &sName, &sVar), SUCCESS);
    EXPECT_EQ(sVar.mMemSpace, ZULVARSPACE_GLOBAL);
    EXPECT_EQ(sVar.mAddress, 6);
    FsaPubClose(&pFile);
    EXPECT_EQ(TksPubCheckPcodeFile(nullptr, &nHead), TKS_FP_NULL);

    // A file whose first word is no header is refused.
    pFile = FsaPubOpen(1, &sFile, FSA_OPENMODE_READWRITE, 0, &nResult);
    ASSERT_NE(pFile, nullptr);
    const UI8 baJunk[2] = {0x01, 0x10};
    ASSERT_EQ(FsaPubWrite(pFile, baJunk, 1, 2), 1);
    EXPECT_EQ(TksPubCheckPcodeFile(pFile, &nHead), TKS_PCODEFILE_INVALID);
    FsaPubClose(&pFile);
}

TEST(TksTable, NameLookupByKeyThenCaselessName)
{
    struct Case {
        const char *token;
        const char *found;
    };
    // Matching ignores letter case but needs the whole token. "a" and "ato" find nothing, and
    // neither does "ABORTS".
    const std::vector<Case> cases = {
        {"at", "AT"}, {"Atz", "ATZ"}, {"ati", "ATI"}, {"resume", "RESUME"}, {"?", "?"},
        {"ato", nullptr}, {"a", nullptr}, {"ABORTS", nullptr},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.token);
        SRbfRINGBUF sLine;
        RbfPubInitFromCStr(&sLine, tc.token);
        STknLINEEXTRACT sEx;
        TknPubInitExtract(&sEx, &sLine);
        ASSERT_EQ(TknPubGetNextToken(&sEx), SUCCESS);
        const STokKEYNAME *pRec = TksPubFindNameInTable(gaTokAtCmdWords, &sEx);
        if (tc.found) {
            ASSERT_NE(pRec, nullptr);
            EXPECT_STREQ(pRec->mpName, tc.found);
        } else {
            EXPECT_EQ(pRec, nullptr);
        }
    }
}

TEST(TksTable, BracketTokens)
{
    // Only a single square or round bracket counts. "[[", "{" and the empty string are neither
    // opening nor closing brackets.
    const char *aOpen[] = {"[", "("};
    const char *aClose[] = {"]", ")"};
    const char *aNeither[] = {"[[", "{", ""};
    SRbfRINGBUF s;
    for (const char *p : aOpen) {
        RbfPubInitFromCStr(&s, p);
        EXPECT_TRUE(TksPubIsOpenBracket(&s));
        EXPECT_FALSE(TksPubIsCloseBracket(&s));
    }
    for (const char *p : aClose) {
        RbfPubInitFromCStr(&s, p);
        EXPECT_TRUE(TksPubIsCloseBracket(&s));
    }
    for (const char *p : aNeither) {
        RbfPubInitFromCStr(&s, p);
        EXPECT_FALSE(TksPubIsOpenBracket(&s));
        EXPECT_FALSE(TksPubIsCloseBracket(&s));
    }
}

TEST(TksStrings, HexAndEscapeDecoding)
{
    struct Case {
        const char *literal;
        UI16 nCapacity;
        UI16 nResult;
        std::string bytes;
    };
    // nBytes reports the bytes written even on failure. A blank decodes "A" and then fails. An odd
    // digit count fails after "A". Three bytes into a capacity of 2 keep "AB" and report
    // truncation.
    const std::vector<Case> cases = {
        {"\"41 42\"", 8, MSC_INVALID_STRING, "A"},
        {"\"4142\"", 8, SUCCESS, "AB"},
        {"\"414\"", 8, MSC_INVALID_HEXSTRING, "A"},
        {"\"414243\"", 2, TKS_FILEWRITE_TRUNCATED, "AB"},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.literal);
        SRbfRINGBUF sLit;
        RbfPubInitFromCStr(&sLit, tc.literal);
        UI8 aBuf[16] = {};
        UI16 nBytes = tc.nCapacity;
        EXPECT_EQ(TksPubHexStringToBuffer(aBuf, &nBytes, &sLit), tc.nResult);
        EXPECT_EQ(std::string((const char *)aBuf, nBytes), tc.bytes);
    }
}

TEST(TksStrings, PackedNameCompare)
{
    const PCODE aWords[] = {5, 0x2E54, 0x555A, 0x0043}; // T.ZUC
    SRbfRINGBUF s;
    RbfPubInitFromCStr(&s, "T.ZUC");
    // With true the comparison respects letter case; with false it ignores it. A shorter name
    // fails either way.
    EXPECT_TRUE(TksPubIsPackedNameEqual(&s, aWords, true));
    RbfPubInitFromCStr(&s, "t.zuc");
    EXPECT_FALSE(TksPubIsPackedNameEqual(&s, aWords, true));
    EXPECT_TRUE(TksPubIsPackedNameEqual(&s, aWords, false));
    RbfPubInitFromCStr(&s, "T.ZU");
    EXPECT_FALSE(TksPubIsPackedNameEqual(&s, aWords, false));
}

} // namespace
