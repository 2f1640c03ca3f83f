// Token splits, comment rules, constants and keys of the tokeniser.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "resultcodes.h"
#include "tknpublic.h"

namespace {

std::string ViewText(const SRbfRINGBUF &v)
{
    std::string s;
    for (int i = 0; i < 2; i++) {
        if (v.mBuffer[i].mnLen) {
            s.append((const char *)v.mBuffer[i].u.mpuData, v.mBuffer[i].mnLen);
        }
    }
    return s;
}

// All tokens of the line (comment rules on), or the first failure code.
struct Split
{
    std::vector<std::string> tokens;
    UI16 code = SUCCESS;
};

Split Tokens(const SRbfRINGBUF &line)
{
    Split r;
    STknLINEEXTRACT ex;
    TknPubInitExtract(&ex, &line);
    for (int guard = 0; guard < 1000; guard++) {
        UI16 rc = TknPubGetNextToken(&ex);
        if (rc != SUCCESS) {
            r.code = rc;
            break;
        }
        if (ex.mnTokenLen == 0) {
            break;
        }
        r.tokens.push_back(ViewText(ex.msToken));
    }
    return r;
}

Split Tokens(const std::string &text)
{
    SRbfRINGBUF line;
    RbfPubInitFromBuf(&line, text.data(), (UI16)text.size());
    return Tokens(line);
}

TEST(Tokeniser, SplitsLines)
{
    struct Case
    {
        std::string line;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"x=1", {"x", "=", "1"}},
        {"a==b", {"a", "==", "b"}},
        {"a<=>b", {"a", "<=>", "b"}},
        {"!==", {"!=="}},
        {"a != b ! c", {"a", "!=", "b", "!", "c"}},
        {"a&&b||c^^d", {"a", "&&", "b", "||", "c", "^^", "d"}},
        {"::===", {"::", "==="}},
        {"x>>=?=1", {"x", ">>=?=", "1"}},
        {"print \"it\"\"s\"", {"print", "\"it\"\"s\""}},
        {"\"abc\"x", {"\"abc\"", "x"}},
        {"abc'def", {"abc'", "def"}},
        {"H'1F+D'9", {"H'", "1F", "+", "D'", "9"}},
        {"0x1F 12AB $x_1", {"0x1F", "12AB", "$x_1"}},
        {"f(a,b)[1];%~#.", {"f", "(", "a", ",", "b", ")", "[", "1", "]", ";", "%", "~", "#", "."}},
        // Comments: a quote after a blank or at the line start, and //.
        {"' note", {}},
        {"x=1 ' note", {"x", "=", "1"}},
        {"x=1' note", {"x", "=", "1'", "note"}},
        {"x=a//b", {"x", "=", "a"}},
        {"a /", {"a", "/"}},
        {"a - -", {"a", "-", "-"}},
        // Bytes 0x80-0xFF are blanks outside literals, part of them inside.
        {"ab\xE9" "cd", {"ab", "cd"}},
        {"\"a\xE9" "b\"", {"\"a\xE9" "b\""}},
        {"  \t  ", {}},
    };
    for (const Case &c : cases) {
        Split s = Tokens(c.line);
        EXPECT_EQ(s.code, SUCCESS) << c.line;
        EXPECT_EQ(s.tokens, c.tokens) << c.line;
    }
}

TEST(Tokeniser, UnterminatedStrings)
{
    for (const char *line : {"\"abc", "\"abc\"\"", "x = \"", "\""}) {
        EXPECT_EQ(Tokens(std::string(line)).code, TKN_UNTERMINATED_STRING) << line;
    }
}

TEST(Tokeniser, PeekKeepsOffsetAndSkippedCounts)
{
    std::string text = "  ab\xE9 cd";
    SRbfRINGBUF line;
    RbfPubInitFromBuf(&line, text.data(), (UI16)text.size());
    STknLINEEXTRACT ex;
    TknPubInitExtract(&ex, &line);
    ASSERT_EQ(TknPubPeekToken(&ex), SUCCESS);
    EXPECT_EQ(ex.mnOffset, 0);
    EXPECT_EQ(ex.mnSkipped, 2);
    ASSERT_EQ(TknPubGetNextToken(&ex), SUCCESS);
    EXPECT_EQ(ViewText(ex.msToken), "ab");
    EXPECT_EQ(ex.mnOffset, 4);
    ASSERT_EQ(TknPubGetNextToken(&ex), SUCCESS);
    EXPECT_EQ(ViewText(ex.msToken), "cd");
    EXPECT_EQ(ex.mnSkipped, 2);
    // The column of the current token, as the error report takes it.
    EXPECT_EQ(ex.mnOffset - ex.mnTokenLen, 6);
}

