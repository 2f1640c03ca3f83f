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

// A context on t.zuc in a fresh folder; header and script name are written.
class PcwWriter : public TokContextTest {
protected:
    PcwWriter() : TokContextTest("t.zuc") {}
    // Leaves exactly nRoom words of room.
    void SetRoom(UI16 nRoom) { mpCtx->mnPcodeMaxWords = (UI16)(mpCtx->mnPcodeWords + nRoom); }
};

// The room check is all or nothing, for every instruction length.
TEST_F(PcwWriter, InstructionFitsExactlyOrNotAtAll)
{
    struct Case {
        const char *name;
        UI16 nLen;
        std::function<UI16(STokCONTEXT *)> write;
    };
    const UI16 aOps[3] = {1, 2, 3};
    const std::vector<Case> cases = {
        {"Write1", 1, [](STokCONTEXT *c) { return TokPcwWrite1(c, TOKOP_STOP, 0); }},
        {"Write2", 2, [](STokCONTEXT *c) { return TokPcwWrite2(c, TOKOP_BP, 0, 7); }},
        {"Write3", 3, [](STokCONTEXT *c) { return TokPcwWrite3(c, TOKOP_NEWREFERENCE, 0, 1, 2); }},
        {"WriteN", 4, [&](STokCONTEXT *c) { return TokPcwWriteN(c, TOKOP_JMPNEVER, 0, aOps, 3); }},
        {"Jump", 2, [](STokCONTEXT *c) { return TokPcwWriteJump(c, TOKOP_JMP, 0xFFFF); }},
        {"Reserve", 5, [](STokCONTEXT *c) { return TokPcwReserveWords(c, 5); }},
        {"PushImm", 3, [](STokCONTEXT *c) { return TokPcwWritePushImm(c, ZULTYPE_SLONG, 1); }},
        {"Dim", 6, [](STokCONTEXT *c) { UI16 n = 1; return TokPcwWriteDim(c, 0, ZULTYPE_SLONG, &n, 0x1234); }},
        {"Sub", 7, [](STokCONTEXT *c) { return TokPcwWriteLabel(c, 0x1111, TOKOP_SUB, ZULTYPE_ILLEGAL); }},
        {"Function", 8, [](STokCONTEXT *c) { return TokPcwWriteLabel(c, 0x2222, TOKOP_FUNCTION, ZULTYPE_SLONG); }},
        {"Case", 4, [](STokCONTEXT *c) { return TokPcwWriteCase(c, TOKOP_CASE, ZULTYPE_SLONG, 5, 0); }},
        {"CaseRange", 6, [](STokCONTEXT *c) { return TokPcwWriteCase(c, TOKOP_CASERANGE, ZULTYPE_SLONG, 1, 9); }},
        {"Builtin", 3, [](STokCONTEXT *c) { return TokPcwWriteBuiltinCall(c, true, 0x105, 2, 1); }},
        {"Value", 2, [](STokCONTEXT *c) { return TokPcwWriteValue(c, ZULTYPE_SLONG, 7); }},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        Open(TOK_PCODE_OPEN_WORDS);
        UI16 nBefore = mpCtx->mnPcodeWords;
        SetRoom((UI16)(tc.nLen - 1));
        EXPECT_EQ(tc.write(mpCtx), TOK_PCODE_WRITE_OVERRUN);
        EXPECT_EQ(mpCtx->mnPcodeWords, nBefore);
        EXPECT_EQ(TksPubGetFilePos(mpCtx->mpFile), nBefore);
        SetRoom(tc.nLen);
        EXPECT_EQ(tc.write(mpCtx), SUCCESS);
        EXPECT_EQ(mpCtx->mnPcodeWords, nBefore + tc.nLen);
        EXPECT_EQ(TksPubGetFilePos(mpCtx->mpFile), nBefore + tc.nLen);
    }
}

