// DIM, SUB and FUNCTION compiled by the program: the records they write,
// the new-name rules and the memory-block limits.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <list>
#include <string>
#include <vector>

#include "compiledsource.h"
#include <unistd.h>

#include "atcmdwords.h"
#include "coretypes.h"
#include "resultcodes.h"
#include "tkspublic.h"
#include "tokpublic.h"

namespace {

using namespace compiledsource;

// Each record begins with 0x6080 and holds a link, the name's hash, the address, the type and the
// element count, in that order. Body starts at the STATEMENT word at index 15, so the first record
// sits at 16. In "DIM a, b" the link 0x0016 is 22, which is 16 plus a's six words. With a
// STATEMENT word between two records, as in "DIM a : DIM s$ : DIM b", the link becomes 0x0017, one
// word further. The last record of a chain links 0xFFFF.
TEST(DeclWords, RecordsWhereTheyStand)
{
    struct Case {
        const char *src;
        // Expected as Body gives it: the STATEMENT word first and the three end words left off.
        std::vector<UI16> words;
    } cases[] = {
        // Two globals: b's record is linked from a's, b sits at address 2.
        {"DIM a, b\n",
         {0x1001, 0x6080, 0x0016, 0xF5A3, 0x0000, 0x0004, 0x0001, 0x6080, 0xFFFF, 0x6E91, 0x0002, 0x0004, 0x0001}},
        {"DIM s$\n", {0x1001, 0x6080, 0xFFFF, 0xFE91, 0x0000, 0x0010, 0x0001}},
        {"DIM n AS STRING\n", {0x1001, 0x6080, 0xFFFF, 0x025B, 0x0000, 0x0010, 0x0001}},
        {"DIM n$ AS LONG\n", {0x1001, 0x6080, 0xFFFF, 0x17B4, 0x0000, 0x0004, 0x0001}},
        {"DIM a AS ULONG\n", {0x1001, 0x6080, 0xFFFF, 0xF5A3, 0x0000, 0x0003, 0x0001}},
        {"DIM a(4)\n", {0x1001, 0x6080, 0xFFFF, 0xF5A3, 0x0000, 0x0004, 0x0004}},
        {"DIM a[4)\n", {0x1001, 0x6080, 0xFFFF, 0xF5A3, 0x0000, 0x0004, 0x0004}},
        // A string between two simple variables: the simple block stays even.
        {"DIM a : DIM s$ : DIM b\n",
         {0x1001, 0x6080, 0x0017, 0xF5A3, 0x0000, 0x0004, 0x0001, 0x1101, 0x6080, 0x001E, 0xFE91, 0x0000, 0x0010,
          0x0001, 0x1201, 0x6080, 0xFFFF, 0x6E91, 0x0002, 0x0004, 0x0001}},
        // JMP over the routine, SUB record, body, ENDSUB with the record's position.
        {"SUB s()\nENDSUB\n",
         {0x1001, 0x20F8, 0x001C, 0x7081, 0xFFFF, 0x6690, 0x0000, 0x0019, 0x0000, 0x0000, 0x1001, 0x2082, 0x0012}},
        // Default passing: a simple argument by value, a string by reference.
        {"SUB s(a, b$)\nENDSUB\n",
         {0x1001, 0x20F8, 0x0028, 0x7081, 0xFFFF, 0x6690, 0x0002, 0x0025, 0x0002, 0x0001, 0x6080, 0x001F, 0xF5A3,
          0x0000, 0x0004, 0x0001, 0x6080, 0xFFFF, 0xB71D, 0x0000, 0x0090, 0x0001, 0x1001, 0x2082, 0x0012}},
        {"SUB s(BYREF a)\nENDSUB\n",
         {0x1001, 0x20F8, 0x0022, 0x7081, 0xFFFF, 0x6690, 0x0001, 0x001F, 0x0000, 0x0001, 0x6080, 0xFFFF, 0xF5A3,
          0x0000, 0x0084, 0x0001, 0x1001, 0x2082, 0x0012}},
        {"SUB s(BYVAL b$)\nENDSUB\n",
         {0x1001, 0x20F8, 0x0022, 0x7081, 0xFFFF, 0x6690, 0x0001, 0x001F, 0x0000, 0x0001, 0x6080, 0xFFFF, 0xB71D,
          0x0000, 0x0010, 0x0001, 0x1001, 0x2082, 0x0012}},
        // The settings $1 and $2 turn the default passing around.
        {"#SET $1, 1\n#SET $2, 0\nSUB s(a, b$)\nENDSUB\n",
         {0x1001, 0x20F8, 0x0028, 0x7081, 0xFFFF, 0x6690, 0x0002, 0x0025, 0x0000, 0x0002, 0x6080, 0x001F, 0xF5A3,
          0x0000, 0x0084, 0x0001, 0x6080, 0xFFFF, 0xB71D, 0x0001, 0x0010, 0x0001, 0x1001, 0x2082, 0x0012}},
        {"FUNCTION f() AS ULONG\nENDFUNC 1\n",
         {0x1001, 0x20F8, 0x0020, 0x8084, 0xFFFF, 0x4AD7, 0x0000, 0x001A, 0x0000, 0x0000, 0x0003, 0x1001, 0x30D2,
          0x0000, 0x0001, 0x2085, 0x0012}},
        // A local spelled like a global hides it.
        {"DIM Count\nSUB s()\nDIM COUNT\nENDSUB\n",
         {0x1001, 0x6080, 0xFFFF, 0x5EC5, 0x0000, 0x0004, 0x0001, 0x1001, 0x20F8, 0x002A, 0x7081, 0xFFFF, 0x6690,
          0x0000, 0x0020, 0x0002, 0x0000, 0x1001, 0x6080, 0xFFFF, 0x5EC5, 0x0000, 0x0004, 0x0001, 0x1001, 0x2082,
          0x0019}},
    };
    for (const Case &c : cases) {
        SCompiled r = Compile(c.src);
        EXPECT_EQ(r.mStatus, 0) << c.src << r.mOut;
        // Comparing hex strings instead of vectors prints both sequences as readable words when a
        // case fails.
        EXPECT_EQ(Hex(Body(r)), Hex(c.words)) << c.src;
    }
}

// The header words checked here are the file length in words, the simple and string block sizes,
// and the first record of each chain.
TEST(DeclWords, HeaderCarriesBlocksAndChainHeads)
{
    SCompiled r = Compile("DIM a, s$, b[3]\nSUB s()\nENDSUB\n");
    ASSERT_EQ(r.mStatus, 0) << r.mOut;
    ASSERT_GE(r.mWords.size(), 7u);
    // Word 2 holds the length of the whole file in words, header and end words included.
    EXPECT_EQ(r.mWords[2], r.mWords.size());
    EXPECT_EQ(r.mWords[3], 8);      // a at 0, b at 2..7
    EXPECT_EQ(r.mWords[4], 1);      // s$
    EXPECT_EQ(r.mWords[5], 16);     // first global record
    // Three DIM records of six words each end at 34. One STATEMENT word and the two-word JMP over
    // the routine follow, so the SUB record sits at 37.
    EXPECT_EQ(r.mWords[6], 16 + 18 + 1 + 2); // after three DIMs, STATEMENT and JMP
}

TEST(DeclWords, FunctionReturnTypeFromNameOrClause)
{
    // The end of the source inside the routine keeps the file with /N, so
    // the record can be read without a result expression.
    struct Case {
        const char *src;
        UI16 retType;
    } cases[] = {
        {"FUNCTION f$()\n", 0x0010},
        {"FUNCTION f()\n", 0x0004},
        {"FUNCTION f() AS ULONG\n", 0x0003},
        {"FUNCTION f$() AS INTEGER\n", 0x0004},
        {"FUNCTION f() : DIM x\n", 0x0004},
    };
    for (const Case &c : cases) {
        // /N keeps the file even though the source ends inside the routine, so the record can be
        // read without an ENDFUNC.
        SCompiled r = Compile(c.src, {"/N"});
        ASSERT_GE(r.mWords.size(), 26u) << c.src;
        // Index 18 comes after the STATEMENT word at 15 and the JMP at 16 and 17, so the routine
        // record starts there.
        EXPECT_EQ(r.mWords[18], 0x8084) << c.src;
        // The return type is at offset 7 of the function record, 18 + 7 = 25. An AS clause
        // overrides the type that the name's $ would give, so "f$() AS INTEGER" yields 0x0004.
        EXPECT_EQ(r.mWords[25], c.retType) << c.src;
    }
}

TEST(DeclErrors, ResultCodes)
{
    // AIC and PAB have the same Search Hash.
    struct Case {
        const char *src;
        unsigned code;
    } cases[] = {
        {"DIM\n", 0x041D},                       // TOK_INCOMPLETE_VAR_LIST
        {"DIM a,\n", 0x041D},
        {"DIM )\n", 0x041D},
        {"DIM a[1]\n", 0x0413},                  // TOK_ARRAY_INDEX_0_OR_1
        {"DIM a[0]\n", 0x0413},
        {"DIM a[-3]\n", 0x0412},                 // TOK_ARRAY_INDEX_NEGATIVE
        {"DIM a[4\n", 0x0415},                   // TOK_MISSING_CLOSING_SQUARE_BRACKET
        {"DIM x y\n", 0x047D},                   // TOK_UNEXPECTED_TOKEN_IN_VARDEC
        {"DIM BYVAL x\n", 0x047E},               // TOK_UNEXPECTED_BYXXX
        {"DIM a AS\n", 0x0407},                  // TOK_INCOMPLETE_STATEMENT
        {"DIM a AS foo\n", 0x040D},              // TOK_UNKNOWN_VARIABLE_TYPE
        {"DIM a AS DIM\n", 0x040D},
        {"DIM 1x\n", 0x040C},                    // TOK_ILLEGAL_NAME
        {"DIM a.b\n", 0x047D},
        {"DIM abcdefghijabcdefghijabcdefghijX\n", 0x040B}, // TOK_VARIABLE_NAME_TOO_LONG
        {"DIM AT\n", 0x040A},                    // TOK_VARIABLE_NAME_IS_KEYWORD
        {"DIM abort\n", 0x040A},
        {"DIM Resume\n", 0x040A},
        {"DIM print\n", 0x040A},
        {"DIM Count\nDIM COUNT\n", 0x047F},      // TOK_NAME_DUPLICATEorCOLLISION
        {"DIM AIC\nDIM PAB\n", 0x047F},
        {"DIM AIC\nSUB s(PAB)\n", 0x047F},
        {"DIM AIC\nSUB s()\nDIM PAB\n", 0x047F},
        {"SUB s(a, A)\n", 0x047F},
        {"SUB s()\nENDSUB\nDIM s\n", 0x047F},
        {"SUB s()\nENDSUB\nSUB t(S)\n", 0x047F},
        {"DIM x\nSUB x()\n", 0x047F},
        {"SUB s()\nENDSUB\nFUNCTION S()\n", 0x047F},
        {"SUB s(a[2])\n", 0x0414},               // TOK_ARRAY_NOT_ALLOWED
        {"SUB s()\nSUB t()\n", 0x0421},          // TOK_NESTED_ROUTINE_BLOCK
        {"DIM x\nIF x THEN\nSUB t()\n", 0x0450}, // TOK_ROUTINE_LOCATION
        {"SUB s\n", 0x0418},                     // TOK_MISSING_OPEN_BRACKET
        {"SUB s(a\n", 0x0419},                   // TOK_MISSING_CLOSE_BRACKET
        {"SUB\n", 0x0409},                       // TOK_MISSING_NAME
        {"FUNCTION f() x\n", 0x047D},
        {"FUNCTION f() AS\n", 0x0407},
        {"FUNCTION f() AS CALL\n", 0x040D},
        {"DIM a[257]\n", 0x0410},                // TOK_ARRAY_INDEX_TOO_LARGE
        {"DIM s$[257]\n", 0x0410},
        {"#SET $9, 32767\nDIM a[100000]\n", 0x0410},
        {"#SET $5, 16\nDIM a[9]\n", 0x043A},     // TOK_VAR_MEMSPACE_OVERFLOW
        {"#SET $6, 16\nDIM a$[8], b$[9]\n", 0x043A},
        {"SUB s()\nDIM a[17]\n", 0x043A},
        {"SUB s()\nDIM a$[33]\n", 0x043A},
    };
    for (const Case &c : cases) {
        SCompiled r = Compile(c.src);
        // Status 1 together with a framed report is how a refused source shows. ErrorCode reads
        // the four hex digits after "Compile Error: (0x".
        EXPECT_EQ(r.mStatus, 1) << c.src;
        EXPECT_EQ(ErrorCode(r), c.code) << c.src << r.mOut;
    }
}

TEST(DeclLimits, WithinTheSettingsIsAccepted)
{
    const char *cases[] = {
        "#SET $5, 16\nDIM a[8]\n",
        "#SET $9, 300\nDIM a[300]\n",
        "DIM s$[256]\n",
        "SUB s()\nDIM a[16]\nENDSUB\n",
        // Arguments count towards the local blocks only at ENDSUB.
        "#SET $7, 2\nSUB s(a, b)\nENDSUB\n",
    };
    // Each of these sits at or just inside a limit that DeclErrors crosses by one, for example
    // a[8] against a[9] with $5 at 16.
    for (const char *src : cases) {
        SCompiled r = Compile(src);
        EXPECT_EQ(r.mStatus, 0) << src << r.mOut;
    }
}

TEST(DeclLimits, BlocksNeverWrapAndNoRecordIsWrittenPastTheLimit)
{
    // With the largest settings two arrays would take a block past 16 bits;
    // the second is refused before its record is written.
    struct Case {
        const char *src;
        // 0x1001 means the body ends with the refused DIM's STATEMENT word, so none of its records
        // was written. 0x7FFF is the count word of a$, so b$ was refused inside the same
        // statement.
        UI16 lastWord; // the last word before the end words with /N
    } cases[] = {
        {"#SET $5, 65535\n#SET $9, 32767\nDIM a[20000]\nDIM b[20000]\n", 0x1001},
        {"#SET $5, 65535\n#SET $9, 32767\nDIM a[32767]\n", 0x1001},
        {"#SET $6, 65535\n#SET $10, 32767\nDIM a$[32767], b$[32767]\n", 0x7FFF},
        {"#SET $5, 16\nDIM a[9]\n", 0x1001},
    };
    for (const Case &c : cases) {
        // /N keeps the .zuc after the error, so Body can show how far writing got.
        SCompiled r = Compile(c.src, {"/N"});
        EXPECT_EQ(r.mStatus, 1) << c.src;
        EXPECT_EQ(ErrorCode(r), 0x043Au) << c.src << r.mOut;
        std::vector<UI16> body = Body(r);
        ASSERT_FALSE(body.empty()) << c.src;
        EXPECT_EQ(body.back(), c.lastWord) << c.src << Hex(body);
    }
    SCompiled r = Compile("#SET $5, 65535\n#SET $9, 32767\nDIM a[32000]\n");
    EXPECT_EQ(r.mStatus, 0) << r.mOut;
    ASSERT_GE(r.mWords.size(), 4u);
    // 32000 two-word elements make a simple block of 64000, which still fits in the 16-bit header
    // word.
    EXPECT_EQ(r.mWords[3], 64000);
}

// The older declaration syntax is reached by no keyword; its parsers are
// called directly on a context, after the statement's first word.
class DeclOlder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // On success getcwd returns the buffer it was given, so comparing with maOldDir checks
        // that the call worked.
        ASSERT_EQ(getcwd(maOldDir, sizeof(maOldDir)), maOldDir);
        // The context opens "o.zuc" by a relative name, so the working folder moves into the
        // temporary folder first. TearDown moves it back.
        ASSERT_EQ(chdir(mDir.Path().c_str()), 0);
        SRbfRINGBUF sName;
        RbfPubInitFromCStr(&sName, "o.zuc");
        ASSERT_EQ(TokPubOpen(1, &sName, nullptr, TOK_PCODE_OPEN_WORDS, gaTokAtCmdWords, &mpCtx), SUCCESS);
    }
    void TearDown() override
    {
        TokPubClose(&mpCtx, false);
        ASSERT_EQ(chdir(maOldDir), 0);
    }
    // Feeds one line to a parser and returns that parser's result. It first reads the line's first
    // token and looks it up as a keyword, then calls fParse with that key, as the statement
    // dispatcher would after the first word. When pWords is given, it receives every word written
    // during the call, read back from the file starting at the count taken before.
    UI16 Parse(const std::string &line, FTokParseFunc fParse, std::vector<UI16> *pWords = nullptr)
    {
        // Later pushes never move earlier list elements, so each line's text and its view keep
        // their addresses for as long as the fixture holds them.
        mLines.push_back(line);
        SRbfRINGBUF sLine;
        RbfPubInitFromBuf(&sLine, mLines.back().data(), (UI16)mLines.back().size());
        mViews.push_back(sLine);
        TknPubInitExtract(&mpCtx->msLineExtract, &mViews.back());
        EXPECT_EQ(TknPubGetNextToken(&mpCtx->msLineExtract), SUCCESS);
        const STokRSRVDKEY *pKey = TokExtFindKeyword(&mpCtx->msLineExtract);
        UI16 nStart = mpCtx->mnPcodeWords;
        UI16 nResult = fParse(mpCtx, pKey);
        if (pWords != nullptr) {
            // The count of written words is the difference in mnPcodeWords, so zero words leaves
            // pWords empty and skips the read.
            pWords->assign(mpCtx->mnPcodeWords - nStart, 0);
            if (!pWords->empty()) {
                EXPECT_EQ(TksPubReadWords(mpCtx->mpFile, nStart, pWords->data(), (UI16)pWords->size()), SUCCESS);
            }
        }
        return nResult;
    }
    static UI16 Hash(const char *pName)
    {
        SRbfRINGBUF sView;
        RbfPubInitFromCStr(&sView, pName);
        // Gives the hash a record stores for a name, so the expected words need no fixed hash
        // values.
        return TknPubTokenHash(&sView);
    }

    TempFolder mDir;
    char maOldDir[4096];
    STokCONTEXT *mpCtx = nullptr;
    std::list<std::string> mLines;
    std::list<SRbfRINGBUF> mViews;
};