TEST(Tokeniser, CommentMovesOffsetPastTheLineEnd)
{
    std::string text = "x  ' c";
    SRbfRINGBUF line;
    RbfPubInitFromBuf(&line, text.data(), (UI16)text.size());
    STknLINEEXTRACT ex;
    TknPubInitExtract(&ex, &line);
    ASSERT_EQ(TknPubGetNextToken(&ex), SUCCESS);
    ASSERT_EQ(TknPubGetNextToken(&ex), SUCCESS);
    EXPECT_EQ(ex.mnTokenLen, 0);
    EXPECT_EQ(ex.mnTokenKey, 0);
    EXPECT_EQ(ex.mnOffset, text.size() + 2);
    ASSERT_EQ(TknPubGetNextToken(&ex), SUCCESS);
    EXPECT_EQ(ex.mnTokenLen, 0);
}

TEST(Tokeniser, TokensSpanBothSegments)
{
    // "ab" + "c = \"x" + "y\"" as two segments of one line.
    const char seg0[] = "prin";
    const char seg1[] = "t \"x y\" ab";
    SRbfRINGBUF line;
    RbfPubInitFromBuf(&line, seg0, 4);
    line.mBuffer[1].u.mpuData = (const UI8 *)seg1;
    line.mBuffer[1].mnLen = (UI16)(sizeof(seg1) - 1);
    Split s = Tokens(line);
    EXPECT_EQ(s.code, SUCCESS);
    EXPECT_EQ(s.tokens, (std::vector<std::string>{"print", "\"x y\"", "ab"}));

    STknLINEEXTRACT ex;
    TknPubInitExtract(&ex, &line);
    ASSERT_EQ(TknPubGetNextToken(&ex), SUCCESS);
    EXPECT_EQ(ex.msToken.mBuffer[0].mnLen, 4);
    EXPECT_EQ(ex.msToken.mBuffer[1].mnLen, 1);
    EXPECT_EQ(ex.mnTokenKey, 0x0550);
    ASSERT_EQ(TknPubGetNextToken(&ex), SUCCESS);
    // Unget puts the offset on the token's first byte, in segment 1.
    TknPubUngetToken(&ex);
    EXPECT_EQ(ex.mnOffset, 6);
    STknSUBOFFSET sub;
    EXPECT_EQ(TknPubSubStringOffset(&line, &ex.msToken, &sub), 6);
    EXPECT_EQ(sub.mLen, 5);
    SRbfRINGBUF back;
    TknPubSubStringFromOffset(&line, &sub, &back);
    EXPECT_EQ(ViewText(back), "\"x y\"");
    SRbfRINGBUF rest;
    ex.mnOffset = 2;
    TknPubRestOfLine(&ex, &rest);
    EXPECT_EQ(ViewText(rest), "int \"x y\" ab");
}

// Every token, its blanks, its key and the offset after it, and the code
// that ended the scan: what a line yields, wherever it is split.
std::vector<std::string> Trace(const SRbfRINGBUF &line, bool fRaw)
{
    std::vector<std::string> a;
    STknLINEEXTRACT ex;
    TknPubInitExtract(&ex, &line);
    for (int guard = 0; guard < 1000; guard++) {
        UI16 rc = fRaw ? TknPubGetNextRawToken(&ex) : TknPubGetNextToken(&ex);
        // A failed scan sets no key (it keeps what was there before).
        const std::string sKey = rc == SUCCESS ? std::to_string(ex.mnTokenKey) : "-";
        a.push_back(ViewText(ex.msToken) + "|" + std::to_string(ex.mnSkipped) + "|" + sKey + "|" +
                    std::to_string(ex.mnOffset) + "|" + std::to_string(rc));
        if (rc != SUCCESS || ex.mnTokenLen == 0) {
            break;
        }
    }
    return a;
}