TEST_F(PcwWriter, ShortStrConstNeedsRoomForTheLongForm)
{
    SRbfRINGBUF sText;
    RbfPubInitFromCStr(&sText, "abcde"); // w = 3, writes 5 words
    UI16 nStart = mpCtx->mnPcodeWords;
    // Five words of room are too few, though the short form writes five, because the check asks
    // for the long form's six: three head words plus three data words for five bytes.
    SetRoom(5);
    EXPECT_EQ(TokPcwWriteStrConst(mpCtx, &sText), TOK_PCODE_WRITE_OVERRUN);
    EXPECT_EQ(mpCtx->mnPcodeWords, nStart);
    SetRoom(6);
    EXPECT_EQ(TokPcwWriteStrConst(mpCtx, &sText), SUCCESS);
    // Short form: the high nibble of the first word holds the record's total word count (5), the
    // next word the byte length, then the text packed two bytes per word with the first byte in
    // the low half and a zero pad after an odd last byte.
    EXPECT_EQ(WordsFrom(nStart), (std::vector<UI16>{0x50FB, 5, 0x4241, 0x4443, 0x0045}));
    EXPECT_EQ(mpCtx->mnPcodeWords, nStart + 5);
}

TEST_F(PcwWriter, StrConstSwitchesToLongFormAfter26Bytes)
{
    struct Case {
        std::string text;
        std::vector<UI16> head;
        UI16 nWords;
    };
    // 26 bytes give 2 + 13 = 15 words, the largest count the nibble holds (0xF0FB). 27 bytes would
    // need 16, so the long form is used: nibble 0, then the words after the first (16), the byte
    // length 27 and 14 data words, 17 in all. An empty text is the two-word short form.
    const std::vector<Case> cases = {
        {std::string(26, 'x'), {0xF0FB, 26}, 15},
        {std::string(27, 'x'), {0x00FB, 16, 27}, 17},
        {"", {0x20FB, 0}, 2},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.text.size());
        SRbfRINGBUF sText;
        RbfPubInitFromCStr(&sText, tc.text.c_str());
        UI16 nStart = mpCtx->mnPcodeWords;
        ASSERT_EQ(TokPcwWriteStrConst(mpCtx, &sText), SUCCESS);
        std::vector<UI16> v = WordsFrom(nStart);
        ASSERT_EQ(v.size(), tc.nWords);
        EXPECT_EQ(std::vector<UI16>(v.begin(), v.begin() + (long)tc.head.size()), tc.head);
        EXPECT_EQ(mpCtx->mnPcodeWords, nStart + tc.nWords);
    }
}

TEST_F(PcwWriter, StringLiteralsAreDecodedIntoLongStrConst)
{
    struct Case {
        const char *literal;
        UI16 nResult;
        std::vector<UI16> words;
    };
    // Literals always take the long form: "abc" gives 4 words after the first, length 3 and two
    // data words. The escape \41 becomes one byte, and a doubled quote becomes one quote.
    const std::vector<Case> cases = {
        {"\"abc\"", SUCCESS, {0x00FB, 4, 3, 0x6261, 0x0063}},
        {"\"\"", SUCCESS, {0x00FB, 2, 0}},
        {"\"a\\41\"", SUCCESS, {0x00FB, 3, 2, 0x4161}},
        {"\"\"\"\"", SUCCESS, {0x00FB, 3, 1, 0x0022}},
        // A failed decode leaves its three head words written and counted.
        {"\"a\\\"", MSC_INVALID_STRING, {0x00FB, 0xFFFF, 0xFFFF, 0x0061}},
        // A hex escape takes two digits: one at the end is refused.
        {"\"abc\\4\"", MSC_INVALID_STRING, {}},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.literal);
        // Reopened per case, because a failed decode leaves words behind.
        Open(TOK_PCODE_OPEN_WORDS);
        SRbfRINGBUF sLit;
        RbfPubInitFromCStr(&sLit, tc.literal);
        UI16 nStart = mpCtx->mnPcodeWords;
        EXPECT_EQ(TokPcwWriteStringLiteral(mpCtx, &sLit), tc.nResult);
        if (tc.nResult == SUCCESS) {
            EXPECT_EQ(WordsFrom(nStart), tc.words);
            EXPECT_EQ(mpCtx->mnPcodeWords, nStart + tc.words.size());
        } else {
            // On failure only the counter is checked: exactly the three head words have been
            // counted.
            EXPECT_EQ(mpCtx->mnPcodeWords, nStart + 3);
        }
    }
}

