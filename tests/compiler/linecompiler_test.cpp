/*
 * Tests the line compiler and its context through the public open, compile-line, end-check and
 * close calls, using a fixture that keeps a context open on l.zuc. Each test sets context fields
 * or writes words directly with the p-code writers, then checks the result code, the words one
 * line appended, or the file read back after close. Close frees the context even when it fails, so
 * tests that close under a forced condition reopen before they end.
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

// Calling Open with a word count reopens the context, and that count becomes mnPcodeMaxWords, as
// the first test shows.
class TokLine : public TokContextTest {
protected:
    TokLine() : TokContextTest("l.zuc") {}
    // Compiles one line; *pWords gets the words it appended.
    UI16 Compile(const std::string &line, std::vector<UI16> *pWords = nullptr)
    {
        mLine = line;
        SRbfRINGBUF sLine;
        RbfPubInitFromBuf(&sLine, mLine.data(), (UI16)mLine.size());
        // The file position before compiling marks where this line's words begin, so a line that
        // writes its STATEMENT word and then fails still shows that word.
        UI16 nStart = TksPubGetFilePos(mpCtx->mpFile);
        UI16 nResult = TokPubCompileLine(mpCtx, &sLine);
        if (pWords) {
            *pWords = WordsFrom(nStart);
        }
        return nResult;
    }
    // Reads a closed output file back as 16-bit words, low byte first; a file that cannot be
    // opened yields an empty vector, and an odd last byte is dropped.
    std::vector<UI16> DiskWords(const char *pName)
    {
        std::vector<UI16> v;
        FILE *f = fopen(pName, "rb");
        if (!f) {
            return v;
        }
        int lo, hi;
        while ((lo = fgetc(f)) != EOF && (hi = fgetc(f)) != EOF) {
            v.push_back((UI16)(lo | (hi << 8)));
        }
        fclose(f);
        return v;
    }

    std::string mLine;
};

TEST_F(TokLine, OpenStartsWithDefaultsAndTheFileStart)
{
    EXPECT_EQ(mpCtx->mnMagicNumber, 0x12345678u);
    EXPECT_EQ(mpCtx->mnPcodeMaxWords, 65280);
    // Opening already writes 15 words: the 9-word header, SCRIPTNAME and a 5-word constant for the
    // name.
    EXPECT_EQ(mpCtx->mnPcodeWords, 9 + 1 + 5); // HEADER, SCRIPTNAME, STRCONST "L.ZUC"
    EXPECT_EQ(mpCtx->mpVarChain, &mpCtx->msGlobalVars);
    EXPECT_EQ(mpCtx->mnFirstLabel, 0xFFFF);
    EXPECT_EQ(mpCtx->mnArgFlags, 2);
    EXPECT_EQ(mpCtx->mnOpStackSize, 32);
    EXPECT_EQ(mpCtx->mnConstStackSize, 8);
    EXPECT_EQ(mpCtx->mnSimpleGlobalMax, 1024);
    EXPECT_EQ(mpCtx->mnComplexLocalMax, 32);
    EXPECT_EQ(mpCtx->mnComplexArrayMax, 256);
    EXPECT_EQ(mpCtx->mnCmpifMask, 0);
    EXPECT_EQ(mpCtx->mpNest->mTos, -1);

    // Each pair is the word count passed to Open and the maximum the context then reports.
    const UI32 aCaps[][2] = {{128, 128}, {0xFFF0, 0xFFF0}, {1000, 1000}};
    for (const auto &c : aCaps) {
        TokPubClose(&mpCtx, false);
        EXPECT_EQ(mpCtx, nullptr);
        Open(c[0]);
        EXPECT_EQ(mpCtx->mnPcodeMaxWords, c[1]);
    }
}

TEST_F(TokLine, OpenFailsCleanlyWhenTheOutputCannotBeCreated)
{
    TokPubClose(&mpCtx, false);
    // A folder under the output name makes creating the file fail.
    ASSERT_EQ(mkdir("dir.zuc", 0755), 0);
    SRbfRINGBUF sName;
    RbfPubInitFromCStr(&sName, "dir.zuc");
    // Seeded with a non-null value to show that a failed open writes null back.
    STokCONTEXT *pCtx = reinterpret_cast<STokCONTEXT *>(1);
    UI16 nResult = TokPubOpen(1, &sName, nullptr, TOK_PCODE_OPEN_WORDS, gaTokAtCmdWords, &pCtx);
    EXPECT_TRUE(RESULT_IS_FAIL(nResult));
    EXPECT_EQ(pCtx, nullptr);
    // A factory-default script that cannot be read fails the open too.
    RbfPubInitFromCStr(&sName, "ok.zuc");
    // The third argument names a factory-default script in quotes; one that cannot be read fails
    // with FSA_OPEN_FAIL.
    nResult = TokPubOpen(1, &sName, "\"missing.zuc\"", TOK_PCODE_OPEN_WORDS, gaTokAtCmdWords, &pCtx);
    EXPECT_EQ(nResult, FSA_OPEN_FAIL);
    EXPECT_EQ(pCtx, nullptr);
    // Reopens so the fixture holds an open context again.
    Open(TOK_PCODE_OPEN_WORDS);
}

TEST_F(TokLine, SettingLines)
{
    struct Case {
        const char *line;
        UI16 nResult;
    };
    // Setting lines write no words. The successful ones set $3 as the operator stack size, $4 as
    // the constant stack size, plain 5 as the simple-global maximum and $CMPIF as the #CMPIF mask;
    // keyword case and a space after # do not matter. The rejected values 15 and 257 leave 64 in
    // place.
    const std::vector<Case> cases = {
        {"#set $3, 64", SUCCESS},
        {"# SET $4, 9", SUCCESS},
        {"#SET 5, 2000", SUCCESS},
        {"#Set $CMPIF, 6", SUCCESS},
        {"#SET $3, 64 : A = 1", TOK_UNEXPECTED_TOKEN_IN_CMD},
        {"#SET $3 64", TOK_MISSING_COMMA},
        {"#SET", TOK_EMPTY_EXPRESSION},
        {"#SET $3, 15", TOK_INVALID_TOKENISER_CMDVAL},
        {"#SET $3, 257", TOK_INVALID_TOKENISER_CMDVAL},
        {"#SET $x, 1", TOK_UNKNOWN_TOKENISER_CMDID},
        {"#SET 70000, 1", TOK_INVALID_TOKENISER_CMD},
        {"#SUPERDEF A 1", TOK_UNKNOWN_TOKENISER_CMD},
        {"#", TOK_UNKNOWN_TOKENISER_CMD},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.line);
        std::vector<UI16> words;
        EXPECT_EQ(Compile(tc.line, &words), tc.nResult);
        EXPECT_TRUE(words.empty());
    }
    EXPECT_EQ(mpCtx->mnOpStackSize, 64);
    EXPECT_EQ(mpCtx->mnConstStackSize, 9);
    EXPECT_EQ(mpCtx->mnSimpleGlobalMax, 2000);
    EXPECT_EQ(mpCtx->mnCmpifMask, 6);
}

TEST_F(TokLine, ConditionalLines)
{
    struct Case {
        I32 nMask;
        const char *line;
        UI16 nResult;
        std::vector<UI16> words;
    };
    // Each case sets the mask first. The cases fit a bit test: mask 0 with 3 and mask 1 with 2
    // share no bit, so the rest of the line is skipped and nothing is written; mask 1 with 3
    // shares a bit, so THEN is compiled, writes 0x1001 and fails. A missing colon is a syntax
    // error even when the mask would skip the line.
    const std::vector<Case> cases = {
        {0, "#CMPIF 3 : THEN", SUCCESS, {}},
        {1, "#CMPIF 2 : THEN", SUCCESS, {}},
        {1, "#cmpif 3 : THEN", TOK_NOT_PRIMARY_KEYWORD, {0x1001}},
        {1, "#CMPIF 3", SUCCESS, {}},
        {1, "#CMPIF 3 :", SUCCESS, {}},
        {1, "#CMPIF 2 PRINT 1", TOK_SYNTAX_ERROR, {}},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.line);
        mpCtx->mnCmpifMask = tc.nMask;
        std::vector<UI16> words;
        EXPECT_EQ(Compile(tc.line, &words), tc.nResult);
        EXPECT_EQ(words, tc.words);
    }
}

TEST_F(TokLine, StatementStarts)
{
    struct Case {
        const char *line;
        UI16 nResult;
        std::vector<UI16> words;
    };
    // Blank and comment lines write nothing; every other start shown writes the STATEMENT word
    // 0x1001 before failing, whether it is a secondary keyword such as THEN or lower-case string,
    // an unknown name, or a leading colon.
    const std::vector<Case> cases = {
        {"   ", SUCCESS, {}},
        {"' only a comment", SUCCESS, {}},
        {"   // also a comment", SUCCESS, {}},
        {"THEN", TOK_NOT_PRIMARY_KEYWORD, {0x1001}},
        {"string", TOK_NOT_PRIMARY_KEYWORD, {0x1001}},
        {"x = 1", TOK_UNKNOWN_KEYWORD, {0x1001}},
        {": x", TOK_UNKNOWN_KEYWORD, {0x1001}},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.line);
        std::vector<UI16> words;
        EXPECT_EQ(Compile(tc.line, &words), tc.nResult);
        EXPECT_EQ(words, tc.words);
    }
    // Statements of the later language answer a failure, never success.
    UI16 nResult = Compile("PRINT 1");
    EXPECT_TRUE(RESULT_IS_FAIL(nResult)) << std::hex << nResult;
}

TEST_F(TokLine, AUserFunctionCannotStartAStatement)
{
    SRbfRINGBUF sName;
    RbfPubInitFromCStr(&sName, "f");
    mpCtx->mnFirstLabel = mpCtx->mnPcodeWords;
    ASSERT_EQ(TokPcwWriteLabel(mpCtx, RbfPubCrc16(0xFFFF, &sName), TOKOP_FUNCTION, ZULTYPE_SLONG), SUCCESS);
    std::vector<UI16> words;
    // The label is keyed by the hash of f, and F still matches because the hash ignores letter
    // case; a function, unlike a sub, cannot start a statement.
    EXPECT_EQ(Compile("F", &words), TOK_TOKEN_IS_NOT_SUBROUTINE);
    EXPECT_EQ(words, (std::vector<UI16>{0x1001}));
}

TEST_F(TokLine, EndCheckReportsRoutineBeforeBlock)
{
    // With nothing open the check passes; a nest top of 0 means one block is still open.
    EXPECT_EQ(TokPubCheckEnd(mpCtx), SUCCESS);
    mpCtx->mpNest->mTos = 0;
    EXPECT_EQ(TokPubCheckEnd(mpCtx), TOK_OPEN_CODE_BLOCK);
    mpCtx->msCurrentRoutine.mnLabelPos = 20;
    // Once a routine label position is set, the routine error is reported instead of the
    // open-block error.
    EXPECT_EQ(TokPubCheckEnd(mpCtx), TOK_CANNOT_END_IN_ROUTINE_BLOCK);
    // The finish reports the same and still frees everything.
    EXPECT_EQ(TokPubClose(&mpCtx, false), TOK_CANNOT_END_IN_ROUTINE_BLOCK);
    EXPECT_EQ(mpCtx, nullptr);
}

TEST_F(TokLine, CloseWritesTheEndAndPatchesTheHeader)
{
    // The DIM goes where the next word will be written, and close records this position in header
    // word 5.
    UI16 nDim = mpCtx->mnPcodeWords;
    UI16 nLen = 1;
    mpCtx->msGlobalVars.mnFirst = nDim;
    ASSERT_EQ(TokPcwWriteDim(mpCtx, 0, ZULTYPE_STRING, &nLen, 0x4242), SUCCESS);
    mpCtx->mnComplexGlobalSize = 1;
    mpCtx->mnSimpleGlobalSize = 6;
    ASSERT_EQ(TokPubClose(&mpCtx, false), SUCCESS);
    std::vector<UI16> v = DiskWords("l.zuc");
    // 15 opening words, the 6-word DIM and the 3 end words make 24.
    ASSERT_EQ(v.size(), 15u + 6 + 3);
    // Header words 2 to 6: total 24, simple size 6, complex size 1, the DIM position, and 0xFFFF
    // because no label was set.
    EXPECT_EQ(std::vector<UI16>(v.begin(), v.begin() + 7),
              (std::vector<UI16>{0x90FE, 0x0200, 24, 6, 1, nDim, 0xFFFF}));
    EXPECT_EQ(std::vector<UI16>(v.end() - 3, v.end()), (std::vector<UI16>{0x1001, 0x10FD, 0x10F5}));

    // With the invalidate flag word 0 is cleared.
    Open(TOK_PCODE_OPEN_WORDS);
    ASSERT_EQ(TokPubClose(&mpCtx, true), SUCCESS);
    v = DiskWords("l.zuc");
    // A fresh file closed at once holds 15 + 3 = 18 words; the invalidate flag zeroes word 0 while
    // word 2 still gives the total.
    ASSERT_EQ(v.size(), 18u);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[2], 18);
    Open(TOK_PCODE_OPEN_WORDS);
}

TEST_F(TokLine, EndWordsThatDoNotFitFailTheClose)
{
    // With 0, 1 or 2 words of room the three end words cannot all be written, so close fails with
    // an overrun yet still nulls the context.
    for (UI16 nRoom = 0; nRoom < 3; nRoom++) {
        SCOPED_TRACE(nRoom);
        mpCtx->mnPcodeMaxWords = (UI16)(mpCtx->mnPcodeWords + nRoom);
        EXPECT_EQ(TokPubClose(&mpCtx, false), TOK_PCODE_WRITE_OVERRUN);
        EXPECT_EQ(mpCtx, nullptr);
        Open(TOK_PCODE_OPEN_WORDS);
    }
    // Exactly three words of room is enough for the close to succeed.
    mpCtx->mnPcodeMaxWords = (UI16)(mpCtx->mnPcodeWords + 3);
    EXPECT_EQ(TokPubClose(&mpCtx, false), SUCCESS);
}

TEST(TokLetters, LettersAndTypes)
{
    // Upper-case letters give base types (A and C both 3, B and D both 4, E 16); lower-case
    // letters give the same types plus 0x80.
    const std::pair<char, UI16> aLetters[] = {{'A', 3}, {'C', 3},    {'B', 4},    {'D', 4},    {'E', 16},
                                              {'a', 0x83}, {'c', 0x83}, {'b', 0x84}, {'d', 0x84}, {'e', 0x90}};
    for (const auto &p : aLetters) {
        UI16 nType = 0;
        EXPECT_EQ(TokPubLetterToType(p.first, &nType), SUCCESS);
        EXPECT_EQ(nType, p.second) << p.first;
    }
    // Converting back, 3 and 4 give only C and D, so A and B do not survive a round trip.
    const std::pair<UI16, char> aTypes[] = {{3, 'C'}, {4, 'D'}, {16, 'E'}, {0x83, 'c'}, {0x84, 'd'}, {0x90, 'e'}};
    for (const auto &p : aTypes) {
        char c = 0;
        EXPECT_EQ(TokPubTypeToLetter(p.first, &c), SUCCESS);
        EXPECT_EQ(c, p.second) << p.first;
    }
}

TEST_F(TokLine, RoutineSignatureReadBack)
{
    SRbfRINGBUF sName;
    RbfPubInitFromCStr(&sName, "g");
    UI16 nLabel = mpCtx->mnPcodeWords;
    mpCtx->mnFirstLabel = nLabel;
    // A STRING function g with two locals: address 0 an SLONG, address 1 a STRING by reference.
    ASSERT_EQ(TokPcwWriteLabel(mpCtx, RbfPubCrc16(0xFFFF, &sName), TOKOP_FUNCTION, ZULTYPE_STRING), SUCCESS);
    mpCtx->mpVarChain = &mpCtx->msLocalVars;
    UI16 nLen = 1;
    ASSERT_EQ(TokPcwWriteDim(mpCtx, 0, ZULTYPE_SLONG, &nLen, 0x1111), SUCCESS);
    ASSERT_EQ(TokPcwWriteDim(mpCtx, 1, ZULTYPE_STRING | ZULTYPE_REFTYPE_MASK, &nLen, 0x2222), SUCCESS);
    // Label type, label position, argument count 2 and return type.
    STokCODELABELINFO sInfo = {ETOK_LABEL_TYPE_FUNCTION, nLabel, 2, ZULTYPE_STRING};
    char aLetters[8] = {};
    UI16 aAddr[8] = {};
    EXPECT_EQ(TokPubGetRoutineArgs(mpCtx->mpFile, &sInfo, aLetters, aAddr), SUCCESS);
    // The return type's letter comes first (E), then the arguments in address order: D for the
    // SLONG and e for the string by reference.
    EXPECT_STREQ(aLetters, "EDe");
    EXPECT_EQ(aAddr[1], 0);
    EXPECT_EQ(aAddr[2], 1);

    // What a token names: the user routine (through header word 6), a
    // built-in, a statement keyword, or nothing without a file.
    ASSERT_EQ(TokPcwPatchWord(mpCtx->mpFile, 6, nLabel), 1);
    struct Case {
        const char *token;
        bool fFile;
        UI16 nResult;
        UI32 nKind;
    };
    // Built-ins are found whatever their letter case; IF and THEN are keywords but not built-in
    // routines, and h has no label.
    const std::vector<Case> cases = {
        {"g", true, SUCCESS, ETOK_ROUTINE_USER_FUNCTION},
        {"strlen", true, SUCCESS, ETOK_ROUTINE_BUILTIN_FUNCTION},
        {"UartClose", true, SUCCESS, ETOK_ROUTINE_BUILTIN_SUB},
        {"IF", true, TOK_NOT_BUILTIN_ROUTINE, 0},
        {"THEN", true, TOK_NOT_BUILTIN_ROUTINE, 0},
        {"h", true, TOK_LABEL_MISSING, 0},
        {"g", false, 0xE036, 0},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.token);
        SRbfRINGBUF sLine;
        RbfPubInitFromCStr(&sLine, tc.token);
        STknLINEEXTRACT sEx;
        TknPubInitExtract(&sEx, &sLine);
        ASSERT_EQ(TknPubGetNextToken(&sEx), SUCCESS);
        STokROUTINEINFO sRoutine = {};
        // The kind is compared only on success; failed lookups leave it unchecked.
        EXPECT_EQ(TokPubGetRoutineInfo(tc.fFile ? mpCtx->mpFile : nullptr, &sEx, &sRoutine), tc.nResult);
        if (tc.nResult == SUCCESS) {
            EXPECT_EQ((UI32)sRoutine.meKind, tc.nKind);
        }
    }
}

} // namespace