TEST_F(DeclOlder, EachRecordIsFollowedByItsName)
{
    std::vector<UI16> words;
    // Calling the parser directly writes no STATEMENT word, so the first record starts right at
    // 15, after the header.
    ASSERT_EQ(Parse("DIM LONG a, STRING s$[3], ULONG b", TokPrsParseDIM, &words), SUCCESS);
    // Records at 15, 24 and 33; the STRCONSTs hold the upper-cased names.
    EXPECT_EQ(Hex(words), Hex({0x6080, 0x0018, Hash("a"), 0x0000, 0x0004, 0x0001, 0x30FB, 0x0001, 0x0041,
                               0x6080, 0x0021, Hash("s$"), 0x0000, 0x0010, 0x0003, 0x30FB, 0x0002, 0x2453,
                               0x6080, 0xFFFF, Hash("b"), 0x0002, 0x0003, 0x0001, 0x30FB, 0x0001, 0x0042}));
    EXPECT_EQ(mpCtx->msGlobalVars.mnFirst, 15);
    // a (LONG) at 0 and b (ULONG) at 2 take two words each, so the simple block is 4 and s$[3]
    // makes the string block 3.
    EXPECT_EQ(mpCtx->mnSimpleGlobalSize, 4);
    EXPECT_EQ(mpCtx->mnComplexGlobalSize, 3);

    ASSERT_EQ(Parse("LONG x", TokPrsParseTypeDecl, &words), SUCCESS);
    // x gets address 0x0004, the end of the simple block the DIM line left behind.
    EXPECT_EQ(Hex(words), Hex({0x6080, 0xFFFF, Hash("x"), 0x0004, 0x0004, 0x0001, 0x30FB, 0x0001, 0x0058}));
}

