/*
 * Checks the compiled-file format from the tokeniser's side: the opcode name table, how
 * instruction words pack and unpack opcode, context and length, the case-blind name hash, and the
 * exact words of a file holding one global variable. The last test calls open, a STATEMENT write,
 * a DIM write and close in the order the declaration compiler uses, then reads the whole file back
 * from disk and compares it word for word.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "../core/childprocess.h"
#include "atcmdwords.h"
#include "resultcodes.h"
#include "tkspublic.h"
#include "tokpublic.h"
#include "zulpublic.h"

namespace {

TEST(TokFormat, OpcodeNameTable)
{
    int nNamed = 0;
    for (UI16 i = 0; i < TOK_OPCODE_NAMES_NUMOF; i++) {
        ASSERT_NE(gaTokOpcodeNames[i], nullptr);
        if (strcmp(gaTokOpcodeNames[i], "UNKNOWN") != 0) {
            nNamed++;
        }
    }
    // Every slot must hold a string, and the slots not named "UNKNOWN" must number exactly
    // TOK_OPCODE_NAMED_NUMOF, so naming a new opcode also means raising that count.
    EXPECT_EQ(nNamed, TOK_OPCODE_NAMED_NUMOF);
    const std::pair<UI16, const char *> aNames[] = {
        {0, "_BP"},          {1, "STATEMENT"},   {3, "UNKNOWN"},       {128, "DIM"},      {139, "ONFATALERROR"},
        {140, "UNKNOWN"},    {177, "REFOFFSETADD"}, {203, "UNKNOWN"},  {210, "PUSHIMM"},  {241, "JMPNEVER"},
        {242, "UNKNOWN"},    {245, "ENDIMM"},    {252, "SCRIPTNAME"},  {254, "HEADER"},   {255, "BP"},
    };
    for (const auto &p : aNames) {
        EXPECT_STREQ(TokFmtOpcodeName(p.first), p.second) << p.first;
    }
    // 256 lies past the table, and the lookup must still answer "UNKNOWN" for it.
    EXPECT_STREQ(TokFmtOpcodeName(256), "UNKNOWN");
}

TEST(TokFormat, InstructionWordFields)
{
    EXPECT_EQ(TokFmtWord(TOKOP_HEADER, 0, 9), TOK_HDR_WORD0);
    EXPECT_EQ(TokFmtWord(TOKOP_DIM, 0, 6), TOK_DIM_WORD0);
    EXPECT_EQ(TokFmtWord(TOKOP_SUB, 0, 7), TOK_SUB_WORD0);
    EXPECT_EQ(TokFmtWord(TOKOP_FUNCTION, 0, 8), TOK_FUNCTION_WORD0);
    EXPECT_EQ(TokFmtWord(TOKOP_SCRIPTNAME, 0, 1), TOK_SCRIPTNAME_WORD0);
    EXPECT_EQ(TokFmtWord(TOKOP_STATEMENT, 0, 1), TOK_END_WORD_STATEMENT);
    EXPECT_EQ(TokFmtWord(TOKOP_END, 0, 1), TOK_END_WORD_END);
    EXPECT_EQ(TokFmtWord(TOKOP_ENDIMM, 0, 1), TOK_END_WORD_ENDIMM);
    // The reverse direction: 0x34F7 must read back as JMPNE in context 4 with a length of 3 words.
    EXPECT_EQ(TokFmtOpcode(0x34F7), TOKOP_JMPNE);
    EXPECT_EQ(TokFmtContext(0x34F7), 4);
    EXPECT_EQ(TokFmtLen(0x34F7), 3);
}

TEST(TokFormat, SearchHashIgnoresLetterCase)
{
    // "A" and "a" must give the same CRC-16 from the 0xFFFF start, so a name declared in one case
    // is found when written in another.
    const std::pair<const char *, UI16> aHashes[] = {{"A", 0xF5A3}, {"a", 0xF5A3}, {"123456789", 0x6E90}};
    for (const auto &p : aHashes) {
        SRbfRINGBUF s;
        RbfPubInitFromCStr(&s, p.first);
        EXPECT_EQ(RbfPubCrc16(0xFFFF, &s), p.second) << p.first;
    }
}

// One global SLONG variable a, output t.zuc: the file is 25 words.
TEST(TokFormat, OneGlobalVariableFile)
{
    TempFolder dir;
    char aOld[4096];
    // The output t.zuc is created in the working folder, so the test moves into a temporary folder
    // and moves back before comparing.
    ASSERT_EQ(getcwd(aOld, sizeof(aOld)), aOld);
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);

    SRbfRINGBUF sName;
    RbfPubInitFromCStr(&sName, "t.zuc");
    STokCONTEXT *pCtx = nullptr;
    ASSERT_EQ(TokPubOpen(1, &sName, nullptr, TOK_PCODE_OPEN_WORDS, gaTokAtCmdWords, &pCtx), SUCCESS);
    // What the declaration compiler does for DIM a.
    ASSERT_EQ(TokPcwWrite1(pCtx, TOKOP_STATEMENT, 0), SUCCESS);
    SRbfRINGBUF sVar;
    RbfPubInitFromCStr(&sVar, "a");
    // The global chain starts where the DIM is about to be written: word 16, after 15 opening
    // words and one STATEMENT word; header word 5 later holds this position.
    pCtx->msGlobalVars.mnFirst = pCtx->mnPcodeWords;
    UI16 nLen = 1;
    ASSERT_EQ(TokPcwWriteDim(pCtx, 0, ZULTYPE_SLONG, &nLen, RbfPubCrc16(0xFFFF, &sVar)), SUCCESS);
    // Close copies this 2 into header word 3.
    pCtx->mnSimpleGlobalSize = 2;
    ASSERT_EQ(TokPubClose(&pCtx, false), SUCCESS);

    std::vector<UI16> v;
    FILE *f = fopen("t.zuc", "rb");
    ASSERT_NE(f, nullptr);
    int lo, hi;
    // Words are stored low byte first; an odd trailing byte is dropped.
    while ((lo = fgetc(f)) != EOF && (hi = fgetc(f)) != EOF) {
        v.push_back((UI16)(lo | (hi << 8)));
    }
    fclose(f);
    ASSERT_EQ(chdir(aOld), 0);

    // 9 header words (word 2 the total 25, word 3 the 2 set above, word 5 the DIM position 16,
    // word 6 0xFFFF), then SCRIPTNAME and a 5-word name constant, STATEMENT, the 6-word DIM
    // carrying the hash 0xF5A3 of a, and finally STATEMENT, END and ENDIMM.
    const std::vector<UI16> expected = {
        0x90FE, 0x0200, 0x0019, 0x0002, 0x0000, 0x0010, 0xFFFF, gaLangHashWords[0], gaLangHashWords[1],
        0x10FC, 0x50FB, 0x0005, 0x2E54, 0x555A, 0x0043,
        0x1001, 0x6080, 0xFFFF, 0xF5A3, 0x0000, 0x0004, 0x0001,
        0x1001, 0x10FD, 0x10F5,
    };
    EXPECT_EQ(v, expected);
}

} // namespace
