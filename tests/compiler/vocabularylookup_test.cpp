// The vocabulary searches take short cuts (an index by key for keywords, a
// first-byte check for operators, a byte check for brackets); their answers
// must be those of comparing the token with every text in table order.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "resultcodes.h"
#include "tokkeywordindex.h"
#include "tkspublic.h"
#include "tokpublic.h"

namespace {

// The search as a scan: first record with the key, then the first name
// equal without letter case among the records that keep that key.
const STokRSRVDKEY *ScanForKeyword(const STknLINEEXTRACT *pExtract)
{
    UI16 nKey = pExtract->mnTokenKey;
    if (nKey == 0) {
        return nullptr;
    }
    const STokRSRVDKEY *pRec = gaTokRsrvdKeys;
    while (pRec->mnKey != 0 && (UI16)pRec->mnKey != nKey) {
        pRec++;
    }
    for (; pRec->mnKey != 0 && (UI16)pRec->mnKey == nKey; pRec++) {
        if (RbfPubIsEqualCStrNoCase(&pExtract->msToken, pRec->mpName)) {
            return pRec;
        }
    }
    return nullptr;
}

// Words that are keywords, nearly keywords, or names of every shape.
std::vector<std::string> Words()
{
    std::vector<std::string> a;
    for (const STokRSRVDKEY *pRec = gaTokRsrvdKeys; pRec->mnKey != 0; pRec++) {
        std::string s = pRec->mpName;
        std::string sLower;
        std::string sMixed;
        for (size_t i = 0; i < s.size(); i++) {
            sLower += (char)tolower((unsigned char)s[i]);
            sMixed += i % 2 ? (char)tolower((unsigned char)s[i]) : s[i];
        }
        std::string sLastChanged = s;
        sLastChanged.back() = sLastChanged.back() == 'X' ? 'Y' : 'X';
        a.insert(a.end(), {s, sLower, sMixed, sLastChanged, s.substr(0, s.size() - 1), s + "X", "_" + s.substr(1)});
    }
    a.insert(a.end(), {"x", "_", "$a", "_PRINT", "A1", std::string(31, 'B'), std::string(32, 'B'),
                       std::string(255, 'P'), std::string(300, 'P'), "ab$", "zzz"});
    return a;
}

TEST(KeywordIndex, AnswersAsTheScanOfTheTable)
{
    int nKeywords = 0;
    for (const std::string &sWord : Words()) {
        // The word in one piece, and split in two where a line may wrap.
        for (size_t nSplit : {sWord.size(), sWord.size() / 2}) {
            // The two pieces apart in memory, other bytes after the first.
            const std::string sHead = sWord.substr(0, nSplit) + "#";
            const std::string sTail = sWord.substr(nSplit);
            SRbfRINGBUF sLine;
            RbfPubInitFromBuf(&sLine, sHead.data(), (UI16)nSplit);
            sLine.mBuffer[1].u.mpuData = (const UI8 *)sTail.data();
            sLine.mBuffer[1].mnLen = (UI16)sTail.size();
            if (nSplit == 0) {
                continue;
            }
            STknLINEEXTRACT sExtract;
            TknPubInitExtract(&sExtract, &sLine);
            ASSERT_EQ(TknPubGetNextToken(&sExtract), SUCCESS) << sWord;
            const STokRSRVDKEY *pExpected = ScanForKeyword(&sExtract);
            EXPECT_EQ(TokExtFindKeyword(&sExtract), pExpected) << sWord << " split at " << nSplit;
            nKeywords += pExpected != nullptr && nSplit == sWord.size();
        }
    }
    // Three spellings of each keyword are found, whatever else is.
    EXPECT_GE(nKeywords, 3 * TOK_NUMOF_RSRVDKEYS);
}

TEST(KeywordIndex, EachRunHoldsExactlyTheRecordsOfItsKey)
{
    int nCovered = 0;
    for (UI16 nLen = 0; nLen < TOK_KEYWORD_INDEX_LENGTHS; nLen++) {
        for (UI16 nLetter = 0; nLetter < TOK_KEYWORD_INDEX_LETTERS; nLetter++) {
            const UI16 nKey = (UI16)(nLen << 8 | ('A' + nLetter));
            const STokKEYWORDRUN &sRun = gaTokKeywordRuns[nLen][nLetter];
            for (UI16 i = 0; i < TOK_NUMOF_RSRVDKEYS; i++) {
                const bool fInRun = i >= sRun.mnFirst && i < sRun.mnFirst + sRun.mnCount;
                EXPECT_EQ((UI16)gaTokRsrvdKeys[i].mnKey == nKey, fInRun)
                    << gaTokRsrvdKeys[i].mpName << " length " << nLen << " letter " << (char)('A' + nLetter);
            }
            nCovered += sRun.mnCount;
        }
    }
    EXPECT_EQ(nCovered, TOK_NUMOF_RSRVDKEYS);
}

// Every one- and two-byte string of the operator bytes and a few others, as
// a view in one segment and split over two.
std::vector<std::string> ShortTokens()
{
    const std::string sBytes = "!~-+*/%<>=&^|()[]a?";
    std::vector<std::string> a = {""};
    for (char c : sBytes) {
        a.push_back(std::string(1, c));
        for (char d : sBytes) {
            a.push_back(std::string(1, c) + d);
        }
    }
    a.insert(a.end(), {"<<=", "&&&", "abc"});
    return a;
}

std::vector<SRbfRINGBUF> Views(const std::string &s)
{
    std::vector<SRbfRINGBUF> a(1);
    RbfPubInitFromBuf(&a[0], s.data(), (UI16)s.size());
    for (size_t k = 1; k < s.size(); k++) {
        SRbfRINGBUF v;
        RbfPubInitFromBuf(&v, s.data(), (UI16)k);
        v.mBuffer[1].u.mpuData = (const UI8 *)s.data() + k;
        v.mBuffer[1].mnLen = (UI16)(s.size() - k);
        a.push_back(v);
    }
    return a;
}

TEST(OperatorLookup, AnswersAsComparingEveryTextOfTheRange)
{
    for (const std::string &sToken : ShortTokens()) {
        for (const SRbfRINGBUF &sView : Views(sToken)) {
            for (I16 nLo = 0; nLo < TOK_NUMOF_OPERATORS; nLo++) {
                for (I16 nHi = nLo; nHi < TOK_NUMOF_OPERATORS; nHi++) {
                    I16 nExpected = -1;
                    for (I16 id = nLo; id <= nHi && nExpected < 0; id++) {
                        if (RbfPubIsEqualCStrNoCase(&sView, gaTokOperators[id].mpOpKey)) {
                            nExpected = id;
                        }
                    }
                    ASSERT_EQ(TokExtFindOperator(&sView, nLo, nHi), nExpected) << sToken << " " << nLo << ".." << nHi;
                }
            }
        }
    }
}

TEST(OperatorLookup, BracketsAreExactlyOneByte)
{
    for (const std::string &sToken : ShortTokens()) {
        for (const SRbfRINGBUF &sView : Views(sToken)) {
            EXPECT_EQ(TksPubIsOpenBracket(&sView), sToken == "[" || sToken == "(") << sToken;
            EXPECT_EQ(TksPubIsCloseBracket(&sView), sToken == "]" || sToken == ")") << sToken;
        }
    }
    // A one-byte view held in the second segment alone.
    const char aOpen[] = "(";
    SRbfRINGBUF sTail;
    RbfPubInitFromBuf(&sTail, nullptr, 0);
    sTail.mBuffer[1].u.mpuData = (const UI8 *)aOpen;
    sTail.mBuffer[1].mnLen = 1;
    EXPECT_TRUE(TksPubIsOpenBracket(&sTail));
    EXPECT_FALSE(TksPubIsCloseBracket(&sTail));
}

} // namespace
