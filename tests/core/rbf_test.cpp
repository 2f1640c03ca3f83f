/*
 * Tests SRbfRINGBUF, a read-only view over two segments read in order, mBuffer[0] then mBuffer[1].
 * The view keeps one rule: the second segment may hold bytes only when the first is non-empty. The
 * tests check length, byte access, comparisons with and without ASCII case folding, copying into a
 * NUL-terminated buffer, dropping from the front, truncation, quote stripping, cutting after a
 * delimiter and a CRC over the text. Contract breaches run through RunChild, and each is expected
 * to exit with status 1 and print a DEVASSERT line giving the condition as written.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "childprocess.h"
#include "rbfpublic.h"

// A view of two segments over the given texts.
static SRbfRINGBUF MakeView(const char *pSeg0, const char *pSeg1 = "")
{
    SRbfRINGBUF sView;
    RbfPubInitFromCStr(&sView, pSeg0);
    // An empty second text gets a null data pointer and length 0, so MakeView("") gives a view
    // with both segments empty.
    RbfPubSegmentInit(&sView.mBuffer[1], *pSeg1 ? pSeg1 : nullptr, (UI16)std::strlen(pSeg1));
    return sView;
}

static std::string Text(const SRbfRINGBUF &sView)
{
    // RbfPubCopyToLinear keeps one byte for the NUL, so this helper returns at most 255 bytes of
    // text.
    char baBuf[256];
    UI16 n = RbfPubCopyToLinear(&sView, baBuf, sizeof baBuf);
    return std::string(baBuf, n);
}

TEST(RbfView, InitAndLength)
{
    SRbfRINGBUF sView;
    RbfPubInitFromBuf(&sView, "abc", 3);
    EXPECT_EQ(RbfPubGetDataLen(&sView), 3);
    // A null C string gives an empty view, and a null view pointer reports length 0.
    RbfPubInitFromCStr(&sView, nullptr);
    EXPECT_EQ(RbfPubGetDataLen(&sView), 0);
    EXPECT_EQ(RbfPubGetDataLen(nullptr), 0);
    sView = MakeView("AB", "C");
    EXPECT_EQ(RbfPubGetDataLen(&sView), 3);
    // Index 2 lies past the two bytes of the first segment, so indexing carries on into the
    // second.
    EXPECT_EQ(RbfPubGetByte(&sView, 2), 'C');
    RbfPubClear(&sView);
    EXPECT_EQ(RbfPubGetDataLen(&sView), 0);
}

TEST(RbfView, BrokenInvariantIsReported)
{
    SRbfRINGBUF sView;
    // An empty first segment in front of a non-empty second one breaks the view's rule, and the
    // length query reports it.
    RbfPubClear(&sView);
    RbfPubSegmentInit(&sView.mBuffer[1], "x", 1);
    SChildResult r = RunChild([&] { RbfPubGetDataLen(&sView); });
    EXPECT_EQ(r.mStatus, 1);
    EXPECT_EQ(r.mOut.rfind("\nDEVASSERT>!((pRingBuf->mBuffer[1].mnLen!=0)&&(pRingBuf->mBuffer[0].mnLen==0))\nFile: ", 0),
              0u)
        << r.mOut;
}

TEST(RbfView, CompareWithCString)
{
    struct {
        const char *pSeg0, *pSeg1, *pStr;
        bool fExact, fNoCase;
    } aCases[] = {
        {"print", "", "PRINT", false, true},
        {"PRINTX", "", "PRINT", false, false},
        {"PRIN", "", "PRINT", false, false},
        {"", "", "", true, true},
        {"", "", "A", false, false},
        {"AB", "C", "ABC", true, true},
        {"AB", "C", "ABCD", false, false},
        {"AB", "C", "AB", false, false},
        {"\xE9x", "", "\xE9x", true, true},
        {"\xE9", "", "\xC9", false, false},  // no folding beyond ASCII
    };
    // Exact comparison needs the same bytes and length; the no-case form folds only ASCII letters;
    // two empty texts are equal; where the segments split has no effect.
    for (auto &c : aCases) {
        SRbfRINGBUF sView = MakeView(c.pSeg0, c.pSeg1);
        EXPECT_EQ(RbfPubIsEqualCStr(&sView, c.pStr), c.fExact) << c.pSeg0 << "|" << c.pSeg1 << " vs " << c.pStr;
        EXPECT_EQ(RbfPubIsEqualCStrNoCase(&sView, c.pStr), c.fNoCase) << c.pSeg0 << "|" << c.pSeg1 << " vs " << c.pStr;
    }
}

TEST(RbfView, IsEqualAcrossDifferentSplitsAndCharAt)
{
    SRbfRINGBUF a = MakeView("He", "llo");
    SRbfRINGBUF b = MakeView("HELL", "O");
    // The same word, split at different points, differs only in case, so only the case-insensitive
    // comparison matches.
    EXPECT_FALSE(RbfPubIsEqual(&a, &b, true));
    EXPECT_TRUE(RbfPubIsEqual(&a, &b, false));
    SRbfRINGBUF c = MakeView("HELL");
    // The texts differ in length, so they are unequal even where their bytes agree.
    EXPECT_FALSE(RbfPubIsEqual(&b, &c, false));

    // Index 3 of "Hello" is 'l' in the second segment; it matches 'L' only when case is ignored.
    EXPECT_TRUE(RbfPubIsCharAt(&a, 3, 'L', false));
    EXPECT_FALSE(RbfPubIsCharAt(&a, 3, 'L', true));
    EXPECT_FALSE(RbfPubIsCharAt(&a, 5, 'o', false));  // index == length: false, no report
}

TEST(RbfView, CopyToLinearCuts)
{
    SRbfRINGBUF sView = MakeView("HEL", "LO");
    char baBuf[8];
    // A 4-byte buffer takes 3 bytes plus the NUL and returns 3; with 5 bytes the copy crosses into
    // the second segment and gives "HELL".
    EXPECT_EQ(RbfPubCopyToLinear(&sView, baBuf, 4), 3);
    EXPECT_STREQ(baBuf, "HEL");
    EXPECT_EQ(RbfPubCopyToLinear(&sView, baBuf, 5), 4);
    EXPECT_STREQ(baBuf, "HELL");
    SRbfRINGBUF sEmpty = MakeView("");
    // An empty view still writes the terminating NUL and returns 0.
    EXPECT_EQ(RbfPubCopyToLinear(&sEmpty, baBuf, 4), 0);
    EXPECT_STREQ(baBuf, "");
}

TEST(RbfView, DropFrontAndTruncate)
{
    struct {
        const char *pSeg0, *pSeg1;
        UI16 n;
        UI16 nLeft;
        const char *pText;
    } aDrop[] = {
        {"abcde", "", 5, 0, ""},
        {"abcde", "", 9, 0, ""},
        {"AB", "CDE", 3, 2, "DE"},
        {"AB", "CDE", 2, 3, "CDE"},
        {"AB", "CDE", 1, 4, "BCDE"},
    };
    // DropFront returns the bytes left and drops everything when asked for more. The final length
    // query would end the program if a drop left an empty first segment in front of a filled
    // second one, as dropping exactly "AB" from "AB"+"CDE" could.
    for (auto &c : aDrop) {
        SRbfRINGBUF sView = MakeView(c.pSeg0, c.pSeg1);
        EXPECT_EQ(RbfPubDropFront(&sView, c.n), c.nLeft);
        EXPECT_EQ(Text(sView), c.pText);
        EXPECT_EQ(RbfPubGetDataLen(&sView), c.nLeft);  // invariant still holds
    }
    struct {
        UI16 n;
        const char *pText;
    } aTrunc[] = {{0, ""}, {1, "A"}, {2, "AB"}, {4, "ABCD"}, {5, "ABCDE"}, {9, "ABCDE"}};
    // Truncate keeps the first n bytes; a cut at 4 lands inside the second segment, and an n
    // beyond the length keeps all five.
    for (auto &c : aTrunc) {
        SRbfRINGBUF sView = MakeView("AB", "CDE");
        RbfPubTruncate(&sView, c.n);
        EXPECT_EQ(Text(sView), c.pText) << c.n;
    }
}

TEST(RbfView, StripQuotes)
{
    struct {
        const char *pSeg0, *pSeg1, *pText;
    } aCases[] = {
        {"\"x\"", "", "x"},     {"\"", "", ""},      {"x\"", "", "x\""}, {"", "", ""},
        {"\"\"", "", ""},       {"\"abc", "", "abc"}, {"\"", "ab\"", "ab"},
    };
    // A leading quote is removed, and a trailing quote only when a leading one was present, so
    // "x\"" stays as it is. In the split case, removing the quote empties the first segment, and
    // the check below requires the remaining "ab" to have moved forward.
    for (auto &c : aCases) {
        SRbfRINGBUF sView = MakeView(c.pSeg0, c.pSeg1);
        RbfPubStripQuotes(&sView);
        EXPECT_EQ(Text(sView), c.pText) << c.pSeg0 << "|" << c.pSeg1;
        EXPECT_FALSE(sView.mBuffer[0].mnLen == 0 && sView.mBuffer[1].mnLen != 0);
    }
}

TEST(RbfView, CutAfterByte)
{
    SRbfRINGBUF sView = MakeView("a,b", "c,d");
    // The view is cut just after the first delimiter, even when it lies in the second segment;
    // when no delimiter is found it returns false and leaves the view as it was.
    EXPECT_TRUE(RbfPubCutAfterByte(&sView, ','));
    EXPECT_EQ(Text(sView), "a,");
    sView = MakeView("ab", "c,d");
    EXPECT_TRUE(RbfPubCutAfterByte(&sView, ','));
    EXPECT_EQ(Text(sView), "abc,");
    EXPECT_FALSE(RbfPubCutAfterByte(&sView, ';'));
    EXPECT_EQ(Text(sView), "abc,");
}

TEST(RbfView, NameHash)
{
    SRbfRINGBUF sEmpty = MakeView("");
    // An empty view returns the seed unchanged; "abc" and "A"+"bC" give the same value, so the
    // hash ignores both letter case and where the segments split.
    EXPECT_EQ(RbfPubCrc16(0xFFFF, &sEmpty), 0xFFFF);
    SRbfRINGBUF sLower = MakeView("abc");
    SRbfRINGBUF sSplit = MakeView("A", "bC");
    EXPECT_EQ(RbfPubCrc16(0xFFFF, &sLower), 0x2F9F);
    EXPECT_EQ(RbfPubCrc16(0xFFFF, &sSplit), 0x2F9F);
}

// Contract breaches end the program with the condition as written.
TEST(RbfView, ContractBreachesReportTheirCondition)
{
    struct {
        std::function<void()> body;
        const char *pCondition;
    } aCases[] = {
        {[] {
             SRbfRINGBUF s = MakeView("ab");
             // Index 2 equals the length of "ab"; unlike RbfPubIsCharAt, RbfPubGetByte treats this
             // as a breach.
             RbfPubGetByte(&s, 2);
         },
         "nIndex < RbfPubGetDataLen(pRingBuf)"},
        {[] {
             SRbfRINGBUF s;
             // A null buffer is accepted only with length 0.
             RbfPubInitFromBuf(&s, nullptr, 3);
         },
         "nLen==0"},
        {[] {
             SRbfRINGBUF s = MakeView("ab");
             char c;
             // A one-byte buffer has room for the NUL and nothing else.
             RbfPubCopyToLinear(&s, &c, 1);
         },
         "nLinearBufLen>1"},
        {[] {
             SRbfRINGBUF s = MakeView("ab");
             // The second segment claims one byte but has no pointer; reaching index 2 reads it
             // and trips the check on that pointer.
             RbfPubSegmentInit(&s.mBuffer[1], nullptr, 1);
             RbfPubIsCharAt(&s, 2, 'x', true);
         },
         "pRingBuf->mBuffer[1].u.mpuData"},
    };
    for (auto &c : aCases) {
        // The child process takes the assert's exit, so the test binary keeps running and can
        // inspect the status and output.
        SChildResult r = RunChild(c.body);
        EXPECT_EQ(r.mStatus, 1) << c.pCondition;
        EXPECT_EQ(r.mOut.rfind(std::string("\nDEVASSERT>") + c.pCondition + "\nFile: ", 0), 0u) << r.mOut;
    }
}
