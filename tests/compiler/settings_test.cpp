// Ranges, lookups and setters of the #SET compiler settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "resultcodes.h"
#include "tokpublic.h"

namespace {

// Every test starts from this context so that setters act on known fields: all zero except the
// magic number and the default argument flags, which the setter test below expects to read 2.
STokCONTEXT Blank()
{
    STokCONTEXT ctx;
    memset(&ctx, 0, sizeof(ctx));
    ctx.mnMagicNumber = TOK_CONTEXT_MAGIC;
    ctx.mnArgFlags = TOK_DEFAULT_ARG_FLAGS;
    return ctx;
}

TEST(Settings, TableHoldsElevenSettingsInOrder)
{
    UI16 n = 0;
    // The table ends at the first entry whose id is 0; the check inside the loop requires the ids
    // to run 1, 2, 3 and onward with no gaps.
    while (gaTokCmds[n].mnCmdId != 0) {
        EXPECT_EQ(gaTokCmds[n].mnCmdId, n + 1);
        n++;
    }
    EXPECT_EQ(n, 11);
    // Ids 0 and 12 fall outside the eleven entries, so both lookups must find nothing.
    EXPECT_EQ(TokCmdFindById(0), nullptr);
    EXPECT_EQ(TokCmdFindById(12), nullptr);
    ASSERT_NE(TokCmdFindById(11), nullptr);
    EXPECT_STREQ(TokCmdFindById(11)->mpCmdName, "$cmpif");
}

TEST(Settings, RangesAreInclusiveAndCheckedBeforeTheSetter)
{
    struct Case
    {
        UI16 id;
        I32 value;
        UI16 code;
    };
    // Each bound is tested on both sides. For example, $3 accepts 16 and 256 but refuses 15 and
    // 257, so both ends of its range count as valid.
    const Case cases[] = {
        {3, 16, SUCCESS},          {3, 256, SUCCESS},
        {3, 15, TOK_INVALID_TOKENISER_CMDVAL}, {3, 257, TOK_INVALID_TOKENISER_CMDVAL},
        {1, 2, TOK_INVALID_TOKENISER_CMDVAL},  {1, -1, TOK_INVALID_TOKENISER_CMDVAL},
        {4, 3, TOK_INVALID_TOKENISER_CMDVAL},  {4, 4, SUCCESS},
        {5, 65535, SUCCESS},       {5, 65536, TOK_INVALID_TOKENISER_CMDVAL},
        {7, 1, TOK_INVALID_TOKENISER_CMDVAL},  {8, 2, SUCCESS},
        {9, 32767, SUCCESS},       {10, 32768, TOK_INVALID_TOKENISER_CMDVAL},
        {11, -1, SUCCESS},         {11, (-2147483647 - 1), SUCCESS},
        {11, 134217727, SUCCESS},  {11, 134217728, TOK_INVALID_TOKENISER_CMDVAL},
        {0, 1, TOK_UNKNOWN_TOKENISER_CMDID},   {12, 5, TOK_UNKNOWN_TOKENISER_CMDID},
    };
    for (const Case &c : cases) {
        STokCONTEXT ctx = Blank();
        // A known nonzero size is set first, so a refusal of $3 can be shown to leave the field
        // untouched.
        ctx.mnOpStackSize = 32;
        EXPECT_EQ(TokCmdExecute(&ctx, c.id, c.value), c.code) << c.id << " " << c.value;
        // If the setter ran before the range check, a refused $3 value such as 257 would replace
        // the 32 here.
        if (c.id == 3 && c.code != SUCCESS) {
            EXPECT_EQ(ctx.mnOpStackSize, 32);  // unchanged after a refusal
        }
    }
}

TEST(Settings, SettersReachTheirFields)
{
    STokCONTEXT ctx = Blank();
    const UI16 *fields[] = {&ctx.mnOpStackSize, &ctx.mnConstStackSize, &ctx.mnSimpleGlobalMax,
                            &ctx.mnComplexGlobalMax, &ctx.mnSimpleLocalMax, &ctx.mnComplexLocalMax,
                            &ctx.mnSimpleArrayMax, &ctx.mnComplexArrayMax};
    // Ids 3 to 10 map in order onto the eight fields above, through index id - 3. For example, id
    // 3 writes 43 into mnOpStackSize and id 10 writes 50 into mnComplexArrayMax.
    for (UI16 id = 3; id <= 10; id++) {
        I32 value = 40 + id;
        ASSERT_EQ(TokCmdExecute(&ctx, id, value), SUCCESS);
        EXPECT_EQ(*fields[id - 3], value) << id;
    }
    ASSERT_EQ(TokCmdExecute(&ctx, 11, 5), SUCCESS);
    EXPECT_EQ(ctx.mnCmpifMask, 5);

    // $1 and $2 each own one bit of the argument flags.
    EXPECT_EQ(ctx.mnArgFlags, 2);
    // $1 sets the bit worth 1, taking the flags from 2 to 3. $2 with value 0 then clears the bit
    // worth 2, leaving 1.
    ASSERT_EQ(TokCmdExecute(&ctx, 1, 1), SUCCESS);
    EXPECT_EQ(ctx.mnArgFlags, 3);
    ASSERT_EQ(TokCmdExecute(&ctx, 2, 0), SUCCESS);
    EXPECT_EQ(ctx.mnArgFlags, 1);
    ASSERT_EQ(TokCmdExecute(&ctx, 1, 0), SUCCESS);
    EXPECT_EQ(ctx.mnArgFlags, 0);
}

TEST(Settings, FindByNameIgnoresLetterCase)
{
    struct Case
    {
        const char *name;
        UI16 code;
        UI16 id;
    };
    const Case cases[] = {
        {"$1", SUCCESS, 1},     {"$10", SUCCESS, 10},   {"$CMPIF", SUCCESS, 11},
        {"$cmpIF", SUCCESS, 11}, {"$11", TOK_UNKNOWN_TOKENISER_CMDID, 0},
        {"$x", TOK_UNKNOWN_TOKENISER_CMDID, 0}, {"$", TOK_UNKNOWN_TOKENISER_CMDID, 0},
    };
    for (const Case &c : cases) {
        STokCONTEXT ctx = Blank();
        // TokCmdFindByName reads the current token of the context's line extractor, so the name is
        // loaded into a ring buffer and its first token is fetched before the lookup.
        SRbfRINGBUF line;
        RbfPubInitFromCStr(&line, c.name);
        TknPubInitExtract(&ctx.msLineExtract, &line);
        ASSERT_EQ(TknPubGetNextToken(&ctx.msLineExtract), SUCCESS);
        // When the lookup fails, the id must keep its starting 0.
        UI16 id = 0;
        EXPECT_EQ(TokCmdFindByName(&ctx, &id), c.code) << c.name;
        EXPECT_EQ(id, c.id) << c.name;
    }
}

// Setting lines and definitions through the whole compile.
TEST(Settings, SettingLinesThroughTheCompiler)
{
    struct Case
    {
        const char *source;
        int exitCode;
        const char *codeName;
    };
    const Case cases[] = {
        {"#SET $3, 16\n#set $3, 256\n", 0, nullptr},
        {"#SET $3, 257\n", 1, "TOK_INVALID_TOKENISER_CMDVAL"},
        {"#SET $x, 1\n", 1, "TOK_UNKNOWN_TOKENISER_CMDID"},
        {"#SET 12, 1\n", 1, "TOK_UNKNOWN_TOKENISER_CMDID"},
        {"#SET $cmpif, -1\n", 0, nullptr},
        {"#SET $cmpif, 134217728\n", 1, "TOK_INVALID_TOKENISER_CMDVAL"},
        // The mask leaves out the statements of a #CMPIF line.
        {"#SET 11, 5\n#DEFINE BIT 2\n#CMPIF BIT : PRINT 1\n", 0, nullptr},
        {"#DEFINE X X\nX\n", 1, "PPR_EXPANSION_OVERRUN"},
    };
    // The process id in the directory name keeps separate test runs from sharing files.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("settings_e2e_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    for (const Case &c : cases) {
        std::ofstream(dir / "s.qrl") << c.source;
        // An s.zuc left over from the previous case is removed, so the existence checks below
        // reflect only this compile.
        std::filesystem::remove(dir / "s.zuc");
        // The compiler runs inside the directory and its printed output goes to out.txt for the
        // checks below.
        std::string cmd = "cd '" + dir.string() + "' && '" SCRIVEL_EXE "' s.qrl > out.txt";
        int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << c.source;
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << c.source;
        std::stringstream out;
        out << std::ifstream(dir / "out.txt").rdbuf();
        if (c.codeName != nullptr) {
            // A failing case must print the result code's name after ") " and must leave no s.zuc
            // behind.
            EXPECT_NE(out.str().find(std::string(") ") + c.codeName), std::string::npos) << out.str();
            EXPECT_FALSE(std::filesystem::exists(dir / "s.zuc")) << c.source;
        } else {
            EXPECT_TRUE(std::filesystem::exists(dir / "s.zuc")) << c.source;
        }
    }
    std::filesystem::remove_all(dir);
}

} // namespace