TEST_F(DeclOlder, FunctionTypeStandsBeforeTheName)
{
    std::vector<UI16> words;
    ASSERT_EQ(Parse("FUNCTION ULONG f(LONG a, STRING BYVAL b$)", TokPrsParseFUNCTION, &words), SUCCESS);
    // Two words of JMP, the eight-word function record, then one nine-word record for each
    // argument.
    ASSERT_EQ(words.size(), 2u + 8u + 9u + 9u);
    EXPECT_EQ(Hex(std::vector<UI16>(words.begin(), words.begin() + 10)),
              Hex({0x20F8, 0xFFFF, 0x8084, 0xFFFF, Hash("f"), 0x0002, 0x002B, 0xFFFF, 0xFFFF, 0x0003}));
    // Offset 4 in an argument record is its type word. Each argument record starts at 10 and at
    // 19.
    EXPECT_EQ(words[10 + 4], 0x0004); // a: SLONG by value
    EXPECT_EQ(words[19 + 4], 0x0010); // b$: STRING by value
    EXPECT_EQ(mpCtx->msCurrentRoutine.meRetType, 0x0003);
}

TEST_F(DeclOlder, ResultCodes)
{
    struct Case {
        const char *line;
        FTokParseFunc parse;
        UI16 code;
    } cases[] = {
        {"FUNCTION", TokPrsParseFUNCTION, TOK_FUNCTION_MUST_RETURN_TYPE},
        {"FUNCTION f()", TokPrsParseFUNCTION, TOK_UNKNOWN_VARIABLE_TYPE},
        {"DIM a", TokPrsParseDIM, TOK_UNKNOWN_VARIABLE_TYPE},
        {"DIM", TokPrsParseDIM, TOK_INCOMPLETE_VAR_LIST},
        {"DIM LONG BYVAL a", TokPrsParseDIM, TOK_UNEXPECTED_BYXXX},
        {"DIM LONG q[1]", TokPrsParseDIM, TOK_ARRAY_INDEX_0_OR_1},
        {"DIM LONG r[-2]", TokPrsParseDIM, TOK_ARRAY_INDEX_NEGATIVE},
        {"DIM LONG t[300]", TokPrsParseDIM, TOK_ARRAY_INDEX_TOO_LARGE},
        {"DIM LONG u[2", TokPrsParseDIM, TOK_MISSING_CLOSING_SQUARE_BRACKET},
        {"DIM LONG v, LONG V", TokPrsParseDIM, TOK_NAME_REDEFINITION},
        {"SUB s(LONG a[2])", TokPrsParseSUB, TOK_ARRAY_NOT_ALLOWED},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Parse(c.line, c.parse), c.code) << c.line;
        // Each case starts back in the global scope, so a case that began a routine does not
        // change the next.
        mpCtx->msCurrentRoutine.mnLabelPos = 0;
        mpCtx->mpVarChain = &mpCtx->msGlobalVars;
    }
}

} // namespace