TEST_F(PcwWriter, DimRecordsChainAndPatchTheirPredecessor)
{
    UI16 nFirst = mpCtx->mnPcodeWords;
    UI16 nLen = 1;
    ASSERT_EQ(TokPcwWriteDim(mpCtx, 0, ZULTYPE_SLONG, &nLen, 0xF5A3), SUCCESS);
    // The first DIM record: its second word 0xFFFF is a link placeholder, followed by the given
    // hash 0xF5A3 and the other fields.
    EXPECT_EQ(WordsFrom(nFirst), (std::vector<UI16>{0x6080, 0xFFFF, 0xF5A3, 0, 4, 1}));
    UI16 nSecond = mpCtx->mnPcodeWords;
    UI16 nArrayPos = 0;
    ASSERT_EQ(TokPcwWriteDim(mpCtx, 2, ZULTYPE_SLONG | ZULTYPE_REFTYPE_MASK, &nArrayPos, 0x1234), SUCCESS);
    // For an array, the position of the record's sixth word (nSecond + 5) is passed back through
    // the pointer, and that word is left at 0xFFFF.
    EXPECT_EQ(nArrayPos, nSecond + 5);
    std::vector<UI16> v = WordsFrom(nFirst);
    // Writing the second record patched the first record's link from 0xFFFF to nSecond; the new
    // record holds a fresh placeholder.
    EXPECT_EQ(v, (std::vector<UI16>{0x6080, nSecond, 0xF5A3, 0, 4, 1, 0x6080, 0xFFFF, 0x1234, 2, 0x84, 0xFFFF}));
    // mnLastLink names the link word of the newest record, nSecond + 1, which the next DIM record
    // patches.
    EXPECT_EQ(mpCtx->msGlobalVars.mnLastLink, nSecond + 1);
    EXPECT_EQ(mpCtx->msGlobalVars.mnFirst, 0xFFFF); // the declaration sets the head
}

TEST_F(PcwWriter, LabelRecordsChainAndKeepTheirPlaceholders)
{
    UI16 nSub = mpCtx->mnPcodeWords;
    ASSERT_EQ(TokPcwWriteLabel(mpCtx, 0xAAAA, TOKOP_SUB, ZULTYPE_ILLEGAL), SUCCESS);
    UI16 nFunc = mpCtx->mnPcodeWords;
    ASSERT_EQ(TokPcwWriteLabel(mpCtx, 0xBBBB, TOKOP_FUNCTION, ZULTYPE_ILLEGAL), SUCCESS);
    // A sub record is seven words, a function eight. The sub's link word was patched to nFunc when
    // the function was written, while the function's link and placeholders stay 0xFFFF.
    EXPECT_EQ(WordsFrom(nSub), (std::vector<UI16>{0x7081, nFunc, 0xAAAA, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0x8084,
                                                  0xFFFF, 0xBBBB, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}));
    UI16 nThird = mpCtx->mnPcodeWords;
    ASSERT_EQ(TokPcwWriteLabel(mpCtx, 0xCCCC, TOKOP_FUNCTION, ZULTYPE_STRING), SUCCESS);
    // The last word of a function record holds its return type.
    EXPECT_EQ(WordsFrom(nThird).back(), ZULTYPE_STRING);
}

