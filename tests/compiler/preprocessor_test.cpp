// Directive lines, definitions and expansion of the preprocessor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pprpublic.h"
#include "resultcodes.h"

namespace {

// Holds the text of the last file token that the hook received, so tests can check what an
// #INCLUDE line handed on.
std::string gLastInclude;
// The code the hook returns. The include test sets it to a failure code to show that the hook's
// answer becomes the line's result.
UI16 gIncludeAnswer = PPR_ABSORBED_COMMAND;

// Appends both segments of the ring buffer in index order and skips any empty segment. The joined
// text is what the tests compare against.
UI16 RecordingIncludeHook(const SRbfRINGBUF *pFileName)
{
    gLastInclude.clear();
    for (int i = 0; i < 2; i++) {
        if (pFileName->mBuffer[i].mnLen) {
            gLastInclude.append((const char *)pFileName->mBuffer[i].u.mpuData, pFileName->mBuffer[i].mnLen);
        }
    }
    return gIncludeAnswer;
}

// Each test opens a fresh manager with the compiler command group and installs the recording hook,
// so every test starts with no definitions.
class Preprocessor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mgr = PprPubOpen(PPR_CMD_COMPILER);
        ASSERT_NE(mgr, nullptr);
        PprPubSetIncludeHook(mgr, RecordingIncludeHook);
    }
    void TearDown() override
    {
        // Closing takes the handle's address so it can clear the caller's pointer, and the next
        // line checks that it did.
        PprPubClose(&mgr);
        EXPECT_EQ(mgr, nullptr);
    }
    // Code of the line; *out the text handed on.
    UI16 Line(const std::string &in, std::string *out = nullptr)
    {
        // The input is kept in the fixture's buf so its text lives on after this call returns.
        buf = in;
        const char *res = nullptr;
        UI16 rc = PprPubProcessCLine(mgr, buf.c_str(), &res);
        // A null result is shown as "<null>", so a comparison fails visibly instead of building a
        // string from a null pointer.
        if (out) {
            *out = res ? res : "<null>";
        }
        return rc;
    }
    std::string Expand(const std::string &in)
    {
        std::string out;
        // Only for lines that pass through as text. A directive or an error fails the expectation.
        EXPECT_EQ(Line(in, &out), SUCCESS) << in;
        return out;
    }
    void Define(const std::string &line)
    {
        // A definition must be absorbed, that is, taken as a directive and not passed on as text.
        ASSERT_EQ(Line(line), PPR_ABSORBED_COMMAND) << line;
    }
    SPprMANAGER *mgr = nullptr;
    std::string buf;
};

TEST_F(Preprocessor, NothingDefinedLeavesLinesAlone)
{
    EXPECT_EQ(Expand("   x   =   1   ' c"), "   x   =   1   ' c");
    EXPECT_EQ(Expand("\"unterminated"), "\"unterminated");
}

TEST_F(Preprocessor, ExpandsDefinedTokens)
{
    Define("#DEFINE MAX 10");
    Define("#DEFINE A B");
    Define("#DEFINE B 7");
    Define("#define X 5 // five");
    Define("#DEFINE Y   5   ");
    Define("#DEFINE E");
    Define("#MACRO M a + b");
    struct Case
    {
        const char *in;
        const char *out;
    };
    // Expansion repeats until nothing defined is left, so A becomes B and then 7. Values exclude a
    // trailing // comment and padding. Where a name was replaced, runs of blanks shrink to one and
    // trailing blanks go, but a line with nothing to replace keeps its spacing. #CMPIF lines are
    // expanded, while #SET, #SUPERDEF and unknown directives pass through as they are.
    const Case cases[] = {
        {"x = MAX+1", "x = 10+1"},
        {"x = max", "x = max"},
        {"print \"MAX\"", "print \"MAX\""},
        {"y=A", "y=7"},
        {"X Y", "5 5"},
        {"E", ""},
        {"z = M ' note", "z = a + b"},
        {"   x   =   MAX   ", " x = 10"},
        {"   x   =   1   ", "   x   =   1   "},
        {"#CMPIF MAX", "#CMPIF 10"},
        {"#SET $3, MAX", "#SET $3, MAX"},
        {"#SUPERDEF Q 1", "#SUPERDEF Q 1"},
        {"# what MAX", "# what MAX"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Expand(c.in), c.out) << c.in;
    }
}

TEST_F(Preprocessor, DefinitionRules)
{
    struct Case
    {
        const char *line;
        UI16 code;
    };
    // The cases run in order. Repeating a definition with the same value is accepted, but a
    // different value is refused until #UNDEF. Undefining an unknown name is still absorbed. A
    // name may not start with a digit or contain $.
    const Case cases[] = {
        {"#DEFINE X 1", PPR_ABSORBED_COMMAND},
        {"#DEFINE X 1", PPR_ABSORBED_COMMAND},
        {"#DEFINE X 2", PPR_DEFINE_VALUE_DIFF},
        {"#UNDEF X", PPR_ABSORBED_COMMAND},
        {"#DEFINE X 2", PPR_ABSORBED_COMMAND},
        {"#undef Y", PPR_ABSORBED_COMMAND},
        {"#DEFINE 1X 5", PPR_INVALID_DEFINE_NAME},
        {"#DEFINE A$ 5", PPR_INVALID_DEFINE_NAME},
        {"#DEFINE", PPR_MISSING_NAME},
        {"#UNMAC", PPR_MISSING_NAME},
        {"#DEFINE _ok9 \"v", PPR_ABSORBED_COMMAND},
        {"#DEFINE S \"abc", PPR_ABSORBED_COMMAND},
        // Names are separate per list, and matched with letter case.
        {"#MACRO X 3", PPR_ABSORBED_COMMAND},
        {"#DEFINE x 9", PPR_ABSORBED_COMMAND},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Line(c.line), c.code) << c.line;
    }
    // X gives the define's 2, not the macro's 3, and the lowercase x gives its own define 9.
    EXPECT_EQ(Expand("X x"), "2 9");
    // A value that ends in a broken literal runs to the line end.
    EXPECT_EQ(Line("S"), TKN_UNTERMINATED_STRING);
}

