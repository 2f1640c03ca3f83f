// Expressions compiled end to end: exact words for each rule of the
// precedence loop, constant folding, operands, strings; result codes for
// the failures that matter.

#include "langtest.h"
#include "tokexpr.h"
#include "resultcodes.h"

using namespace langtest;

namespace {

// x 0, a 2, b 4, c 6, u 8 (ULONG), arr 10..19, i 20; s$ 0, t$ 1, ts$ 2..4.
const std::string kPrelude =
    "DIM x, a, b, c\n"
    "DIM u AS ULONG\n"
    "DIM arr[5], i\n"
    "DIM s$, t$, ts$[3]\n";

struct SWordsCase {
    const char *pLine;
    Words aWant; // after the STATEMENT word
};

TEST(ExprCompile, IntegerExpressionsWriteTheirWords)
{
    const SWordsCase aCases[] = {
        // Every binary operator has its own level: a-b+c is a-(b+c).
        {"x = a-b+c", Cat({PushG(2), PushG(4), PushG(6), Op(ADD), Op(SUBTRACT), PopG(0)})},
        {"x = a+b-c", Cat({PushG(2), PushG(4), Op(ADD), PushG(6), Op(SUBTRACT), PopG(0)})},
        {"x = a/b*c", Cat({PushG(2), PushG(4), PushG(6), Op(MUL), Op(DIV), PopG(0)})},
        {"x = -a", Cat({PushG(2), Op(NEGATE), PopG(0)})},
        {"x = !-a", Cat({PushG(2), Op(NEGATE), Op(NOT), PopG(0)})},
        {"x = +a", Cat({PushG(2), PopG(0)})},
        {"x = -a*b", Cat({PushG(2), Op(NEGATE), PushG(4), Op(MUL), PopG(0)})},
        {"x = a/0", Cat({PushG(2), Imm(0), Op(DIV), PopG(0)})},
        // Constants wait and fold where all operands are constants.
        {"x = a-1+2", Cat({PushG(2), Imm(3), Op(SUBTRACT), PopG(0)})},
        {"x = 2*a", Cat({Imm(2), PushG(2), Op(MUL), PopG(0)})},
        {"x = 1 + a * 2", Cat({Imm(1), PushG(2), Imm(2), Op(MUL), Op(ADD), PopG(0)})},
        {"x = (a+b)*c", Cat({PushG(2), PushG(4), Op(ADD), PushG(6), Op(MUL), PopG(0)})},
        {"x = ~(a)", Cat({PushG(2), Op(COMPLEMENT), PopG(0)})},
        // Arrays: a constant index addresses the element itself.
        {"x = arr[2]", Cat({PushG(14), PopG(0)})},
        {"x = arr(2]", Cat({PushG(14), PopG(0)})},
        {"x = arr[i]", Cat({PushG(20), {0x32E3, 10, 5}, PopG(0)})},
        {"x = arr[ABS(i)]", Cat({PushG(20), {0x30FA, 0x0008, 0x0002}, {0x32E3, 10, 5}, PopG(0)})},
        // The target's type is the expression's type.
        {"u = u+5", Cat({PushG(8), Imm(5), Op(ADD, ULONG), PopG(8)})},
        {"u = 5+u", Cat({Imm(5), PushG(8), Op(ADD, ULONG), PopG(8)})},
    };
    for (const SWordsCase &c : aCases) {
        EXPECT_EQ(StatementWords(kPrelude, c.pLine), Cat({Stmt(), c.aWant})) << c.pLine;
    }
}

struct SFoldCase {
    const char *pExpr;
    int32_t nValue;
};

TEST(ExprCompile, ConstantsFoldInWrappingSignedArithmetic)
{
    const SFoldCase aCases[] = {
        {"1+2*3", 7},
        {"2*-3", -6},
        {"- -5", 5},
        {"10-4+2", 4},
        {"7/7*7", 0},
        {"2*3/2", 3},
        {"1<<33", 2},
        {"-8>>1", -4},
        {"7%-3", 1},
        {"-7%3", -1},
        {"0xFFFFFFFF > 0", 0}, // ULONG constants fold as signed values
        {"!0 + !5", 1},
        {"3 ^^ 0", 1},
        {"2 && 0 || 4", 1},
        {"6 & 3 | 8", 10},
        {"0x7FFFFFFF + 1", INT32_MIN},
        {"0x80000000 / -1", INT32_MIN},
        {"0x80000000 % -1", 0},
        {"-0x80000000", INT32_MIN},
        {"0x80000000 * -1", INT32_MIN},
    };
    for (const SFoldCase &c : aCases) {
        EXPECT_EQ(StatementWords(kPrelude, std::string("x = ") + c.pExpr), Cat({Stmt(), Imm(c.nValue), PopG(0)}))
            << c.pExpr;
    }
}

// Operators of one level group left to right, folded or not: a chain of one
// operator is ((l op m) op r). Each folded chain has another value when
// grouped from the right, and the written chain another order of words.
TEST(ExprCompile, ChainsOfOneOperatorGroupLeftToRight)
{
    struct SChainCase {
        const char *pOp;
        uint16_t nOpcode;
        const char *pFolded;
        int32_t nValue;
    };
    const SChainCase aCases[] = {
        {"-", SUBTRACT, "10 - 3 - 2", 5},
        {"/", DIV, "100 / 10 / 5", 2},
        {"%", MOD, "100 % 30 % 7", 3},
        {"<<", SHIFTLEFT, "1 << 2 << 3", 32},
        {">>", 194, "256 >> 2 >> 1", 32},   // SHIFTRIGHT
        {"<", 193, "3 < 2 < 1", 1},         // LT
        {"<=", 192, "3 <= 2 <= 0", 1},      // LE
        {">", 191, "1 > 2 > -1", 1},        // GT
        {">=", 190, "0 >= 1 >= 0", 1},      // GE
        {"==", 189, "2 == 2 == 1", 1},      // EQ
        {"!=", 188, "2 != 1 != 1", 0},      // NOTEQ
    };
    for (const SChainCase &c : aCases) {
        SCOPED_TRACE(c.pOp);
        EXPECT_EQ(StatementWords(kPrelude, std::string("x = ") + c.pFolded), Cat({Stmt(), Imm(c.nValue), PopG(0)}));
        const std::string sChain = std::string("x = a ") + c.pOp + " b " + c.pOp + " 1";
        EXPECT_EQ(StatementWords(kPrelude, sChain),
                  Cat({Stmt(), PushG(2), PushG(4), Op(c.nOpcode), Imm(1), Op(c.nOpcode), PopG(0)}));
    }
    // A constant right of the first operator waits, and is not folded with the next one.
    EXPECT_EQ(StatementWords(kPrelude, "x = a - 1 - 2"),
              Cat({Stmt(), PushG(2), Imm(1), Op(SUBTRACT), Imm(2), Op(SUBTRACT), PopG(0)}));
}

struct SFoldUnitCase {
    I16 nId;
    I32 nLeft;
    I32 nRight;
    UI16 nResult;
    I32 nValue;
};

TEST(ExprFold, EveryOperatorFoldsWithoutOverflowTraps)
{
    const SFoldUnitCase aCases[] = {
        {0, 0, 0, SUCCESS, 1},
        {1, 0, 0, SUCCESS, -1},
        {2, INT32_MIN, 0, SUCCESS, INT32_MIN},
        {3, -5, 0, SUCCESS, -5},
        {4, 0x10000, 0x10000, SUCCESS, 0},
        {5, INT32_MIN, -1, SUCCESS, INT32_MIN},
        {5, -7, 2, SUCCESS, -3},
        {5, 1, 0, TOK_DIVIDE_BY_0_IN_CONST_EXPR, 0},
        {6, INT32_MIN, -1, SUCCESS, 0},
        {6, -7, 2, SUCCESS, -1},
        {6, 1, 0, TOK_DIVIDE_BY_0_IN_CONST_EXPR, 0},
        {7, INT32_MAX, 1, SUCCESS, INT32_MIN},
        {8, INT32_MIN, 1, SUCCESS, INT32_MAX},
        {9, 1, 31, SUCCESS, INT32_MIN},
        {9, 1, 32, SUCCESS, 1},
        {10, INT32_MIN, 31, SUCCESS, -1},
        {10, -1, -1, SUCCESS, -1},
        {11, -1, 0, SUCCESS, 1},
        {12, 0, 0, SUCCESS, 1},
        {13, -1, 0, SUCCESS, 0},
        {14, 0, 0, SUCCESS, 1},
        {15, 3, 3, SUCCESS, 1},
        {16, 3, 3, SUCCESS, 0},
        {17, 6, 3, SUCCESS, 2},
        {18, 6, 3, SUCCESS, 5},
        {19, 6, 3, SUCCESS, 7},
        {20, 2, 0, SUCCESS, 0},
        {21, 2, 3, SUCCESS, 0},
        {22, 0, 3, SUCCESS, 1},
    };
    for (const SFoldUnitCase &c : aCases) {
        I32 nValue = 0;
        EXPECT_EQ(TokExpFoldOperator(c.nId, c.nLeft, c.nRight, &nValue), c.nResult) << c.nId;
        if (c.nResult == SUCCESS) {
            EXPECT_EQ(nValue, c.nValue) << c.nId << " " << c.nLeft << " " << c.nRight;
        }
    }
    EXPECT_EQ(TokExpOperatorToPcode(7), 197);
    EXPECT_EQ(TokExpOperatorToPcode(23), 2);
    EXPECT_EQ(TokExpOperatorToPcode(25), 0xFFFF);
    EXPECT_EQ(TokExpOperatorToPcode(-1), 0xFFFF);
}

TEST(ExprCompile, ConstantExpressionsOfTheCompilerUseTheSameLoop)
{
    // BP takes a constant expression; #SET and #CMPIF do too.
    EXPECT_EQ(StatementWords(kPrelude, "BP 10-4+2"), Cat({Stmt(), {0x20FF, 4}}));
    EXPECT_EQ(StatementWords(kPrelude, "BP (-8>>1) & 0xFFFF"), Cat({Stmt(), {0x20FF, 0xFFFC}}));
    EXPECT_EQ(StatementWords(kPrelude + "#SET $cmpif, 10-4+2\n", "#CMPIF 4 : STOP"), Cat({Stmt(), {0x108A}}));
    EXPECT_EQ(StatementWords(kPrelude + "#SET $cmpif, 10-4+2\n", "#CMPIF 3 : STOP"), Words{});
}

TEST(ExprCompile, StringExpressions)
{
    uint16_t nBase = 0;
    Words w = StatementWords(kPrelude, "s$ = \"ab\" + t$", &nBase);
    const uint16_t nLiteral = (uint16_t)(nBase + 3);
    EXPECT_EQ(w, Cat({Stmt(), NewString(), {0x00FB, 3, 2, 0x6261}, {0x21CC, nLiteral}, NewRef(1, 1, 16), StrCat(),
                      Drop1(), PopCG(0)}));
    EXPECT_EQ(StatementWords(kPrelude, "s$ = ts$[1]"),
              Cat({Stmt(), NewString(), NewRef(2, 1, 16), Imm(1), {0x20B1, 3}, StrCat(), Drop1(), PopCG(0)}));
    EXPECT_EQ(StatementWords(kPrelude, "s$ = ts$[i]"),
              Cat({Stmt(), NewString(), NewRef(2, 1, 16), PushG(20), {0x20B1, 3}, StrCat(), Drop1(), PopCG(0)}));
}

struct SFailCase {
    const char *pLines;
    uint16_t nCode;
};

TEST(ExprCompile, FailuresGiveTheirCodes)
{
    const SFailCase aCases[] = {
        {"x = (a", 0x0419},             // TOK_MISSING_CLOSE_BRACKET
        {"x = ((a)", 0x042F},           // TOK_EXPRESSION_INCOMPLETE
        {"x = a+", 0x042F},
        {"x = a**b", 0x0434},           // TOK_UNEXPECTED_OPERATOR_IN_EXPR
        {"x = ()", 0x0434},
        {"x = a !b", 0x0433},           // TOK_UNEXPECTED_TOKEN_IN_EXPR
        {"x =", 0x0426},                // TOK_EMPTY_EXPRESSION
        {"x = 1/0", 0x045D},            // TOK_DIVIDE_BY_0_IN_CONST_EXPR
        {"x = 5%0", 0x045D},
        {"x = arr[5]", 0x0439},         // TOK_ARRINDEX_OUTOF_RANGE
        {"x = arr[-1]", 0x0439},
        {"x = arr", 0x042B},            // TOK_VARIABLE_IS_ARRAY
        {"x = a[1]", 0x042A},           // TOK_VARIABLE_NOT_AN_ARRAY
        {"x = arr[1", 0x0415},          // TOK_MISSING_CLOSING_SQUARE_BRACKET
        {"x = s$", 0x0429},             // TOK_TYPE_MISMATCH
        {"x = u", 0x0429},
        {"x = ABS 1", 0x0418},          // TOK_MISSING_OPEN_BRACKET
        {"x = UARTCLOSE()", 0x046C},    // TOK_SUBROUTINE_IN_EXPR
        {"#SET $cmpif, ABS(1)", 0x0432},// TOK_EXPRESSION_NOT_CONSTANT
        {"#SET $cmpif, x", 0x0432},
        {"#SET $4, 4\nx = 1+(2+(3+(4+5)))", 0x0431}, // TOK_CONST_STACK_OVERFLOW
        {"s$ = \"a\" \"b\"", 0x0433},
        {"s$ = \"a\" +", 0x042F},
        {"s$ = 5", 0x0433},
        {"s$ = x", 0x0429},
        {"s$ = ABS(1)", 0x0429},
        // Operands side by side are refused instead of unbalancing the stack.
        {"x = a 5", 0x0433},
        {"x = a + 1 2", 0x0433},
        {"x = 1 2", 0x0433},
        {"x = (a)(b)", 0x0433},
        {"x = 5 (+3)", 0x0433},
        {"BP 1 2", 0x0433},
    };
    for (const SFailCase &c : aCases) {
        EXPECT_EQ(FailCode(kPrelude + c.pLines + "\n"), c.nCode) << c.pLines;
    }
}

TEST(ExprCompile, OperatorStackHoldsAsManyBracketsAsTheSettingSays)
{
    const std::string open16(16, '('), close16(16, ')');
    // 16 nested brackets fill a stack of 16 and still close.
    EXPECT_EQ(StatementWords(kPrelude + "#SET $3, 16\n", "x = " + open16 + "a" + close16),
              Cat({Stmt(), PushG(2), PopG(0)}));
    EXPECT_EQ(FailCode(kPrelude + "#SET $3, 16\nx = (" + open16 + "a" + close16 + ")\n"), 0x0437); // RPN_OVERFLOW
    // The default of 32 takes 17.
    EXPECT_EQ(StatementWords(kPrelude, "x = (" + open16 + "a" + close16 + ")"), Cat({Stmt(), PushG(2), PopG(0)}));
}

} // namespace