TEST_F(PcwWriter, InstructionWordsOfTheFamilies)
{
    struct Case {
        const char *name;
        std::function<UI16(STokCONTEXT *)> write;
        std::vector<UI16> words;
    };
    STokVARDEF sGlobalStr = {ZULVARSPACE_GLOBAL, 7, ZULTYPE_STRING, 1};
    STokVARDEF sLocalRef = {ZULVARSPACE_LOCAL, 3, ZULTYPE_ULONG | ZULTYPE_REFTYPE_MASK, 1};
    STokVARDEF sGlobalArr = {ZULVARSPACE_GLOBAL, 4, ZULTYPE_ULONG, 10};
    STokVARDEF sLocalLong = {ZULVARSPACE_LOCAL, 6, ZULTYPE_ULONG, 1};
    // Built-in 0x105 and 0x005 get different opcode words, with the low byte of the number in the
    // second word. The two counts share the third word, first in the high byte (4 and 1 give
    // 0x0104). 32-bit values go high word first: -2 becomes 0xFFFF, 0xFFFE and 0x12345678 becomes
    // 0x1234, 0x5678. Select writes its count less one (100 becomes 99).
    const std::vector<Case> cases = {
        {"builtin second bank", [](STokCONTEXT *c) { return TokPcwWriteBuiltinCall(c, true, 0x105, 4, 1); },
         {0x30D0, 0x0005, 0x0104}},
        {"builtin first bank", [](STokCONTEXT *c) { return TokPcwWriteBuiltinCall(c, true, 0x005, 0, 0); },
         {0x30FA, 0x0005, 0}},
        {"builtin sub", [](STokCONTEXT *c) { return TokPcwWriteBuiltinCall(c, false, 0x10A, 0, 0); },
         {0x30D1, 0x000A, 0}},
        {"pushimm -2", [](STokCONTEXT *c) { return TokPcwWritePushImm(c, ZULTYPE_SLONG, (UI32)-2); },
         {0x30D2, 0xFFFF, 0xFFFE}},
        {"select", [](STokCONTEXT *c) { return TokPcwWriteSelect(c, ZULTYPE_SLONG, 100); }, {0x24A9, 99}},
        {"case", [](STokCONTEXT *c) { return TokPcwWriteCase(c, TOKOP_CASE, ZULTYPE_ULONG, 0x12345678, 0); },
         {0x43A8, 0xFFFF, 0x1234, 0x5678}},
        {"condjump", [](STokCONTEXT *c) { return TokPcwWriteCondJump(c, TOKOP_JMPNE, ZULTYPE_SLONG, nullptr, 2); },
         {0x34F7, 0xFFFF, 0xFFFF}},
        {"drop", [](STokCONTEXT *c) { return TokPcwWriteDrop(c, 3); }, {0x21CA, 3}},
        {"push global string", [&](STokCONTEXT *c) { return TokPcwWritePushComplex(c, &sGlobalStr); }, {0x21EC, 7}},
        {"push local long", [&](STokCONTEXT *c) { return TokPcwWritePushVar(c, &sLocalLong); }, {0x22EE, 6}},
        {"push through reference", [&](STokCONTEXT *c) { return TokPcwWritePushRef(c, &sLocalRef); }, {0x22D6, 3}},
        {"pop global array", [&](STokCONTEXT *c) { return TokPcwWritePopArr(c, &sGlobalArr); }, {0x32DD, 4, 10}},
        {"pop any reference", [&](STokCONTEXT *c) { return TokPcwWritePopAny(c, &sLocalRef); }, {0x22D3, 3}},
        {"new reference", [&](STokCONTEXT *c) { return TokPcwWriteNewReference(c, &sGlobalArr); }, {0x30CF, 4, 0x0183}},
        {"list value", [](STokCONTEXT *c) { return TokPcwWriteValue(c, ZULTYPE_SLONG, (UI32)-2); }, {0xFFFF, 0xFFFE}},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        UI16 nStart = mpCtx->mnPcodeWords;
        ASSERT_EQ(tc.write(mpCtx), SUCCESS);
        // Each write is checked both by the words read back and by the counter advancing by
        // exactly that many.
        EXPECT_EQ(WordsFrom(nStart), tc.words);
        EXPECT_EQ(mpCtx->mnPcodeWords, nStart + tc.words.size());
    }
    // PushAny refuses a plain string variable with TOK_TYPE_MISMATCH.
    EXPECT_EQ(TokPcwWritePushAny(mpCtx, &sGlobalStr), TOK_TYPE_MISMATCH);
}

