// IF, WHILE, DO and FOR compiled by the program: the exact words of each
// block form, the nesting limits and the result codes of misplaced ends.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "compiledsource.h"
#include "coretypes.h"

namespace {

using namespace compiledsource;

// Positions in the comments are word positions in t.zuc; the code of the
// first line starts at 15, a DIM of one variable takes 6 words.

TEST(BlockWords, ConditionalsAndLoops)
{
    struct Case {
        const char *src;
        std::vector<UI16> words;
    } cases[] = {
        // JMPEQ at 25: false target 37 (the ELSE branch), end slot 27 = 44.
        {"DIM x\nIF x THEN\nx = 1\nELSE\nx = 2\nENDIF\n",
         {0x1001, 0x6080, 0xFFFF, 0xB52E, 0x0000, 0x0004, 0x0001, 0x1001, 0x22EF, 0x0000, 0x34F6, 0x0025, 0x002C,
          0x1001, 0x30D2, 0x0000, 0x0001, 0x22E9, 0x0000, 0x1001, 0x20AF, 0x001B, 0x1001, 0x30D2, 0x0000, 0x0002,
          0x22E9, 0x0000, 0x1001}},
        // Without ELSE both slots hold the end.
        {"DIM x\nIF x THEN\nENDIF\n",
         {0x1001, 0x6080, 0xFFFF, 0xB52E, 0x0000, 0x0004, 0x0001, 0x1001, 0x22EF, 0x0000, 0x34F6, 0x001D, 0x001D,
          0x1001}},
        // ELSEIF: the first false target is the second condition (31), whose
        // JMPEQ sends to the ELSE branch (39); every branch leaves through 27.
        {"DIM x\nIF x THEN\nELSEIF 2 THEN\nELSE\nENDIF\n",
         {0x1001, 0x6080, 0xFFFF, 0xB52E, 0x0000, 0x0004, 0x0001, 0x1001, 0x22EF, 0x0000, 0x34F6, 0x001F, 0x0028,
          0x1001, 0x20AF, 0x001B, 0x30D2, 0x0000, 0x0002, 0x24F6, 0x0027, 0x1001, 0x20AF, 0x001B, 0x1001}},
        // A second ELSE is accepted; the end slot is patched from both.
        {"DIM x\nIF x THEN\nELSE\nELSE\nENDIF\n",
         {0x1001, 0x6080, 0xFFFF, 0xB52E, 0x0000, 0x0004, 0x0001, 0x1001, 0x22EF, 0x0000, 0x34F6, 0x001F, 0x0023,
          0x1001, 0x20AF, 0x001B, 0x1001, 0x20AF, 0x001B, 0x1001}},
        // The type keyword gives the jump's context.
        {"IF ULONG 1 THEN : ENDIF\n", {0x1001, 0x30D2, 0x0000, 0x0001, 0x33F6, 0x0017, 0x0017, 0x1101}},
        // WHILE at 25: exit slot 26 = 37, top slot 27 = 23; BREAK and CONTINUE
        // jump through them; ENDWHILE jumps back to 23.
        {"DIM x\nWHILE x\nBREAK\nCONTINUE\nENDWHILE\n",
         {0x1001, 0x6080, 0xFFFF, 0xB52E, 0x0000, 0x0004, 0x0001, 0x1001, 0x22EF, 0x0000, 0x34F6, 0x0025, 0x0017,
          0x1001, 0x20AF, 0x001A, 0x1001, 0x20AF, 0x001B, 0x1001, 0x20F8, 0x0017}},
        // DO: JMPNEVER at 23 with the exit slot 24 = 36; the body is 25.
        // CONTINUE goes to the body untested, BREAK through the exit slot.
        {"DIM x\nDO\nCONTINUE\nBREAK\nUNTIL x\n",
         {0x1001, 0x6080, 0xFFFF, 0xB52E, 0x0000, 0x0004, 0x0001, 0x1001, 0x20F1, 0x0024, 0x1001, 0x20F8, 0x0019,
          0x1001, 0x20AF, 0x0018, 0x1001, 0x22EF, 0x0000, 0x24F6, 0x0019}},
        {"DIM x AS ULONG\nDO\nDOWHILE ULONG x\n",
         {0x1001, 0x6080, 0xFFFF, 0xB52E, 0x0000, 0x0003, 0x0001, 0x1001, 0x20F1, 0x001E, 0x1001, 0x22EF, 0x0000,
          0x23F7, 0x0019}},
        // FOR at 23: step slot 24 = 42, body slot 25 = 52, exit slot 26 = 55;
        // the test at 32 with LE, the step with PUSHIMM 1 and ADD.
        {"DIM i\nFOR i = 1 TO 3 : NEXT\n",
         {0x1001, 0x6080, 0xFFFF, 0xBD2F, 0x0000, 0x0004, 0x0001, 0x1001, 0x40F1, 0x002A, 0x0034, 0x0037, 0x30D2,
          0x0000, 0x0001, 0x22E9, 0x0000, 0x22EF, 0x0000, 0x30D2, 0x0000, 0x0003, 0x14C0, 0x24AE, 0x0019, 0x20AF,
          0x001A, 0x22EF, 0x0000, 0x30D2, 0x0000, 0x0001, 0x14C5, 0x22E9, 0x0000, 0x20F8, 0x0020, 0x1101, 0x20AF,
          0x0018}},
        // DOWNTO tests with GE and subtracts the step.
        {"DIM i\nFOR i = 10 DOWNTO 1 STEP 3\nNEXT\n",
         {0x1001, 0x6080, 0xFFFF, 0xBD2F, 0x0000, 0x0004, 0x0001, 0x1001, 0x40F1, 0x002A, 0x0034, 0x0037, 0x30D2,
          0x0000, 0x000A, 0x22E9, 0x0000, 0x22EF, 0x0000, 0x30D2, 0x0000, 0x0001, 0x14BE, 0x24AE, 0x0019, 0x20AF,
          0x001A, 0x22EF, 0x0000, 0x30D2, 0x0000, 0x0003, 0x14C4, 0x22E9, 0x0000, 0x20F8, 0x0020, 0x1001, 0x20AF,
          0x0018}},
        // BREAK inside an IF leaves the FOR (its exit slot 32).
        {"DIM x, i\nFOR i = 1 TO 3\nIF x THEN\nBREAK\nENDIF\nNEXT\n",
         {0x1001, 0x6080, 0x0016, 0xB52E, 0x0000, 0x0004, 0x0001, 0x6080, 0xFFFF, 0xBD2F, 0x0002, 0x0004, 0x0001,
          0x1001, 0x40F1, 0x0030, 0x003A, 0x0047, 0x30D2, 0x0000, 0x0001, 0x22E9, 0x0002, 0x22EF, 0x0002, 0x30D2,
          0x0000, 0x0003, 0x14C0, 0x24AE, 0x001F, 0x20AF, 0x0020, 0x22EF, 0x0002, 0x30D2, 0x0000, 0x0001, 0x14C5,
          0x22E9, 0x0002, 0x20F8, 0x0026, 0x1001, 0x22EF, 0x0000, 0x34F6, 0x0044, 0x0044, 0x1001, 0x20AF, 0x0020,
          0x1001, 0x1001, 0x20AF, 0x001E}},
        // A by-reference loop variable goes through its reference.
        {"SUB s(BYREF n)\nFOR n = 1 TO 2 : NEXT\nENDSUB\n",
         {0x1001, 0x20F8, 0x0043, 0x7081, 0xFFFF, 0x6690, 0x0001, 0x001F, 0x0000, 0x0001, 0x6080, 0xFFFF, 0x025B,
          0x0000, 0x0084, 0x0001, 0x1001, 0x40F1, 0x0033, 0x003D, 0x0040, 0x30D2, 0x0000, 0x0001, 0x22D3, 0x0000,
          0x22D6, 0x0000, 0x30D2, 0x0000, 0x0002, 0x14C0, 0x24AE, 0x0022, 0x20AF, 0x0023, 0x22D6, 0x0000, 0x30D2,
          0x0000, 0x0001, 0x14C5, 0x22D3, 0x0000, 0x20F8, 0x0029, 0x1101, 0x20AF, 0x0021, 0x1001, 0x2082, 0x0012}},
    };
    for (const Case &c : cases) {
        SCompiled r = Compile(c.src);
        EXPECT_EQ(r.mStatus, 0) << c.src << r.mOut;
        EXPECT_EQ(Hex(Body(r)), Hex(c.words)) << c.src;
    }
}

std::string Repeat(const std::string &line, int n)
{
    std::string s;
    for (int i = 0; i < n; i++) {
        s += line;
    }
    return s;
}

TEST(BlockNesting, SixteenEntriesAtMost)
{
    struct Case {
        std::string src;
        int status;
        unsigned code;
    } cases[] = {
        {"DIM x\n" + Repeat("IF x THEN\n", 8) + Repeat("ENDIF\n", 8), 0, 0},
        {"DIM x\n" + Repeat("IF x THEN\n", 9), 1, 0x044D},            // TOK_IF_NESTING_OVERFLOW
        {"DIM x\n" + Repeat("WHILE x\n", 16) + Repeat("ENDWHILE\n", 16), 0, 0},
        {"DIM x\n" + Repeat("DO\n", 16) + Repeat("UNTIL x\n", 16), 0, 0},
        {"DIM x\n" + Repeat("WHILE x\n", 16) + "DO\n", 1, 0x044D},
        {"DIM i\n" + Repeat("FOR i = 1 TO 2\n", 16) + "IF i THEN\n", 1, 0x044D},
        {"DIM x\n" + Repeat("WHILE x\n", 15) + "IF x THEN\n", 1, 0x044D},
    };
    for (const Case &c : cases) {
        SCompiled r = Compile(c.src);
        EXPECT_EQ(r.mStatus, c.status) << c.src << r.mOut;
        EXPECT_EQ(ErrorCode(r), c.code) << c.src;
    }
}

TEST(BlockErrors, ResultCodes)
{
    struct Case {
        const char *src;
        int status;
        unsigned code;
    } cases[] = {
        {"DIM a\nIF a THEN\n", 20, 0},               // TOK_OPEN_CODE_BLOCK at the end
        {"DIM a\nDO\n", 20, 0},
        {"ENDIF\n", 1, 0x044E},                      // TOK_IF_NESTING_UNDERFLOW
        {"ELSE\n", 1, 0x044E},
        {"NEXT\n", 1, 0x044E},
        {"ENDWHILE\n", 1, 0x044E},
        {"UNTIL 1\n", 1, 0x044E},
        {"DIM a\nWHILE a\nENDIF\n", 1, 0x0451},      // TOK_BLOCK_END_MISMATCH
        {"DIM a\nWHILE a\nELSE\n", 1, 0x0451},
        {"DIM a\nWHILE a\nELSEIF a THEN\n", 1, 0x0451},
        {"DIM a\nIF a THEN\nENDWHILE\n", 1, 0x0451},
        {"DIM a\nDO\nNEXT\n", 1, 0x0451},
        {"DIM a\nWHILE a\nUNTIL a\n", 1, 0x0451},
        {"DIM a\nIF a\n", 1, 0x044C},                // TOK_MISSING_THEN
        {"DIM a\nIF a ELSE\n", 1, 0x044C},
        {"IF STRING a THEN\n", 1, 0x0429},           // TOK_TYPE_MISMATCH
        {"DIM a\nWHILE STRING a\n", 1, 0x0429},
        {"DIM a\nDO\nUNTIL STRING a\n", 1, 0x0429},
        {"DIM a\nIF a THEN\nELSEIF STRING a THEN\n", 1, 0x0429},
        {"DIM x\nIF x THEN x = 1\n", 1, 0x0416},     // TOK_NOT_END_OF_STATEMENT
        {"DIM x\nDO WHILE x\n", 1, 0x0416},
        {"DIM i\nFOR i = 1 TO 3\nNEXT i\n", 1, 0x0416},
        {"BREAK\n", 1, 0x0456},                      // TOK_UNEXPECTED_BREAK
        {"DIM x\nIF x THEN\nBREAK\n", 1, 0x0456},
        {"CONTINUE\n", 1, 0x0457},                   // TOK_UNEXPECTED_CONTINUE
        {"FOR 5 = 1 TO 3\n", 1, 0x0440},             // TOK_VARIABLE_EXPECTED
        {"FOR\n", 1, 0x0440},
        {"FOR y = 1 TO 3\n", 1, 0x0440},
        {"DIM i\nFOR i = 1 STEP 3\n", 1, 0x0458},    // TOK_EXPECTED_TO_OR_DOWNTO
        {"DIM i\nFOR i = 1\n", 1, 0x0458},
        {"DIM i\nFOR i = 1 TO 3, 2\n", 1, 0x0459},   // TOK_EXPECTING_STEP
    };
    for (const Case &c : cases) {
        SCompiled r = Compile(c.src);
        EXPECT_EQ(r.mStatus, c.status) << c.src << r.mOut;
        EXPECT_EQ(ErrorCode(r), c.code) << c.src << r.mOut;
    }
}

TEST(BlockErrors, AcceptedOnOneLine)
{
    const char *cases[] = {
        "DIM x\nIF x THEN : x = 1 : ENDIF\n",
        "DIM x\nWHILE x : BREAK : ENDWHILE\n",
        "DIM i\nFOR i = 1 TO 3 : NEXT\n",
        "DIM x\nDO : UNTIL x\n",
    };
    for (const char *src : cases) {
        SCompiled r = Compile(src);
        EXPECT_EQ(r.mStatus, 0) << src << r.mOut;
    }
}

} // namespace
