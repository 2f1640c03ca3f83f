// The generated vocabulary tables: the counts they must have, their order,
// and records the compiler depends on.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "atcmdwords.h"
#include "tokpublic.h"

namespace {

// Builds a key from a name's first character and its length with the tokeniser's own key function;
// every table record must carry exactly this key.
UI16 KeyOf(const char *name)
{
    return TknPubMakeKey((UI8)name[0], (UI16)strlen(name), false);
}

// Exact, letter-case-sensitive linear lookup that stops at the terminating record with key 0; null
// when the name is absent.
const STokRSRVDKEY *Keyword(const char *name)
{
    for (const STokRSRVDKEY *p = gaTokRsrvdKeys; p->mnKey != 0; p++) {
        if (strcmp(p->mpName, name) == 0) {
            return p;
        }
    }
    return nullptr;
}

TEST(Keywords, CountsAndOrder)
{
    int n = 0, funcs = 0, subs = 0, stmts = 0, none = 0;
    std::set<const STokPRIMKEYINFO *> records;
    std::set<UI32> numbers;
    UI32 prevKey = 0;
    std::string prevName;
    for (const STokRSRVDKEY *p = gaTokRsrvdKeys; p->mnKey != 0; p++, n++) {
        EXPECT_EQ(p->mnKey, KeyOf(p->mpName)) << p->mpName;
        // Sorted by key, then by name: the search relies on it.
        EXPECT_TRUE(p->mnKey > prevKey || (p->mnKey == prevKey && prevName < p->mpName)) << p->mpName;
        prevKey = p->mnKey;
        prevName = p->mpName;
        numbers.insert(p->mnKeywordEnum);
        // Records without parse information are the secondary words counted in none; they skip the
        // parse-function checks.
        if (p->mpPrimKeyInfo == nullptr) {
            none++;
            continue;
        }
        records.insert(p->mpPrimKeyInfo);
        // The parse function classifies each record: built-in functions need a non-empty
        // argument-letter list, built-in subs need a list that may be empty (as for UARTCLOSE),
        // and any other parse function marks a statement, which has no list.
        if (p->mpPrimKeyInfo->mParseFunc == TokPrsParseBUILTinFUNC) {
            funcs++;
            ASSERT_NE(p->mpPrimKeyInfo->mpArgumentList, nullptr);
            EXPECT_GE(strlen(p->mpPrimKeyInfo->mpArgumentList), 1u) << p->mpName;
        } else if (p->mpPrimKeyInfo->mParseFunc == TokPrsParseBUILTinSUB) {
            subs++;
            EXPECT_NE(p->mpPrimKeyInfo->mpArgumentList, nullptr);
        } else {
            stmts++;
            EXPECT_EQ(p->mpPrimKeyInfo->mpArgumentList, nullptr);
        }
    }
    // 261 records: 194 + 21 + 32 = 247 with parse information plus 14 without.
    EXPECT_EQ(n, 261);
    EXPECT_STREQ(gaTokRsrvdKeys[261].mpName, "");
    // A set of 247 distinct pointers, equal to the count of records with information, means no two
    // keywords share one information record.
    EXPECT_EQ(records.size(), 247u);
    EXPECT_EQ(funcs, 194);
    EXPECT_EQ(subs, 21);
    EXPECT_EQ(stmts, 32);
    EXPECT_EQ(none, 14);
    // Numbers span 1 to 283; with the 22 gaps below absent, at most 261 distinct numbers remain,
    // one for each record.
    EXPECT_EQ(*numbers.begin(), 1u);
    EXPECT_EQ(*numbers.rbegin(), 283u);
    for (UI32 gap : {95, 140, 159, 160, 170, 183, 191, 194, 213, 214, 216, 227, 229, 238, 239, 251, 261,
                     262, 266, 270, 274, 275}) {
        EXPECT_EQ(numbers.count(gap), 0u) << gap;
    }

    int ops = 0;
    while (gaTokOperators[ops].mpOpKey != nullptr) {
        ops++;
    }
    // 25 operators come before the terminator with null text, and 9 at-command words before the
    // zero key, each keyed like a keyword.
    EXPECT_EQ(ops, 25);
    int words = 0;
    while (gaTokAtCmdWords[words].mnKey != 0) {
        EXPECT_EQ(gaTokAtCmdWords[words].mnKey, KeyOf(gaTokAtCmdWords[words].mpName));
        words++;
    }
    EXPECT_EQ(words, 9);
}

TEST(Keywords, RecordsTheCompilerReliesOn)
{
    struct Case
    {
        const char *name;
        UI32 number;
        FTokParseFunc func;
        const char *letters;
        UI16 id;
    };
    // Each case gives a keyword's number, parse function, argument letters (null for statements)
    // and id. Statement ids such as 128 for DIM, 139 for ONFATALERROR and 255 for BP match those
    // names' places in the opcode name table, while PRINT, DOWHILE and UNTIL carry 0xFFFF; DOWHILE
    // and UNTIL share one parse function.
    const Case cases[] = {
        {"STRLEN", 47, TokPrsParseBUILTinFUNC, "De", 0x000},
        {"RAND", 18, TokPrsParseBUILTinFUNC, "D", 0x101},
        {"UARTCLOSE", 88, TokPrsParseBUILTinSUB, "", 0x006},
        {"MID$", 16, TokPrsParseBUILTinFUNC, "EeDD", 0x004},
        {"BLEGETCONNHANDLEFROMADDR", 283, TokPrsParseBUILTinFUNC, "Ded", 0x120},
        {"BP", 2, TokPrsParseBP, nullptr, 255},
        {"DIM", 7, TokPrsV2ParseDIM, nullptr, 128},
        {"PRINT", 32, TokPrsParsePRINT, nullptr, 0xFFFF},
        {"DOWHILE", 53, TokPrcParseUNTIL, nullptr, 0xFFFF},
        {"UNTIL", 35, TokPrcParseUNTIL, nullptr, 0xFFFF},
        {"ONERROR", 59, TokPrsParseONERROR, nullptr, 136},
        {"ONFATALERROR", 150, TokPrsParseONERROR, nullptr, 139},
        {"THROWEVENT", 103, TokPrsParseTHROWEVENT, nullptr, 142},
    };
    for (const Case &c : cases) {
        const STokRSRVDKEY *k = Keyword(c.name);
        ASSERT_NE(k, nullptr) << c.name;
        EXPECT_EQ(k->mnKeywordEnum, c.number) << c.name;
        ASSERT_NE(k->mpPrimKeyInfo, nullptr) << c.name;
        EXPECT_EQ(k->mpPrimKeyInfo->mParseFunc, c.func) << c.name;
        EXPECT_EQ(k->mpPrimKeyInfo->mnId, c.id) << c.name;
        if (c.letters == nullptr) {
            EXPECT_EQ(k->mpPrimKeyInfo->mpArgumentList, nullptr) << c.name;
        } else {
            EXPECT_STREQ(k->mpPrimKeyInfo->mpArgumentList, c.letters) << c.name;
        }
    }
    // These 14 words are as many as the records without parse information counted in
    // CountsAndOrder.
    for (const char *word : {"AS", "TO", "CALL", "LONG", "REDO", "STEP", "THEN", "BYREF", "BYVAL", "ULONG",
                             "DOWNTO", "STRING", "DISABLE", "INTEGER"}) {
        const STokRSRVDKEY *k = Keyword(word);
        ASSERT_NE(k, nullptr) << word;
        EXPECT_EQ(k->mpPrimKeyInfo, nullptr) << word;
    }
}

TEST(Keywords, OperatorsInPrecedenceOrder)
{
    // Unary operators come first, so "-" and "+" appear twice: unary they are NEGATE 179 and
    // POSITIVE 178, binary they are SUBTRACT 196 and ADD 197.
    const char *texts[] = {"!", "~", "-", "+", "*", "/", "%", "+", "-", "<<", ">>", "<", "<=",
                           ">", ">=", "==", "!=", "&", "^", "|", "&&", "^^", "||", "(", ")"};
    // From "*" at 200 the binary opcodes fall by one per entry down to "||" at 182; both brackets
    // carry opcode 2.
    const UI16 opcodes[] = {180, 181, 179, 178, 200, 199, 198, 197, 196, 195, 194, 193, 192,
                            191, 190, 189, 188, 187, 186, 185, 184, 183, 182, 2, 2};
    for (int i = 0; i < 25; i++) {
        EXPECT_STREQ(gaTokOperators[i].mpOpKey, texts[i]) << i;
        EXPECT_EQ(gaTokOperators[i].mnOpcode, opcodes[i]) << i;
    }
}

// The generated names must be the numbers the tables hold: the compiler
// tests keywords and operators by these names alone.
TEST(Keywords, GeneratedNamesMatchTheTables)
{
    // Each TOK_KW_* constant must equal the number the table holds for its word, including
    // TOK_KW_MID_STR for the name ending in a dollar sign.
    const std::pair<const char *, UI16> keywords[] = {
        {"AS", TOK_KW_AS},         {"TO", TOK_KW_TO},         {"ELSE", TOK_KW_ELSE},
        {"LONG", TOK_KW_LONG},     {"STEP", TOK_KW_STEP},     {"BYREF", TOK_KW_BYREF},
        {"BYVAL", TOK_KW_BYVAL},   {"ULONG", TOK_KW_ULONG},   {"UNTIL", TOK_KW_UNTIL},
        {"DOWNTO", TOK_KW_DOWNTO}, {"STRING", TOK_KW_STRING}, {"DOWHILE", TOK_KW_DOWHILE},
        {"INTEGER", TOK_KW_INTEGER}, {"MID$", TOK_KW_MID_STR},
    };
    for (const auto &k : keywords) {
        const STokRSRVDKEY *p = Keyword(k.first);
        ASSERT_NE(p, nullptr) << k.first;
        EXPECT_EQ(p->mnKeywordEnum, k.second) << k.first;
    }
    // TOK_OPID_* constants index gaTokOperators; each must land on the entry with the matching
    // opcode, and both brackets on TOKOP_NOP.
    const std::pair<I16, UI16> operators[] = {
        {TOK_OPID_NOT, TOKOP_NOT},           {TOK_OPID_NEGATE, TOKOP_NEGATE},
        {TOK_OPID_POSITIVE, TOKOP_POSITIVE}, {TOK_OPID_MUL, TOKOP_MUL},
        {TOK_OPID_SUBTRACT, TOKOP_SUBTRACT}, {TOK_OPID_LOGICALOR, TOKOP_LOGICALOR},
        {TOK_OPID_OPEN_BRACKET, TOKOP_NOP},  {TOK_OPID_CLOSE_BRACKET, TOKOP_NOP},
    };
    for (const auto &o : operators) {
        EXPECT_EQ(gaTokOperators[o.first].mnOpcode, o.second) << o.first;
    }
    EXPECT_STREQ(gaTokOperators[TOK_OPID_OPEN_BRACKET].mpOpKey, "(");
    EXPECT_STREQ(gaTokOperators[TOK_OPID_CLOSE_BRACKET].mpOpKey, ")");
    // The close bracket must be the last operator, so the index just past it reaches the null
    // terminator.
    EXPECT_EQ(gaTokOperators[TOK_OPID_CLOSE_BRACKET + 1].mpOpKey, nullptr);
}

} // namespace
