// Keyword, operator and name lookups, including the chain walks over a
// compiled file built word by word.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "resultcodes.h"
#include "tkspublic.h"
#include "tokpublic.h"
#include "zultypes.h"

namespace {

// A context whose line extract sits on the first token of a line.
struct LineCtx
{
    // Zeroes the context and marks the label and variable chains with 0xFFFF. That value stands
    // for an empty chain, as the last check of RoutinesAlongTheLabelChain shows.
    explicit LineCtx(const std::string &text) : text(text)
    {
        memset(&ctx, 0, sizeof(ctx));
        ctx.mnMagicNumber = TOK_CONTEXT_MAGIC;
        ctx.mnFirstLabel = 0xFFFF;
        ctx.msGlobalVars = {0xFFFF, 0xFFFF};
        ctx.msLocalVars = {0xFFFF, 0xFFFF};
        // The ring buffer is set up from the member text, not the constructor argument.
        RbfPubInitFromBuf(&line, this->text.data(), (UI16)this->text.size());
        TknPubInitExtract(&ctx.msLineExtract, &line);
    }
    STknLINEEXTRACT *Next()
    {
        // Each call advances the extract to the next token and expects that to succeed.
        EXPECT_EQ(TknPubGetNextToken(&ctx.msLineExtract), SUCCESS);
        return &ctx.msLineExtract;
    }
    std::string text;
    SRbfRINGBUF line;
    STokCONTEXT ctx;
};

TEST(Lookup, KeywordsIgnoreLetterCase)
{
    struct Case
    {
        std::string word;
        UI16 number;
    };
    // A number of 0 means not a keyword: near misses, a 300-character word and a quoted word all
    // give 0 and no keyword entry.
    const Case cases[] = {
        {"print", 32}, {"Print", 32}, {"PRINT", 32}, {"PRINTX", 0}, {"PRIN", 0}, {"mid$", 16},
        {"blegetconnhandlefromaddr", 283}, {"x", 0}, {std::string(300, 'P'), 0}, {"\"AS\"", 0},
    };
    for (const Case &c : cases) {
        LineCtx lc(c.word);
        STknLINEEXTRACT *ex = lc.Next();
        EXPECT_EQ(TokExtKeywordEnum(ex), c.number) << c.word;
        EXPECT_EQ(TokExtFindKeyword(ex) != nullptr, c.number != 0) << c.word;
    }
    // A line of spaces still yields a token that matches no keyword.
    LineCtx empty("   ");
    EXPECT_EQ(TokExtFindKeyword(empty.Next()), nullptr);
}

TEST(Lookup, OperatorIdsDependOnWhatIsExpected)
{
    struct Case
    {
        const char *tok;
        bool operand;
        I16 id;
    };
    // The same symbol gets a different id depending on whether an operand is expected: "-" is 2
    // before an operand and 8 after one. Symbols that are not operators here, such as "=", "<>"
    // and "and", give -1.
    const Case cases[] = {
        {"-", true, 2},   {"-", false, 8},  {"+", true, 3},  {"+", false, 7}, {"!", false, 0},
        {"~", false, 1},  {"(", true, 23},  {")", false, 24}, {"*", true, 4}, {"<=", false, 12},
        {"||", false, 22}, {"=", false, -1}, {"<>", true, -1}, {"and", false, -1},
    };
    for (const Case &c : cases) {
        SRbfRINGBUF t;
        RbfPubInitFromCStr(&t, c.tok);
        EXPECT_EQ(TokExtGetOperatorId(&t, c.operand), c.id) << c.tok << " " << c.operand;
    }
    SRbfRINGBUF minus;
    RbfPubInitFromCStr(&minus, "-");
    // The same "-" is found as 8 when the second argument is 4, and not found when it is 9.
    EXPECT_EQ(TokExtFindOperator(&minus, 4, 22), 8);
    EXPECT_EQ(TokExtFindOperator(&minus, 9, 22), -1);
}

TEST(Lookup, OptionalTypeKeyword)
{
    struct Case
    {
        const char *text;
        UI16 type;
        bool consumed;
    };
    // 7 is the default, returned when no type keyword starts the line. LONG and integer both give
    // SLONG.
    const Case cases[] = {
        {"LONG x", ZULTYPE_SLONG, true},   {"integer x", ZULTYPE_SLONG, true},
        {"ULONG x", ZULTYPE_ULONG, true},  {"String s$", ZULTYPE_STRING, true},
        {"x", 7, false},                   {"DIM", 7, false},
        {"", 7, false},
    };
    for (const Case &c : cases) {
        LineCtx lc(std::string(" ") + c.text);
        UI16 type = 0;
        EXPECT_EQ(TokExtGetOptionalType(&lc.ctx, &type, 7), SUCCESS) << c.text;
        EXPECT_EQ(type, c.type) << c.text;
        // The leading space means an offset still at 0 shows that nothing was taken when no type
        // keyword was found.
        EXPECT_EQ(lc.ctx.msLineExtract.mnOffset != 0, c.consumed) << c.text;
    }
    LineCtx bad("\"open");
    UI16 type = 9;
    // An unterminated string is an error, and the type is set to 0 instead of the default.
    EXPECT_EQ(TokExtGetOptionalType(&bad.ctx, &type, 7), TKN_UNTERMINATED_STRING);
    EXPECT_EQ(type, 0);
}

TEST(Lookup, BuiltinFunctions)
{
    struct Case
    {
        const char *word;
        UI16 code;
        UI16 retType;
    };
    // Only real functions succeed and report a return type. A subroutine, a keyword that cannot
    // start an expression, and a statement keyword each give their own code.
    const Case cases[] = {
        {"STRLEN", SUCCESS, ZULTYPE_SLONG},
        {"LEFT$", SUCCESS, ZULTYPE_STRING},
        {"RESET", TOK_IS_SUBROUTINE, 0},
        {"THEN", TOK_UNEXPECTED_TOKEN_IN_EXPR, 0},
        {"PRINT", GENERIC_FAIL, 0},
    };
    for (const Case &c : cases) {
        LineCtx lc(c.word);
        lc.Next();
        const STokPRIMKEYINFO *info = nullptr;
        EXPECT_EQ(TokExtGetBuiltinFunc(&lc.ctx, &info), c.code) << c.word;
        if (c.code == SUCCESS) {
            ASSERT_NE(info, nullptr);
            UI16 type = 0xAA;
            EXPECT_EQ(TokExtGetFuncReturnType(&lc.ctx, &lc.ctx.msLineExtract, &type), SUCCESS);
            EXPECT_EQ(type, c.retType) << c.word;
        }
    }
    LineCtx user("myfunc");
    user.Next();
    const STokPRIMKEYINFO *info = nullptr;
    // A name that is no keyword at all gives TOK_UNKNOWN_KEYWORD, not GENERIC_FAIL.
    EXPECT_EQ(TokExtGetBuiltinFunc(&user.ctx, &info), TOK_UNKNOWN_KEYWORD);
}

TEST(Lookup, PositionSaveAndRestore)
{
    LineCtx lc("a + b");
    lc.Next();
    UI16 saved = TokExtGetPosition(&lc.ctx.msLineExtract);
    lc.Next();
    EXPECT_EQ(TokExtSetPosition(&lc.ctx.msLineExtract, saved), SUCCESS);
    EXPECT_EQ(lc.ctx.msLineExtract.mnOffset, saved);
    EXPECT_EQ(TokExtSetPosition(&lc.ctx.msLineExtract, 4), SUCCESS);
    // The line "a + b" has five characters: position 4 is accepted, 5 is rejected.
    EXPECT_EQ(TokExtSetPosition(&lc.ctx.msLineExtract, 5), TOK_INVALID_LINE_POSITION);
    EXPECT_EQ(TokExtRoundUpEven(7), 8);
    EXPECT_EQ(TokExtRoundUpEven(8), 8);
}

// Gives the hash of a name as the tokenizer computes it. The records below store it in their
// search-hash word.
UI16 Hash(const char *name)
{
    SRbfRINGBUF v;
    RbfPubInitFromCStr(&v, name);
    return TknPubTokenHash(&v);
}

// A compiled file of records linked into chains, written word by word.
class ChainFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/lookup_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        path = dir + "/chains.zuc";
        SRbfRINGBUF name;
        RbfPubInitFromCStr(&name, path.c_str());
        UI16 rc = 0;
        // The file is opened read-write so that the records written below can be read back by the
        // lookups.
        file = FsaPubOpen(1, &name, FSA_OPENMODE_READWRITE, 0x1000, &rc);
        ASSERT_NE(file, nullptr) << rc;
        // 0..1 padding; SUB at 2; FUNCTION at 9; globals at 17, 23; local at 29.
        std::vector<PCODE> w = {0, 0};
        // Each record holds its opcode, the offset of the next record in its chain, and the name
        // hash. 9 links SUB go to FUNCTION calc, and 0xFFFF ends that chain. go takes 2 arguments;
        // calc ends with its return type.
        w.insert(w.end(), {TOK_SUB_WORD0, 9, Hash("go"), 2, 0, 0, 0});
        w.insert(w.end(), {TOK_FUNCTION_WORD0, 0xFFFF, Hash("calc"), 1, 0, 0, 0, ZULTYPE_STRING});
        // The global chain runs from x at 17 to arr at 23. The words after the hash give the
        // address (4 and 6), the type and the array length.
        w.insert(w.end(), {TOK_DIM_WORD0, 23, Hash("x"), 4, ZULTYPE_SLONG, 1});
        w.insert(w.end(), {TOK_DIM_WORD0, 0xFFFF, Hash("arr"), 6, ZULTYPE_ULONG, 10});
        // The local chain holds only this x, at address 0 with type STRING, so it can be told
        // apart from the global x.
        w.insert(w.end(), {TOK_DIM_WORD0, 0xFFFF, Hash("x"), 0, ZULTYPE_STRING, 1});
        ASSERT_EQ(FsaPubWrite(file, w.data(), (UI16)w.size(), 2), w.size());
        // 35 words. The tests check that lookups leave the file position here.
        end = (UI16)w.size();
        memset(&ctx, 0, sizeof(ctx));
        ctx.mnMagicNumber = TOK_CONTEXT_MAGIC;
        ctx.mpFile = file;
        ctx.mnFirstLabel = 2;
        ctx.msGlobalVars = {17, 23};
        // Each pair holds the first and last record of its chain. The local chain has a single
        // record, so both are 29.
        ctx.msLocalVars = {29, 29};
    }
    void TearDown() override
    {
        FsaPubClose(&file);
        unlink(path.c_str());
        rmdir(dir.c_str());
    }
    void On(const char *word)
    {
        // text keeps the word that line is built from.
        text = word;
        RbfPubInitFromCStr(&line, text.c_str());
        TknPubInitExtract(&ctx.msLineExtract, &line);
        ASSERT_EQ(TknPubGetNextToken(&ctx.msLineExtract), SUCCESS);
    }
    std::string dir, path, text;
    SRbfRINGBUF line;
    SFsaFILE *file = nullptr;
    UI16 end = 0;
    STokCONTEXT ctx;
};