TEST_F(PcwWriter, PatchReturnsToTheEnd)
{
    UI16 nEnd = mpCtx->mnPcodeWords;
    // Patching word 3 returns 1 and puts the file position back at the end, so later writes append
    // instead of overwriting.
    EXPECT_EQ(TokPcwPatchWord(mpCtx->mpFile, 3, 0xABCD), 1);
    EXPECT_EQ(TksPubGetFilePos(mpCtx->mpFile), nEnd);
    UI16 nWord = 0;
    EXPECT_EQ(TksPubReadWords(mpCtx->mpFile, 3, &nWord, 1), SUCCESS);
    EXPECT_EQ(nWord, 0xABCD);
}

TEST(PcwSelection, OpcodesAndSizesByTypeAndSpace)
{
    struct Case {
        STokVARDEF var;
        UI16 push, pop, pushArr, popArr, size;
    };
    // Within each opcode family the local, global and super spaces step by one (push 238, 239,
    // 240), and strings and references have their own opcodes below those. Sizes are in words: 2
    // for the 32-bit types, 1 for a string or a reference.
    const std::vector<Case> cases = {
        {{ZULVARSPACE_LOCAL, 0, ZULTYPE_ULONG, 1}, 238, 232, 226, 220, 2},
        {{ZULVARSPACE_GLOBAL, 0, ZULTYPE_ULONG, 4}, 239, 233, 227, 221, 2},
        {{ZULVARSPACE_SUPER, 0, ZULTYPE_SLONG, 1}, 240, 234, 228, 222, 2},
        {{ZULVARSPACE_GLOBAL, 0, ZULTYPE_STRING, 1}, 236, 230, 224, 218, 1},
        {{ZULVARSPACE_LOCAL, 0, ZULTYPE_ULONG | ZULTYPE_REFTYPE_MASK, 1}, 235, 229, 223, 217, 1},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.push);
        EXPECT_EQ(TokMscPushOpcode(&tc.var), tc.push);
        EXPECT_EQ(TokMscPopOpcode(&tc.var), tc.pop);
        EXPECT_EQ(TokMscPushArrOpcode(&tc.var), tc.pushArr);
        EXPECT_EQ(TokMscPopArrOpcode(&tc.var), tc.popArr);
        EXPECT_EQ(TokMscVarSize(&tc.var), tc.size);
    }
    STokVARDEF sRef = {ZULVARSPACE_LOCAL, 0, ZULTYPE_ULONG | ZULTYPE_REFTYPE_MASK, 1};
    EXPECT_EQ(TokMscPushOpcodeRef(&sRef), 214);
    EXPECT_EQ(TokMscPopOpcodeRef(&sRef), 211);
    // The size behind a reference follows the referenced type: 2 for an unsigned long, 1 for a
    // string.
    EXPECT_EQ(TokMscRefValueSize(&sRef), 2);
    STokVARDEF sStrRef = {ZULVARSPACE_GLOBAL, 0, ZULTYPE_STRING | ZULTYPE_REFTYPE_MASK, 1};
    EXPECT_EQ(TokMscRefValueSize(&sStrRef), 1);
    EXPECT_EQ(TokMscPushOpcodeRef(&sStrRef), 215);
}

