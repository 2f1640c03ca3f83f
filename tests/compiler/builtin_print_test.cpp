// Built-in routine calls, PRINT and SPRINT, BP and STOP compiled end to end.

#include "langtest.h"

using namespace langtest;

namespace {

// a 0, b 2, u 4 (ULONG); s$ 0, b$ 1, ts$ 2..3.
const std::string kPrelude =
    "DIM a, b\n"
    "DIM u AS ULONG\n"
    "DIM s$, b$, ts$[2]\n";

// A statement line with the words expected after the STATEMENT word, which each check adds itself
// through Cat({Stmt(), ...}).
struct SWordsCase {
    const char *pLine;
    Words aWant; // after the STATEMENT word
};

// Expected words for b$ as a PRINT or SPRINT item: a new string, a reference to b$ (slot 1, type
// code 16), then StrCat and Drop1.
const Words kStringB = Cat({NewString(), NewRef(1, 1, 16), StrCat(), Drop1()});

TEST(BuiltinCompile, CallsWriteArgumentsThenTheCall)
{
    // Arguments come left to right before one three-word call. RAND and RANDSEED use 0x30D0 and
    // 0x30D1, other statements use 0x30F9, and calls inside expressions use 0x30FA. An array
    // argument pushes its index, then the reference, then 0x20B1 with the array's length, 2 for
    // ts$.
    const SWordsCase aCases[] = {
        {"UARTCLOSE()", {0x30F9, 0x0006, 0x0000}},
        {"RANDSEED(5)", Cat({Imm(5), {0x30D1, 0x0000, 0x0002}})},        // second bank
        {"GPIOWRITE(1, a)", Cat({Imm(1), PushG(0), {0x30F9, 0x0011, 0x0004}})},
        {"STRSHIFTLEFT(s$, 2)", Cat({NewRef(0, 1, 16), Imm(2), {0x30F9, 0x0002, 0x0102}})},
        {"STRSHIFTLEFT(ts$[1], 2)", Cat({Imm(1), NewRef(2, 1, 16), {0x20B1, 2}, Imm(2), {0x30F9, 0x0002, 0x0102}})},
        {"a = RAND()", Cat({{0x30D0, 0x0001, 0x0000}, PopG(0)})},
        {"a = STRLEN(s$) + 1", Cat({NewRef(0, 1, 16), {0x30FA, 0x0000, 0x0100}, Imm(1), Op(ADD), PopG(0)})},
        {"a = ABS(a-1)", Cat({PushG(0), Imm(1), Op(SUBTRACT), {0x30FA, 0x0008, 0x0002}, PopG(0)})},
        {"a = MAX(ABS(b), (2))", Cat({PushG(2), {0x30FA, 0x0008, 0x0002}, Imm(2), {0x30FA, 0x0007, 0x0004}, PopG(0)})},
        {"STOP", {0x108A}},
        {"BP 3", {0x20FF, 3}},
        {"BP 3 :", {0x20FF, 3}},
        {"BP 65535", {0x20FF, 0xFFFF}},
    };
    for (const SWordsCase &c : aCases) {
        EXPECT_EQ(StatementWords(kPrelude, c.pLine), Cat({Stmt(), c.aWant})) << c.pLine;
    }
}

TEST(PrintCompile, ItemsWriteTheirOpcodes)
{
    // Print opcode for a signed value with format 1. ULONG values use 0x33A3, and the .H', .o' and
    // .B' suffixes change the format word to 2, 3 and 4, while .X keeps 1.
    const Words kSimpl = {0x34A3, 0, 1};
    // A comma after an item adds 0x20A1 with 9, and a semicolon adds nothing. SPRINT starts with
    // the destination reference and 0x1094, and its items use 0x3496, 0x2097 and 0x2095 instead.
    const SWordsCase aCases[] = {
        {"PRINT a, b$", Cat({PushG(0), kSimpl, {0x20A1, 9}, kStringB, {0x20A5, 0}})},
        {"PRINT a; b", Cat({PushG(0), kSimpl, PushG(2), kSimpl})},
        {"PRINT a,", Cat({PushG(0), kSimpl, {0x20A1, 9}})},
        {"PRINT a;", Cat({PushG(0), kSimpl})},
        {"PRINT INTEGER 5", Cat({Imm(5), kSimpl})},
        {"PRINT ULONG 5", Cat({Imm(5), {0x33A3, 0, 1}})},
        {"PRINT u", Cat({PushG(4), {0x33A3, 0, 1}})},
        {"PRINT INTEGER.H' a", Cat({PushG(0), {0x34A3, 0, 2}})},
        {"PRINT LONG.o' a", Cat({PushG(0), {0x34A3, 0, 3}})},
        {"PRINT INTEGER.B' a", Cat({PushG(0), {0x34A3, 0, 4}})},
        {"PRINT INTEGER.X a", Cat({PushG(0), kSimpl})},
        {"PRINT ABS(a)", Cat({PushG(0), {0x30FA, 0x0008, 0x0002}, kSimpl})},
        {"SPRINT #s$, a", Cat({NewRef(0, 1, 16), {0x1094}, PushG(0), {0x3496, 0, 1}})},
        {"SPRINT #s$, b$, INTEGER 1",
         Cat({NewRef(0, 1, 16), {0x1094}, kStringB, {0x2097, 0}, {0x2095, 9}, Imm(1), {0x3496, 0, 1}})},
    };
    for (const SWordsCase &c : aCases) {
        EXPECT_EQ(StatementWords(kPrelude, c.pLine), Cat({Stmt(), c.aWant})) << c.pLine;
    }
    // A literal item: STRCAT names the literal's position.
    uint16_t nBase = 0;
    // nBase receives where the statement starts, since the literal's position, and so STRCAT's
    // operand nBase + 3, depend on it.
    Words w = StatementWords(kPrelude, "PRINT \"hi\"", &nBase);
    EXPECT_EQ(w, Cat({Stmt(), NewString(), {0x00FB, 3, 2, 0x6968}, {0x21CC, (uint16_t)(nBase + 3)}, {0x20A5, 0}}));
}

struct SFailCase {
    const char *pLines;
    uint16_t nCode;
};

TEST(BuiltinCompile, FailuresGiveTheirCodes)
{
    // Each line follows the prelude and must fail with the given code. A built-in function such as
    // ABS cannot stand as a statement, and BP takes only a constant from 0 to 65535.
    const SFailCase aCases[] = {
        {"UARTCLOSE", 0x0418},         // TOK_MISSING_OPEN_BRACKET
        {"UARTCLOSE(", 0x0419},        // TOK_MISSING_CLOSE_BRACKET
        {"GPIOWRITE(1)", 0x043C},      // TOK_MISSING_COMMA
        {"GPIOWRITE(1, 2, 3)", 0x0419},
        {"STRSHIFTLEFT(5, 2)", 0x5006},// TKS_VARIABLE_UNKNOWN: by reference needs a variable
        {"STRSHIFTLEFT(a, 2)", 0x0429},// TOK_TYPE_MISMATCH
        {"GPIOWRITE(1, s$)", 0x0429},
        {"ABS(1)", 0x0444},            // TOK_BUILTIN_FNC_LHS_NOTALLOWED
        {"PRINT", 0x0407},             // TOK_INCOMPLETE_STATEMENT
        {"PRINT #a, 1", 0x0471},       // TOK_CHANNEL_NOT_ALLOWED
        {"SPRINT \"a\"", 0x0478},      // TOK_CHANNEL_MISSING
        {"SPRINT #s$ a", 0x043C},
        {"SPRINT #a, 1", 0x0429},
        {"PRINT 5", 0x040D},           // TOK_UNKNOWN_VARIABLE_TYPE
        {"PRINT INTEGER.7 a", 0x0455}, // TOK_SYNTAX_ERROR
        {"PRINT INTEGER.", 0x0407},
        {"PRINT a b", 0x0433},         // TOK_UNEXPECTED_TOKEN_IN_EXPR
        {"BP 70000", 0x046D},          // TOK_VALUE_OUT_OF_BOUND
        {"BP -1", 0x046D},
        {"BP a", 0x0432},              // TOK_EXPRESSION_NOT_CONSTANT
        {"BP 3 : a = 1", 0x0416},      // TOK_NOT_END_OF_STATEMENT
        {"BP 3 a", 0x0433},
    };
    for (const SFailCase &c : aCases) {
        EXPECT_EQ(FailCode(kPrelude + c.pLines + "\n"), c.nCode) << c.pLines;
    }
}

} // namespace