TEST(Tokeniser, LinesSplitAnywhereGiveTheSameTokens)
{
    const std::string lines[] = {
        "x=1", "a<=>b ! c != d", "a&&b||c^^d::==", "x>>=?=1", "print \"it\"\"s\" ab", "\"abc\"x",
        "abc'def", "H'1F+D'9", "  0x1F 12AB $x_1\t", "f(a,b)[1];%~#.", "x=1 ' note", "x=1' note", "x=a//b",
        "ab\xE9" "cd  ", "\"abc", "\"abc\"\"", "x = \"", "a", "  ' c",
    };
    for (const std::string &text : lines) {
        for (bool fRaw : {false, true}) {
            SRbfRINGBUF whole;
            RbfPubInitFromBuf(&whole, text.data(), (UI16)text.size());
            const std::vector<std::string> expected = Trace(whole, fRaw);
            for (size_t k = 1; k < text.size(); k++) {
                // The two pieces apart in memory, other bytes after the first.
                const std::string head = text.substr(0, k) + "#";
                const std::string tail = text.substr(k);
                SRbfRINGBUF split;
                RbfPubInitFromBuf(&split, head.data(), (UI16)k);
                split.mBuffer[1].u.mpuData = (const UI8 *)tail.data();
                split.mBuffer[1].mnLen = (UI16)tail.size();
                EXPECT_EQ(Trace(split, fRaw), expected) << text << " split at " << k << (fRaw ? " raw" : "");
            }
        }
    }
}

TEST(Tokeniser, ScansAgainWhatChangedAndOnlyThat)
{
    char aText[] = "abc 'x";
    SRbfRINGBUF line;
    RbfPubInitFromBuf(&line, aText, (UI16)strlen(aText));
    STknLINEEXTRACT ex;
    TknPubInitExtract(&ex, &line);
    ASSERT_EQ(TknPubPeekToken(&ex), SUCCESS);
    // A caller that trims its token view still peeks the whole token again.
    ex.msToken.mBuffer[0].mnLen = 1;
    ex.mnTokenLen = 1;
    ASSERT_EQ(TknPubPeekToken(&ex), SUCCESS);
    EXPECT_EQ(ViewText(ex.msToken), "abc");
    EXPECT_EQ(ex.mnTokenLen, 3);

    // The same buffer with other bytes, set up again: the new bytes count.
    memcpy(aText, "xy   z", 6);
    TknPubInitExtract(&ex, &line);
    ASSERT_EQ(TknPubPeekToken(&ex), SUCCESS);
    EXPECT_EQ(ViewText(ex.msToken), "xy");
    memcpy(aText, "pq   z", 6);
    TknPubRewindExtract(&ex);
    ASSERT_EQ(TknPubGetNextToken(&ex), SUCCESS);
    EXPECT_EQ(ViewText(ex.msToken), "pq");
    EXPECT_EQ(ex.mnOffset, 2);

    // Another line view under the same extract, at the same offset.
    ASSERT_EQ(TknPubPeekToken(&ex), SUCCESS);
    EXPECT_EQ(ViewText(ex.msToken), "z");
    std::string other = "kl + m";
    SRbfRINGBUF otherLine;
    RbfPubInitFromBuf(&otherLine, other.data(), (UI16)other.size());
    ex.mpLine = &otherLine;
    ASSERT_EQ(TknPubPeekToken(&ex), SUCCESS);
    EXPECT_EQ(ViewText(ex.msToken), "+");
    EXPECT_EQ(ex.mnSkipped, 1);

    // A comment and a raw token at one place: each scan keeps its own rule,
    // and a comment found again moves the offset to the end again.
    std::string text = "a ' c";
    SRbfRINGBUF commentLine;
    RbfPubInitFromBuf(&commentLine, text.data(), (UI16)text.size());
    TknPubInitExtract(&ex, &commentLine);
    ASSERT_EQ(TknPubGetNextToken(&ex), SUCCESS);
    ASSERT_EQ(TknPubPeekToken(&ex), SUCCESS);
    EXPECT_EQ(ex.mnTokenLen, 0);
    EXPECT_EQ(ex.mnOffset, text.size());
    ex.mnOffset = 1;
    ASSERT_EQ(TknPubGetNextRawToken(&ex), SUCCESS);
    EXPECT_EQ(ViewText(ex.msToken), "'");
    ex.mnOffset = 1;
    ASSERT_EQ(TknPubPeekToken(&ex), SUCCESS);
    EXPECT_EQ(ex.mnTokenLen, 0);
    EXPECT_EQ(ex.mnOffset, text.size());
    ex.mnOffset = 1;
    ASSERT_EQ(TknPubGetNextRawToken(&ex), SUCCESS);
    EXPECT_EQ(ViewText(ex.msToken), "'");
    EXPECT_EQ(ex.mnOffset, 3);
}

