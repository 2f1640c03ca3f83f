// SELECT and CASE compiled by the program: the chain of tests, the check of
// values another CASE already covers, and the result codes of misplaced
// CASE and ENDSELECT statements.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "compiledsource.h"
#include "coretypes.h"

namespace {

using namespace compiledsource;

// Positions in the comments are word positions in t.zuc; "DIM x" stands at
// 16, the SELECT's JMPNEVER at 23.

TEST(SelectWords, CaseChain)
{
    struct Case {
        const char *src;
        std::vector<UI16> words;
    } cases[] = {
        // JMPNEVER 23 (exit slot 24 = 63, first-case slot 25 = 35), JMP 26 to
        // 32, the selector at 28, SELECT; the first CASE jumps back to 28;
        // tests at 35, 42 and 51 linked in turn, CASEELSE at 61.
        {"DIM x\nSELECT x\nCASE 1\nCASE 2 TO 4\nCASE 5, 7\nCASE ELSE\nENDSELECT\n",
         {0x1001, 0x6080, 0xFFFF, 0xB52E, 0x0000, 0x0004, 0x0001, 0x1001, 0x30F1, 0x003F, 0x0023, 0x20F8,
          0x0020, 0x22EF, 0x0000, 0x24A9, 0x0019, 0x1001, 0x20F8, 0x001C, 0x44A8, 0x002A, 0x0000, 0x0001,
          0x1001, 0x20AF, 0x0018, 0x64A7, 0x0033, 0x0000, 0x0002, 0x0000, 0x0004, 0x1001, 0x20AF, 0x0018,
          0x04A8, 0x0006, 0x003D, 0x0000, 0x0005, 0x0000, 0x0007, 0x1001, 0x20AF, 0x0018, 0x10A6, 0x1001}},
        // Statements before the first CASE run before the selector; the type
        // keyword types the SELECT and its tests.
        {"DIM x AS ULONG\nSELECT ULONG x\nx = 5\nCASE 1 TO 2 : x = 1\nCASE ELSE\nENDSELECT\n",
         {0x1001, 0x6080, 0xFFFF, 0xB52E, 0x0000, 0x0003, 0x0001, 0x1001, 0x30F1, 0x003A, 0x0029, 0x20F8,
          0x0020, 0x22EF, 0x0000, 0x23A9, 0x0019, 0x1001, 0x30D2, 0x0000, 0x0005, 0x22E9, 0x0000, 0x1001,
          0x20F8, 0x001C, 0x63A7, 0x0038, 0x0000, 0x0001, 0x0000, 0x0002, 0x1101, 0x30D2, 0x0000, 0x0001,
          0x22E9, 0x0000, 0x1001, 0x20AF, 0x0018, 0x10A6, 0x1001}},
        // The values of one list are not compared with each other; a ":" ends
        // a list like the end of the line.
        {"DIM x\nSELECT x\nCASE 1, 1 : x = 2\nCASE ELSE : x = 3\nENDSELECT\n",
         {0x1001, 0x6080, 0xFFFF, 0xB52E, 0x0000, 0x0004, 0x0001, 0x1001, 0x30F1, 0x003B, 0x0023, 0x20F8,
          0x0020, 0x22EF, 0x0000, 0x24A9, 0x0019, 0x1001, 0x20F8, 0x001C, 0x04A8, 0x0006, 0x0033, 0x0000,
          0x0001, 0x0000, 0x0001, 0x1101, 0x30D2, 0x0000, 0x0002, 0x22E9, 0x0000, 0x1001, 0x20AF, 0x0018,
          0x10A6, 0x1101, 0x30D2, 0x0000, 0x0003, 0x22E9, 0x0000, 0x1001}},
        // BREAK in a CASE, also inside an IF, leaves the SELECT (slot 30), not
        // the loop around it.
        {"DIM x\nWHILE x\nSELECT x\nCASE 1\nIF x THEN\nBREAK\nENDIF\nCASE ELSE\nENDSELECT\nENDWHILE\n",
         {0x1001, 0x6080, 0xFFFF, 0xB52E, 0x0000, 0x0004, 0x0001, 0x1001, 0x22EF, 0x0000, 0x34F6, 0x003F,
          0x0017, 0x1001, 0x30F1, 0x003C, 0x0029, 0x20F8, 0x0026, 0x22EF, 0x0000, 0x24A9, 0x001F, 0x1001,
          0x20F8, 0x0022, 0x44A8, 0x003A, 0x0000, 0x0001, 0x1001, 0x22EF, 0x0000, 0x34F6, 0x0037, 0x0037,
          0x1001, 0x20AF, 0x001E, 0x1001, 0x1001, 0x20AF, 0x001E, 0x10A6, 0x1001, 0x1001, 0x20F8, 0x0017}},
    };
    for (const Case &c : cases) {
        SCompiled r = Compile(c.src);
        EXPECT_EQ(r.mStatus, 0) << c.src << r.mOut;
        EXPECT_EQ(Hex(Body(r)), Hex(c.words)) << c.src;
    }
}

TEST(SelectCases, CoveredValuesAndRanges)
{
    struct Case {
        const char *cases; // CASE lines between "SELECT x" and "CASE ELSE"
        const char *type;  // of x
        unsigned code;     // 0: accepted
    } cases[] = {
        {"CASE 1, 2, 3\nCASE 2\n", "LONG", 0x0479},          // TOK_CASE_DUPLICATE
        {"CASE 1, 2, 3\nCASE 0 TO 1\n", "LONG", 0x0479},
        {"CASE 1, 2, 3\nCASE 3 TO 9\n", "LONG", 0x0479},
        {"CASE 1, 2, 3\nCASE 4 TO 9\n", "LONG", 0},
        {"CASE 10 TO 20\nCASE 20\n", "LONG", 0x0479},
        {"CASE 10 TO 20\nCASE 0 TO 10\n", "LONG", 0x0479},
        {"CASE 10 TO 20\nCASE 12 TO 14\n", "LONG", 0x0479},
        {"CASE 10 TO 20\nCASE 21 TO 30\n", "LONG", 0},
        {"CASE 10 TO 20\nCASE 7, 21, 15\n", "LONG", 0x0479},
        {"CASE 1\nCASE 2\nCASE 3\nCASE 2, 4\n", "LONG", 0x0479},
        {"CASE 1\nCASE 1\n", "LONG", 0x0479},
        // A ":" ends a single value as it ends a list.
        {"CASE 1 : x = 1\nCASE 2 : x = 2\n", "LONG", 0},
        {"CASE 3 TO 3\n", "LONG", 0x0469},                    // TOK_ILLEGAL_CASE_RANGE
        {"CASE 5 TO 1\n", "LONG", 0x0469},
        // Ranges are ordered by the selector's type.
        {"CASE 5 TO 0xFFFFFFF0\n", "ULONG", 0},
        {"CASE 0xFFFFFFFF TO 0\n", "ULONG", 0x0469},
        {"CASE 5 TO 0xFFFFFFF0\n", "LONG", 0x0469},
        {"CASE 0xFFFFFFFF TO 0\n", "LONG", 0},
        {"CASE 0xFFFFFFFF TO 0\nCASE 0\n", "LONG", 0x0479},
        {"CASE 0 TO 10\nCASE 0xFFFFFFFF\n", "ULONG", 0},
        {"CASE 0 TO 10\nCASE 0xFFFFFFFF\n", "LONG", 0},
    };
    for (const Case &c : cases) {
        std::string src = std::string("DIM x AS ") + c.type + "\nSELECT x\n" + c.cases + "CASE ELSE\nENDSELECT\n";
        SCompiled r = Compile(src);
        EXPECT_EQ(r.mStatus, c.code == 0 ? 0 : 1) << src << r.mOut;
        EXPECT_EQ(ErrorCode(r), c.code) << src << r.mOut;
    }
}

TEST(SelectErrors, ResultCodes)
{
    struct Case {
        const char *src;
        unsigned code;
    } cases[] = {
        {"DIM x\nSELECT x\nCASE 1\nENDSELECT\n", 0x0462},          // TOK_MISSING_CASE_ELSE
        {"DIM x\nSELECT x\nENDSELECT\n", 0x0462},
        {"DIM x\nSELECT x\nCASE ELSE\n", 0x0468},                  // TOK_MISSING_CASE_XX
        {"DIM x\nSELECT x\nCASE 1\nCASE ELSE\nCASE ELSE\n", 0x0463}, // TOK_UNEXPECTED_CASE
        {"DIM x\nSELECT x\nCASE 1\nCASE ELSE\nCASE 2\n", 0x0463},
        {"CASE 1\n", 0x0463},
        {"DIM x\nWHILE x\nCASE 1\n", 0x0463},
        {"ENDSELECT\n", 0x0451},                                   // TOK_BLOCK_END_MISMATCH
        {"DIM x\nSELECT x\nCASE 1\nIF x THEN\nCASE 2\n", 0x0451},
        {"DIM x\nSELECT x\nCASE 1\nCASE ELSE\nIF x THEN\nENDSELECT\n", 0x0451},
        {"DIM x\nSELECT x\nCASE 1\nWHILE x\nCASE ELSE\n", 0x0463},
        {"DIM x\nSELECT x\nCASE\n", 0x0407},                       // TOK_INCOMPLETE_STATEMENT
        {"DIM x\nSELECT x\nCASE 1 THEN\n", 0x0448},                // TOK_UNEXPECTED_TOKEN_IN_CMD
        {"DIM x\nSELECT x\nCASE 1, 2 ;\n", 0x0448},
        {"DIM x\nSELECT x\nCASE 1 TO 2, 3\n", 0x0416},            // TOK_NOT_END_OF_STATEMENT
        {"DIM x\nSELECT x\nCASE 1,\n", 0x0426},                    // TOK_EMPTY_EXPRESSION
        {"DIM x\nSELECT x\nCASE x\n", 0x0432},                     // TOK_EXPRESSION_NOT_CONSTANT
        {"SELECT STRING s$\n", 0x0429},                            // TOK_TYPE_MISMATCH
        {"DIM s$\nSELECT s$\n", 0x0429},
        {"DIM x\nSELECT x\nCASE 1\nCONTINUE\n", 0x0457},           // TOK_UNEXPECTED_CONTINUE
        {"DIM x\nWHILE x\nSELECT x\nCASE 1\nCONTINUE\n", 0x0457},
    };
    for (const Case &c : cases) {
        SCompiled r = Compile(c.src);
        EXPECT_EQ(r.mStatus, 1) << c.src << r.mOut;
        EXPECT_EQ(ErrorCode(r), c.code) << c.src << r.mOut;
    }
}

TEST(SelectNesting, TwoEntriesEach)
{
    std::string src = "DIM x\n";
    for (int n = 0; n < 8; n++) {
        src += "SELECT x\nCASE 1\n";
    }
    SCompiled r = Compile(src + "WHILE x\n");
    EXPECT_EQ(ErrorCode(r), 0x044Du) << r.mOut; // TOK_IF_NESTING_OVERFLOW
    for (int n = 0; n < 8; n++) {
        src += "CASE ELSE\nENDSELECT\n";
    }
    r = Compile(src);
    EXPECT_EQ(r.mStatus, 0) << r.mOut;
}

} // namespace
