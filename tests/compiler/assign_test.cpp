// Assignments and user routine calls compiled end to end.

#include "langtest.h"

using namespace langtest;

namespace {

// x 0, arr 2..9 (SLONG[4]), i 10, u 12 (ULONG); s$ 0, t$ 1.
const std::string kPrelude =
    "DIM x, arr[4], i\n"
    "DIM u AS ULONG\n"
    "DIM s$, t$\n";

// Routines for the calls; their record positions come from the label chain.
const std::string kRoutines =
    "SUB t(v, BYREF w)\n"
    "ENDSUB\n"
    "SUB z()\n"
    "ENDSUB\n"
    "FUNCTION f(n) AS LONG\n"
    "ENDFUNC n\n";

// Position of the n-th routine record along the label chain.
uint16_t LabelPos(const Words &w, int n)
{
    uint16_t pos = w.size() > 6 ? w[6] : 0xFFFF;
    while (n-- > 0 && pos < w.size()) {
        pos = w[pos + 1];
    }
    return pos;
}

TEST(AssignCompile, ScalarAndStringTargets)
{
    EXPECT_EQ(StatementWords(kPrelude, "x = 5"), Cat({Stmt(), Imm(5), PopG(0)}));
    EXPECT_EQ(StatementWords(kPrelude, "u = 0xFFFFFFFF"), Cat({Stmt(), Imm(-1), PopG(12)}));
    uint16_t nBase = 0;
    Words w = StatementWords(kPrelude, "s$ = \"x\" + t$", &nBase);
    EXPECT_EQ(w, Cat({Stmt(), NewString(), {0x00FB, 3, 1, 0x0078}, {0x21CC, (uint16_t)(nBase + 3)},
                      NewRef(1, 1, 16), StrCat(), Drop1(), PopCG(0)}));
}

TEST(AssignCompile, ArrayElementRunsValueThenStoreThroughThreeJumps)
{
    uint16_t nBase = 0;
    // S: JMP E; S+2: the store; X: JMP end; E: the value; JMP S+2.
    Words w = StatementWords(kPrelude, "arr[2] = 7", &nBase);
    uint16_t s = (uint16_t)(nBase + 1);
    Words want = Cat({Stmt(), {0x20F8, (uint16_t)(s + 6)}, PopG(6), {0x20F8, (uint16_t)(s + 11)}, Imm(7),
                      {0x20F8, (uint16_t)(s + 2)}});
    EXPECT_EQ(w, want);
    EXPECT_EQ(StatementWords(kPrelude, "arr(2) = 7"), want);
    EXPECT_EQ(StatementWords(kPrelude, "arr[2) = 7"), want);

    w = StatementWords(kPrelude, "arr[i] = x", &nBase);
    s = (uint16_t)(nBase + 1);
    EXPECT_EQ(w, Cat({Stmt(), {0x20F8, (uint16_t)(s + 9)}, PushG(10), {0x32DD, 2, 4}, {0x20F8, (uint16_t)(s + 13)},
                      PushG(0), {0x20F8, (uint16_t)(s + 2)}}));
}

TEST(AssignCompile, ForLoopVariableMayBeAConstantElement)
{
    // The element arr[1] (address 4) is the loop variable throughout: in
    // the start assignment, the test and the step.
    uint16_t nBase = 0;
    Words w = StatementWords(kPrelude, "FOR arr[1] = 1 TO 3 : NEXT", &nBase);
    const uint16_t f = (uint16_t)(nBase + 1);
    auto at = [f](int n) { return (uint16_t)(f + n); };
    EXPECT_EQ(w, Cat({Stmt(), {0x40F1, at(25), at(35), at(38)}, {0x20F8, at(10)}, PopG(4), {0x20F8, at(15)}, Imm(1),
                      {0x20F8, at(6)}, PushG(4), Imm(3), Op(192), {0x24AE, at(2)}, {0x20AF, at(3)}, PushG(4), Imm(1),
                      Op(ADD), PopG(4), {0x20F8, at(15)}, Stmt(1), {0x20AF, at(1)}}));
}

TEST(AssignCompile, UserCalls)
{
    SCompile full = Compile(kPrelude + kRoutines);
    ASSERT_EQ(full.nExit, 0) << full.sOut;
    const uint16_t nT = LabelPos(full.aWords, 0);
    const uint16_t nZ = LabelPos(full.aWords, 1);
    const uint16_t nF = LabelPos(full.aWords, 2);
    const std::string pre = kPrelude + kRoutines;

    // Arguments first, then the pops into the callee's slots (bit 15), last first.
    EXPECT_EQ(StatementWords(pre, "t(1, x)"),
              Cat({Stmt(), Imm(1), NewRef(0, 1, 4), {0x21E5, 0x8000}, {0x22E8, 0x8000}, {0x20C9, nT}}));
    EXPECT_EQ(StatementWords(pre, "t(1, arr[2])"),
              Cat({Stmt(), Imm(1), Imm(2), NewRef(2, 1, 4), {0x20B1, 4}, {0x21E5, 0x8000}, {0x22E8, 0x8000},
                   {0x20C9, nT}}));
    // A routine without arguments takes "()" only.
    EXPECT_EQ(StatementWords(pre, "z()"), Cat({Stmt(), {0x20C9, nZ}}));
    // A FUNCTION inside an expression.
    EXPECT_EQ(StatementWords(pre, "x = f(3)+1"),
              Cat({Stmt(), Imm(3), {0x22E8, 0x8000}, {0x20CD, nF}, Imm(1), Op(ADD), PopG(0)}));
}

TEST(AssignCompile, ReferenceArgumentsInsideARoutine)
{
    // Assignment through a by-reference argument, and passing it on.
    const std::string pre = kPrelude + "SUB t(v, BYREF w)\nENDSUB\nSUB q(BYREF r)\n";
    EXPECT_EQ(StatementWords(pre, "r = 3", nullptr, "ENDSUB\n"), Cat({Stmt(), Imm(3), {0x22D3, 0}}));
    SCompile full = Compile(pre + "ENDSUB\n");
    ASSERT_EQ(full.nExit, 0) << full.sOut;
    const uint16_t nT = LabelPos(full.aWords, 0);
    EXPECT_EQ(StatementWords(pre, "t(r, r)", nullptr, "ENDSUB\n"),
              Cat({Stmt(), {0x22D6, 0}, {0x21EB, 0}, {0x21E5, 0x8000}, {0x22E8, 0x8000}, {0x20C9, nT}}));
}

struct SFailCase {
    const char *pLines;
    uint16_t nCode;
};

TEST(AssignCompile, FailuresGiveTheirCodes)
{
    const SFailCase aCases[] = {
        {"x = ", 0x0426},         // TOK_EMPTY_EXPRESSION
        {"x 5", 0x043D},          // TOK_MISSING_EQUAL
        {"x[1] = 5", 0x042A},     // TOK_VARIABLE_NOT_AN_ARRAY
        {"arr = 7", 0x043E},      // TOK_MISSING_OPEN_SQUARE_BRACKET
        {"arr[4] = 7", 0x0439},   // TOK_ARRINDEX_OUTOF_RANGE
        {"arr[-1] = 7", 0x0439},
        {"arr[1, 2] = 7", 0x0415}, // TOK_MISSING_CLOSING_SQUARE_BRACKET
        {"arr[1 = 7", 0x0433},    // no "=" operator in an index
        {"arr[1] 7", 0x043D},
        {"s$ = x", 0x0429},       // TOK_TYPE_MISMATCH
        {"x = t$", 0x0429},
        {"t(1)", 0x043C},         // TOK_MISSING_COMMA
        {"t(1, x, 2)", 0x0419},   // TOK_MISSING_CLOSE_BRACKET
        {"t(1, 5)", 0x5006},      // TKS_VARIABLE_UNKNOWN
        {"t(1, u)", 0x0429},
        {"t(u, x)", 0x0429},
        {"t(1, arr)", 0x042B},    // TOK_VARIABLE_IS_ARRAY
        {"z", 0x0418},            // TOK_MISSING_OPEN_BRACKET
        {"z())", 0x0416},         // one ")" is the whole argument list
        {"x = z()", 0x0446},      // TOK_TOKEN_IS_NOT_FUNCTION
        {"s$ = f(1)", 0x0429},
        {"FOR arr[i] = 1 TO 3\nNEXT", 0x045A}, // TOK_VARINDEX_NOT_ALLOWED
    };
    for (const SFailCase &c : aCases) {
        EXPECT_EQ(FailCode(kPrelude + kRoutines + c.pLines + "\n"), c.nCode) << c.pLines;
    }
}

} // namespace