TEST_F(Preprocessor, IncludeHandsTheTokenToTheHook)
{
    // Only the first token after the directive reaches the hook, quotes included; "rest" is
    // dropped.
    EXPECT_EQ(Line("#INCLUDE \"a.b\" rest"), PPR_ABSORBED_COMMAND);
    EXPECT_EQ(gLastInclude, "\"a.b\"");
    // Unquoted, the token stops at the dot, so the hook sees only "a".
    EXPECT_EQ(Line("#include a.b"), PPR_ABSORBED_COMMAND);
    EXPECT_EQ(gLastInclude, "a");
    gIncludeAnswer = PPR_INCLUDE_FILE_MISSING;
    EXPECT_EQ(Line("#INCLUDE \"missing\""), PPR_INCLUDE_FILE_MISSING);
    gIncludeAnswer = PPR_ABSORBED_COMMAND;
    // With no hook installed, every include reports the file as missing.
    PprPubSetIncludeHook(mgr, nullptr);
    EXPECT_EQ(Line("#INCLUDE \"x\""), PPR_INCLUDE_FILE_MISSING);
}

TEST_F(Preprocessor, ExpansionStaysBounded)
{
    // A name that expands to itself never settles.
    Define("#DEFINE X X");
    EXPECT_EQ(Line("a = X"), PPR_EXPANSION_OVERRUN);
    // Nor does a cycle through two names.
    Define("#DEFINE P Q");
    Define("#DEFINE Q P");
    EXPECT_EQ(Line("P"), PPR_EXPANSION_OVERRUN);
    // A chain of ordinary depth still works.
    for (char c = 'a'; c < 'j'; c++) {
        // Nine steps, from a through i, resolve "a" to "j".
        Define(std::string("#DEFINE ") + c + " " + (char)(c + 1));
    }
    EXPECT_EQ(Expand("a"), "j");
    // Growth past 1024 bytes.
    Define("#DEFINE BIG " + std::string(600, 'z'));
    EXPECT_EQ(Expand("BIG").size(), 600u);
    // Two copies and a blank make 1201 bytes, which is past the 1024-byte limit on expanded text.
    EXPECT_EQ(Line("BIG BIG"), PPR_EXPANSION_OVERRUN);
    // Input of exactly 1024 bytes is accepted; one byte more is refused before any expansion.
    EXPECT_EQ(Line(std::string(1024, 'w')), SUCCESS);
    EXPECT_EQ(Line(std::string(1025, 'w')), PPR_LINE_TOO_BIG);
}

TEST(PreprocessorMask, DisabledGroupsPassThrough)
{
    SPprMANAGER *mgr = PprPubOpen(PPR_CMD_INCLUDE);
    ASSERT_NE(mgr, nullptr);
    const char *out = nullptr;
    // With only the include group enabled, a #DEFINE line is neither absorbed nor stored but
    // returned unchanged with SUCCESS.
    EXPECT_EQ(PprPubProcessCLine(mgr, "#DEFINE A 1", &out), SUCCESS);
    EXPECT_STREQ(out, "#DEFINE A 1");
    PprPubClose(&mgr);
    // A second close on the handle the first close cleared.
    PprPubClose(&mgr);
    EXPECT_EQ(PprPubProcessCLine(nullptr, "x", &out), PPR_NOT_OPEN);
}

TEST(PreprocessorDefines, AddAndRemoveDirectly)
{
    SPprMANAGER *mgr = PprPubOpen(0xF);
    ASSERT_NE(mgr, nullptr);
    SRbfRINGBUF name, value, empty;
    RbfPubInitFromCStr(&name, "N");
    RbfPubInitFromCStr(&value, "v");
    RbfPubClear(&empty);
    // An empty name is refused on add and on remove alike.
    EXPECT_EQ(PprPubAddDefine(mgr, PPR_DEFTYPE_SUPERDEF, &empty, &value), PPR_DEFNAME_EMPTY);
    EXPECT_EQ(PprPubRemoveDefine(mgr, PPR_DEFTYPE_SUPERDEF, &empty), PPR_DEFNAME_EMPTY);
    EXPECT_EQ(PprPubAddDefine(mgr, PPR_DEFTYPE_SUPERDEF, &name, &value), SUCCESS);
    ASSERT_NE(mgr->mpSuperDefs, nullptr);
    EXPECT_STREQ(mgr->mpSuperDefs->mpDefValue, "v");
    // The only definition in the list has no successor.
    EXPECT_EQ(PprPubNextDefine(mgr, mgr->mpSuperDefs), nullptr);
    EXPECT_EQ(PprPubRemoveDefine(mgr, PPR_DEFTYPE_SUPERDEF, &name), SUCCESS);
    EXPECT_EQ(mgr->mpSuperDefs, nullptr);
    EXPECT_EQ(PprPubAddDefine(nullptr, 0, &name, &value), PPR_NOT_OPEN);
    EXPECT_EQ(PprPubClearDefines(nullptr), PPR_NOT_OPEN);
    PprPubClose(&mgr);
}

} // namespace