TEST(PcwSelection, NamesTypesAndHelpers)
{
    struct Case {
        const char *name;
        UI16 type;
        bool ident;
    };
    const std::vector<Case> cases = {
        {"COUNT", ZULTYPE_SLONG, true}, {"NAME$", ZULTYPE_STRING, true}, {"$", ZULTYPE_STRING, true},
        {"_x1$", ZULTYPE_STRING, true}, {"A$B", ZULTYPE_SLONG, true},    {"1x", ZULTYPE_SLONG, false},
        {"a.b", ZULTYPE_SLONG, false},  {"\xC4x", ZULTYPE_SLONG, false},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        SRbfRINGBUF s;
        RbfPubInitFromCStr(&s, tc.name);
        // The type comes from the last byte of the name: '$' makes a string, anything else a
        // signed long, even for names that are not identifiers. "A$B" is a signed long since only
        // the last byte counts.
        EXPECT_EQ(TokMscTypeFromName(&s), tc.type);
        EXPECT_EQ(TokMscIsIdentifier(&s), tc.ident);
    }
    SRbfRINGBUF sEmpty;
    RbfPubClear(&sEmpty);
    // A cleared view holds no name and gives ZULTYPE_EMPTY.
    EXPECT_EQ(TokMscTypeFromName(&sEmpty), ZULTYPE_EMPTY);

    EXPECT_EQ(TokMscTypeFromKeyword(15), ZULTYPE_SLONG);
    EXPECT_EQ(TokMscTypeFromKeyword(58), ZULTYPE_SLONG);
    EXPECT_EQ(TokMscTypeFromKeyword(34), ZULTYPE_ULONG);
    EXPECT_EQ(TokMscTypeFromKeyword(46), ZULTYPE_STRING);
    EXPECT_EQ(TokMscTypeFromKeyword(7), ZULTYPE_ILLEGAL); // DIM

    const UI16 aEven[][2] = {{5, 6}, {6, 6}, {0, 0}, {0xFFFF, 0}};
    for (const auto &p : aEven) {
        // RoundUpEven wraps 0xFFFF to 0 in 16 bits, while BytesToWords rounds up without
        // overflowing, giving 0x8000 for 0xFFFF and 3 for 5.
        EXPECT_EQ(TokMscRoundUpEven(p[0]), p[1]);
    }
    const UI16 aWords[][2] = {{0, 0}, {5, 3}, {6, 3}, {0xFFFF, 0x8000}};
    for (const auto &p : aWords) {
        EXPECT_EQ(TokMscBytesToWords(p[0]), p[1]);
    }
    EXPECT_TRUE(TokMscIsUnaryOperator(3));
    EXPECT_FALSE(TokMscIsUnaryOperator(4));
    EXPECT_TRUE(TokMscIsBinaryOperator(22));
    EXPECT_FALSE(TokMscIsBinaryOperator(23));
}

TEST(PcwSelection, EndOfStatement)
{
    struct Case {
        const char *line;
        bool end;
    };
    // "::" scans as one token that is not a lone colon, so it ends nothing. In "x ' note" the
    // peeked token is still x.
    const std::vector<Case> cases = {{"x", false}, {":", true}, {"::", false}, {"x ' note", false}};
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.line);
        SRbfRINGBUF sLine;
        RbfPubInitFromCStr(&sLine, tc.line);
        STknLINEEXTRACT sEx;
        TknPubInitExtract(&sEx, &sLine);
        ASSERT_EQ(TknPubPeekToken(&sEx), SUCCESS);
        EXPECT_EQ(TokMscIsEndOfStatement(&sEx), tc.end);
    }
    // At the end of the line and after a comment there is no token.
    SRbfRINGBUF sLine;
    RbfPubInitFromCStr(&sLine, "x ' note");
    STknLINEEXTRACT sEx;
    TknPubInitExtract(&sEx, &sLine);
    ASSERT_EQ(TknPubGetNextToken(&sEx), SUCCESS);
    ASSERT_EQ(TknPubGetNextToken(&sEx), SUCCESS);
    // After the comment the extract holds an empty token, which counts as the end of the
    // statement.
    EXPECT_TRUE(TokMscIsEndOfStatement(&sEx));
}

} // namespace
