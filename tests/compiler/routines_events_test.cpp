// Routine ends and exits, error handlers and events compiled by the
// program: the words they write, the checks of handler routines read back
// from the file, and their result codes.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "compiledsource.h"
#include "coretypes.h"
#include "tokevents.h"

namespace {

using namespace compiledsource;

// Positions in the comments are word positions in t.zuc; a routine declared
// on the first line has its JMP at 16 and its record at 18.

TEST(RoutineWords, EndsExitsHandlersAndEvents)
{
    struct Case {
        const char *src;
        std::vector<UI16> words;
    } cases[] = {
        // The JMP skips the routine up to after ENDSUB; record words 3-6 are
        // the argument count, the body start and the two local block sizes.
        {"SUB s()\nEXITSUB\nENDSUB\n",
         {0x1001, 0x20F8, 0x001F, 0x7081, 0xFFFF, 0x6690, 0x0000, 0x0019, 0x0000, 0x0000, 0x1001, 0x2083, 0x0012,
          0x1001, 0x2082, 0x0012}},
        // Local blocks: a at 0, s$ at 0, b rounded up to 2; sizes 4 and 1.
        {"SUB s()\nDIM a, s$, b\nENDSUB\n",
         {0x1001, 0x20F8, 0x002F, 0x7081, 0xFFFF, 0x6690, 0x0000, 0x0019, 0x0004, 0x0001, 0x1001, 0x6080, 0x0020,
          0xF5A3, 0x0000, 0x0004, 0x0001, 0x6080, 0x0026, 0xFE91, 0x0000, 0x0010, 0x0001, 0x6080, 0xFFFF, 0x6E91,
          0x0002, 0x0004, 0x0001, 0x1001, 0x2082, 0x0012}},
        {"FUNCTION f(a, b)\nEXITFUNC 1\nENDFUNC 2\n",
         {0x1001, 0x20F8, 0x0032, 0x8084, 0xFFFF, 0x4AD7, 0x0002, 0x0026, 0x0004, 0x0000, 0x0004, 0x6080, 0x0020,
          0xF5A3, 0x0000, 0x0004, 0x0001, 0x6080, 0xFFFF, 0x6E91, 0x0002, 0x0004, 0x0001, 0x1001, 0x30D2, 0x0000,
          0x0001, 0x2086, 0x0012, 0x1001, 0x30D2, 0x0000, 0x0002, 0x2085, 0x0012}},
        // ONERROR NEXT, ONFATALERROR REDO and ONERROR EXIT.
        {"SUB h()\nENDSUB\nONERROR NEXT h\nONFATALERROR REDO h\nONERROR EXIT\n",
         {0x1001, 0x20F8, 0x001C, 0x7081, 0xFFFF, 0x343E, 0x0000, 0x0019, 0x0000, 0x0000, 0x1001, 0x2082, 0x0012,
          0x1001, 0x2188, 0x0012, 0x1001, 0x208B, 0x0012, 0x1001, 0x1288}},
        // A plain event's handler: no arguments, INTEGER result.
        {"FUNCTION f() AS INTEGER\nENDFUNC 0\nONEVENT EVTMR0 CALL f\nONEVENT evtmr0 disable\n",
         {0x1001, 0x20F8, 0x0020, 0x8084, 0xFFFF, 0x4AD7, 0x0000, 0x001A, 0x0000, 0x0000, 0x0004, 0x1001, 0x30D2,
          0x0000, 0x0000, 0x2085, 0x0012, 0x1001, 0x3087, 0x0002, 0x0012, 0x1001, 0x3087, 0x0002, 0x0000}},
        // A message event's handler takes its letters (two SLONG by value).
        {"FUNCTION f(a, b)\nENDFUNC 0\nONEVENT EVBLEMSG CALL f\nONEVENT EVBLEMSG DISABLE\n",
         {0x1001, 0x20F8, 0x002C, 0x8084, 0xFFFF, 0x4AD7, 0x0002, 0x0026, 0x0004, 0x0000, 0x0004, 0x6080, 0x0020,
          0xF5A3, 0x0000, 0x0004, 0x0001, 0x6080, 0xFFFF, 0x6E91, 0x0002, 0x0004, 0x0001, 0x1001, 0x30D2, 0x0000,
          0x0000, 0x2085, 0x0012, 0x1001, 0x3187, 0x0000, 0x0012, 0x1001, 0x3187, 0x0000, 0x0000}},
        // WAITEVENT at 16 and the jump back to it.
        {"WAITEVENT\n", {0x1001, 0x1089, 0x24F7, 0x0010}},
        // An event number and a message-event index go out alike.
        {"THROWEVENT EVTMR1\nTHROWEVENT EVDISCON\nTHROWEVENT EVLORAMACTXDRPAYLOADSIZEERROR\n",
         {0x1001, 0x2F8E, 0x0003, 0x1001, 0x2F8E, 0x0001, 0x1001, 0x2F8E, 0x002B}},
    };
    for (const Case &c : cases) {
        SCompiled r = Compile(c.src);
        EXPECT_EQ(r.mStatus, 0) << c.src << r.mOut;
        EXPECT_EQ(Hex(Body(r)), Hex(c.words)) << c.src;
    }
}

TEST(RoutineWords, HandlerChecksKeepTheFilePosition)
{
    // The record read-back of a handler check must leave the writer at the
    // end of the file: the word after ONEVENT is the next STATEMENT.
    SCompiled r = Compile("FUNCTION f(a, b)\nENDFUNC 0\nONEVENT EVBLEMSG CALL f : WAITEVENT\n");
    ASSERT_EQ(r.mStatus, 0) << r.mOut;
    std::vector<UI16> body = Body(r);
    ASSERT_GE(body.size(), 5u);
    std::vector<UI16> tail(body.end() - 5, body.end());
    UI16 nWait = (UI16)(15 + body.size() - 3);
    EXPECT_EQ(Hex(tail), Hex({0x0012, 0x1101, 0x1089, 0x24F7, nWait}));
    EXPECT_EQ(r.mWords[2], r.mWords.size());
}

TEST(RoutineErrors, ResultCodes)
{
    struct Case {
        const char *src;
        unsigned code;
    } cases[] = {
        {"ENDSUB\n", 0x0422},                                          // TOK_ORPHAN_END_EXIT
        {"EXITSUB\n", 0x0422},
        {"ENDFUNC 1\n", 0x0422},
        {"EXITFUNC 1\n", 0x0422},
        {"FUNCTION f()\nENDSUB\n", 0x045F},                            // TOK_EXPECTED_ENDFUNC
        {"SUB s()\nENDFUNC 1\n", 0x045E},                              // TOK_EXPECTED_ENDSUB
        {"FUNCTION f()\nEXITSUB\n", 0x0461},                           // TOK_EXPECTED_EXITFUNC
        {"SUB s()\nEXITFUNC 1\n", 0x0460},                             // TOK_EXPECTED_EXITSUB
        {"DIM x\nSUB s()\nIF x THEN\nENDSUB\n", 0x044F},               // TOK_OPEN_CODE_BLOCK
        {"FUNCTION f()\nENDFUNC\n", 0x0426},                           // TOK_EMPTY_EXPRESSION
        {"ONERROR EXIT : x = 1\n", 0x0416},                            // TOK_NOT_END_OF_STATEMENT
        {"ONERROR\n", 0x0407},                                         // TOK_INCOMPLETE_STATEMENT
        {"ONERROR NEXT\n", 0x0407},
        {"ONERROR FOO\n", 0x0455},                                     // TOK_SYNTAX_ERROR
        {"ONERROR NEXT h\n", 0x0472},                                  // TOK_UNKNOWN_ERRHANDLER
        {"FUNCTION h()\nENDFUNC 1\nONERROR NEXT h\n", 0x043B},         // TOK_TOKEN_IS_NOT_SUBROUTINE
        {"SUB h(a)\nENDSUB\nONFATALERROR REDO h\n", 0x0454},           // TOK_INCOMPATIBLE_ROUTINE
        {"ONEVENT\n", 0x0407},
        {"ONEVENT EVTMR0\n", 0x0407},
        {"ONEVENT EVTMR0 CALL\n", 0x0407},
        {"ONEVENT EVXYZ CALL f\n", 0x046E},                            // TOK_UNKNOWN_SYMBOL
        {"ONEVENT EVTMR0 f\n", 0x0455},
        {"ONEVENT EVTMR0 CALL g\n", 0x0453},                           // TOK_UNKNOWN_EVENTFUNC
        {"SUB f()\nENDSUB\nONEVENT EVTMR0 CALL f\n", 0x0446},          // TOK_TOKEN_IS_NOT_FUNCTION
        {"FUNCTION f() AS ULONG\nENDFUNC 1\nONEVENT EVTMR0 CALL f\n", 0x0454},
        {"FUNCTION f(a)\nENDFUNC 1\nONEVENT EVTMR0 CALL f\n", 0x0454},
        {"FUNCTION f(a)\nENDFUNC 1\nONEVENT EVBLEMSG CALL f\n", 0x0454},
        {"FUNCTION f(a, BYREF b)\nENDFUNC 1\nONEVENT EVBLEMSG CALL f\n", 0x0454},
        {"FUNCTION f(a AS ULONG, b)\nENDFUNC 1\nONEVENT EVBLEMSG CALL f\n", 0x0454},
        {"THROWEVENT\n", 0x0407},
        {"THROWEVENT EVNOPE\n", 0x046E},
        {"THROWEVENT EVTMR1 : x = 1\n", 0x0416},
    };
    for (const Case &c : cases) {
        SCompiled r = Compile(c.src);
        EXPECT_EQ(r.mStatus, 1) << c.src << r.mOut;
        EXPECT_EQ(ErrorCode(r), c.code) << c.src << r.mOut;
    }
}

TEST(RoutineErrors, EndOfSourceInsideARoutine)
{
    // Status 20: the source ended inside a SUB or FUNCTION.
    const char *cases[] = {"SUB s()\n", "FUNCTION f()\nEXITFUNC 1\n", "SUB s()\nDIM x\nWHILE x\n"};
    for (const char *src : cases) {
        SCompiled r = Compile(src);
        EXPECT_EQ(r.mStatus, 20) << src << r.mOut;
    }
}

TEST(EventTables, CountsOrderAndLetters)
{
    struct Table {
        const STokSYMBOLICDEF *records;
        int count;
    } tables[] = {{gaTokEvents, TOK_NUMOF_EVENTS}, {gaTokMsgEvents, TOK_NUMOF_MSG_EVENTS}};
    for (const Table &t : tables) {
        int n = 0;
        for (; t.records[n].mnKey != 0; n++) {
            const STokSYMBOLICDEF &r = t.records[n];
            std::string name = r.mpName;
            EXPECT_EQ(r.mnKey, (UI16)((name.size() << 8) | 'E')) << name;
            if (n > 0) {
                const STokSYMBOLICDEF &p = t.records[n - 1];
                EXPECT_TRUE(p.mnKey < r.mnKey || (p.mnKey == r.mnKey && std::string(p.mpName) < name)) << name;
            }
        }
        EXPECT_EQ(n, t.count);
    }
    // Every message event names its own list of handler letters.
    std::vector<int> seen(TOK_NUMOF_MSG_EVENTS, 0);
    for (int n = 0; n < TOK_NUMOF_MSG_EVENTS; n++) {
        seen[gaTokMsgEvents[n].mnSymbolValue]++;
    }
    EXPECT_EQ(seen, std::vector<int>(TOK_NUMOF_MSG_EVENTS, 1));
    EXPECT_STREQ(TokPrsMsgEventArgList(&gaTokMsgEvents[0], true), "DD");      // EVBLEMSG
    EXPECT_STREQ(TokPrsMsgEventArgList(&gaTokMsgEvents[13], true), "DDDDD");  // EVDISCCHAR
    EXPECT_STREQ(TokPrsMsgEventArgList(&gaTokEvents[0], false), "");
}

} // namespace