TEST_F(ChainFile, RoutinesAlongTheLabelChain)
{
    STokCODELABELINFO info;
    // Lookup ignores letter case: "GO" finds the record hashed from "go".
    On("GO");
    ASSERT_EQ(TokExtFindLabel(&ctx, &ctx.msLineExtract, &info), SUCCESS);
    EXPECT_EQ(info.eType, ETOK_LABEL_TYPE_SUB);
    EXPECT_EQ(info.mLabelOffset, 2);
    EXPECT_EQ(info.mNumArgs, 2);
    // The search leaves the file position back at the end of the file.
    EXPECT_EQ(TksPubGetFilePos(file), end);

    On("calc");
    ASSERT_EQ(TokExtFindLabel(&ctx, &ctx.msLineExtract, &info), SUCCESS);
    EXPECT_EQ(info.eType, ETOK_LABEL_TYPE_FUNCTION);
    EXPECT_EQ(info.mLabelOffset, 9);
    EXPECT_EQ(info.mRetType, ZULTYPE_STRING);
    UI16 type = 0;
    EXPECT_EQ(TokExtGetFuncReturnType(&ctx, &ctx.msLineExtract, &type), SUCCESS);
    EXPECT_EQ(type, ZULTYPE_STRING);

    On("go");
    // go is a SUB, so asking for its return type fails.
    EXPECT_EQ(TokExtGetFuncReturnType(&ctx, &ctx.msLineExtract, &type), TOK_TOKEN_IS_NOT_FUNCTION);
    On("nowhere");
    EXPECT_EQ(TokExtFindLabel(&ctx, &ctx.msLineExtract, &info), TOK_LABEL_MISSING);
    EXPECT_EQ(TksPubGetFilePos(file), end);
    // An empty chain is answered without reading the file.
    ctx.mnFirstLabel = 0xFFFF;
    On("go");
    EXPECT_EQ(TokExtFindLabel(&ctx, &ctx.msLineExtract, &info), TOK_LABEL_MISSING);
}