// Value of the constant that starts the line (after the caller's consume).
UI16 Constant(const std::string &text, UI32 *pValue)
{
    SRbfRINGBUF line;
    RbfPubInitFromBuf(&line, text.data(), (UI16)text.size());
    STknLINEEXTRACT ex;
    TknPubInitExtract(&ex, &line);
    EXPECT_EQ(TknPubGetNextToken(&ex), SUCCESS);
    return TknPubGetConstant(&ex, pValue);
}

TEST(Tokeniser, Constants)
{
    struct Case
    {
        const char *text;
        UI16 code;
        UI32 value;
    };
    const Case cases[] = {
        {"H'1F", SUCCESS, 31},
        {"h'1f", SUCCESS, 31},
        {"D'99", SUCCESS, 99},
        {"D'0x1F", SUCCESS, 31},
        {"B'101", SUCCESS, 5},
        {"O'777", SUCCESS, 511},
        {"O'37777777777", SUCCESS, 0xFFFFFFFF},
        {"H'FFFFFFFF", SUCCESS, 0xFFFFFFFF},
        {"B'11111111111111111111111111111111", SUCCESS, 0xFFFFFFFF},
        {"2147483647", SUCCESS, 2147483647},
        {"0x7fffffff", SUCCESS, 0x7FFFFFFF},
        {"0xFFFFFFFF", SUCCESS, 0xFFFFFFFF},
        {"0", SUCCESS, 0},
        {"0x", TKN_INVALID_CONSTANT_CHAR, 0},
        {"H' 1F", TKN_UNEXPECTED_WHITESPACE_IN_CONST, 0},
        {"H'", TKN_END_OF_LINE, 0},
        {"B'102", TKN_INVALID_CONSTANT_CHAR, 0},
        {"O'8", TKN_INVALID_CONSTANT_CHAR, 0},
        {"O'40000000000", TKN_CONSTANT_TOO_BIG, 0},
        {"H'100000000", TKN_CONSTANT_TOO_BIG, 0},
        {"B'111111111111111111111111111111111", TKN_CONSTANT_TOO_BIG, 0},
        {"2147483648", TKN_CONSTANT_TOO_BIG, 0},
        {"0x100000000", TKN_CONSTANT_TOO_BIG, 0},
        {"0X10", TKN_INVALID_CONSTANT_CHAR, 0},
        {"12AB", TKN_INVALID_CONSTANT_CHAR, 0},
        {"abc", TKN_INVALID_CONSTANT_CHAR, 0},
    };
    for (const Case &c : cases) {
        UI32 v = 12345;
        UI16 rc = Constant(c.text, &v);
        EXPECT_EQ(rc, c.code) << c.text;
        if (c.code == SUCCESS) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(Tokeniser, SignedConstants)
{
    struct Case
    {
        const char *text;
        bool attached;
        UI16 code;
        UI32 value;
    };
    const Case cases[] = {
        {"- 5", false, SUCCESS, (UI32)-5},
        {"+H'10", false, SUCCESS, 16},
        {"-", false, TKN_END_OF_LINE, 0},
        {"", false, TKN_END_OF_LINE, 0},
        {"x", false, TKN_INVALID_CONSTANT_CHAR, 0},
        {"-5", true, SUCCESS, (UI32)-5},
        {"- 5", true, TKN_UNEXPECTED_WHITESPACE, 0},
        {"-", true, TKN_END_OF_LINE, 0},
        {"7", true, SUCCESS, 7},
    };
    for (const Case &c : cases) {
        std::string text = std::string(" ") + c.text;
        SRbfRINGBUF line;
        RbfPubInitFromBuf(&line, text.data(), (UI16)text.size());
        STknLINEEXTRACT ex;
        TknPubInitExtract(&ex, &line);
        UI32 v = 0;
        UI16 rc;
        if (c.attached) {
            EXPECT_EQ(TknPubGetNextToken(&ex), SUCCESS);
            rc = TknPubGetAttachedSignedConstant(&ex, &v);
        } else {
            rc = TknPubGetSignedConstant(&ex, &v);
        }
        EXPECT_EQ(rc, c.code) << c.text;
        if (c.code == SUCCESS) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(Tokeniser, KeysKindsAndHash)
{
    EXPECT_EQ(TknPubMakeKey('a', 3, false), 0x0341);
    EXPECT_EQ(TknPubMakeKey('a', 3, true), 0x0361);
    EXPECT_EQ(TknPubMakeKey('x', 300, false), 0xFF58);
    EXPECT_EQ(TknPubKeyLength(0x0341), 3);

    std::string longLit = "\"" + std::string(298, 'q') + "\"";
    STknLINEEXTRACT ex;
    SRbfRINGBUF line;
    RbfPubInitFromBuf(&line, longLit.data(), (UI16)longLit.size());
    TknPubInitExtract(&ex, &line);
    ASSERT_EQ(TknPubGetNextToken(&ex), SUCCESS);
    EXPECT_EQ(ex.mnTokenLen, 300);
    EXPECT_EQ(ex.mnTokenKey, 0xFF22);
    EXPECT_TRUE(TknPubIsStringToken(&ex.msToken));

    struct Kind
    {
        const char *tok;
        int kind;
    };
    for (const Kind &k : {Kind{"12", 0}, Kind{"d'", 1}, Kind{"H'", 2}, Kind{"o'", 3}, Kind{"B'", 4},
                          Kind{"x'", -1}, Kind{"abc", -1}, Kind{"H", -1}}) {
        SRbfRINGBUF t;
        RbfPubInitFromCStr(&t, k.tok);
        EXPECT_EQ(TknPubConstantKind(&t), k.kind) << k.tok;
    }
    SRbfRINGBUF a, b;
    RbfPubInitFromCStr(&a, "abc");
    RbfPubInitFromCStr(&b, "ABC");
    EXPECT_EQ(TknPubTokenHash(&a), 0x2F9F);
    EXPECT_EQ(TknPubTokenHash(&b), 0x2F9F);
    EXPECT_TRUE(TknPubIsIdentChar('z', nullptr));
    EXPECT_FALSE(TknPubIsIdentChar(0xE9, nullptr));
    EXPECT_TRUE(TknPubIsIdentChar('$', "_$"));
}

TEST(Tokeniser, StringExtractAndRawTokens)
{
    STknSTRINGEXTRACT sx;
    const char *text = "a ' b";
    ASSERT_EQ(TknPubInitStringExtractFromBuf((const UI8 *)text, 5, &sx), SUCCESS);
    EXPECT_EQ(ViewText(sx.msExtract.msToken), "a");
    // Raw tokens keep comment characters as tokens.
    ASSERT_EQ(TknPubNextStringToken(&sx), SUCCESS);
    EXPECT_EQ(ViewText(sx.msExtract.msToken), "'");
    ASSERT_EQ(TknPubNextStringToken(&sx), SUCCESS);
    EXPECT_EQ(ViewText(sx.msExtract.msToken), "b");
    EXPECT_EQ(TknPubNextStringToken(&sx), TKN_END_OF_LINE);
    EXPECT_EQ(TknPubInitStringExtractFromBuf((const UI8 *)"   ", 3, &sx), TKN_END_OF_LINE);
    EXPECT_EQ(TknPubInitStringExtractFromBuf((const UI8 *)"", 0, &sx), TKN_END_OF_LINE);
}

} // namespace
