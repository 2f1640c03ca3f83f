// The keyword search goes through an index by key; its answers must be
// those of a scan of the keyword table from the top.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "resultcodes.h"
#include "tokkeywordindex.h"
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
        SRbfRINGBUF sLine;
        RbfPubInitFromBuf(&sLine, sWord.data(), (UI16)sWord.size());
        STknLINEEXTRACT sExtract;
        TknPubInitExtract(&sExtract, &sLine);
        ASSERT_EQ(TknPubGetNextToken(&sExtract), SUCCESS) << sWord;
        const STokRSRVDKEY *pExpected = ScanForKeyword(&sExtract);
        EXPECT_EQ(TokExtFindKeyword(&sExtract), pExpected) << sWord;
        nKeywords += pExpected != nullptr;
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

} // namespace