TEST_F(ChainFile, LocalsHideGlobals)
{
    STokVARDEF var;
    On("X");
    ASSERT_EQ(TokExtFindVariable(&ctx, &ctx.msLineExtract, &var), SUCCESS);
    EXPECT_EQ(var.mMemSpace, ZULVARSPACE_GLOBAL);
    EXPECT_EQ(var.mAddress, 4);
    EXPECT_EQ(var.mVarType, ZULTYPE_SLONG);

    // Setting the current routine to the SUB at 2 makes the local chain be searched first, so the
    // local x (STRING) hides the global x (SLONG).
    ctx.msCurrentRoutine.mnLabelPos = 2;
    ASSERT_EQ(TokExtFindVariable(&ctx, &ctx.msLineExtract, &var), SUCCESS);
    EXPECT_EQ(var.mMemSpace, ZULVARSPACE_LOCAL);
    EXPECT_EQ(var.mVarType, ZULTYPE_STRING);

    // Not local: the global chain is searched next.
    On("arr");
    ASSERT_EQ(TokExtFindVariable(&ctx, &ctx.msLineExtract, &var), SUCCESS);
    EXPECT_EQ(var.mMemSpace, ZULVARSPACE_GLOBAL);
    EXPECT_EQ(var.mArrayLength, 10);

    On("y");
    // A name in neither chain gives TKS_VARIABLE_UNKNOWN, and the file position is still left at
    // the end.
    EXPECT_EQ(TokExtFindVariable(&ctx, &ctx.msLineExtract, &var), TKS_VARIABLE_UNKNOWN);
    EXPECT_EQ(TksPubGetFilePos(file), end);
}

} // namespace
