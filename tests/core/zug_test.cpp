/*
 * Tests the Zug public helpers: freeing through an owner pointer, latching the first error code,
 * byte-swapping counted word arrays, summing record counts and naming result codes. Checks that
 * end the program run in a child through RunChild, whose exit status and the start of its captured
 * output are compared.
 */
#include <gtest/gtest.h>

#include "childprocess.h"
#include "resultcodes.h"
#include "zugpublic.h"

TEST(Zug, FreeClearsOwnerAndToleratesNull)
{
    char *pBlock = (char *)ZugPubMalloc(16);
    ASSERT_NE(pBlock, nullptr);
    ZugPubFree(&pBlock);
    EXPECT_EQ(pBlock, nullptr);
    ZugPubFree(&pBlock);  // second free finds null
    ZugPubFree(nullptr);
    // A typed null pointer-to-pointer goes through the same null path as the literal nullptr
    // above.
    char **ppNone = nullptr;
    ZugPubFree(ppNone);
}

TEST(Zug, KeepFirstErrorLatchesFirstFailure)
{
    struct {
        UI16 nStored, nNew, nExpect;
    } aCases[] = {
        {0x0000, 0x0042, 0x0000},  // below 0x100: no failure
        {0x0000, 0x0401, 0x0401},
        {0x0401, 0x1806, 0x0401},
        {0x0000, 0x0100, 0x0100},
    };
    // Each case starts from its own copy of the stored word, and the return value and stored word
    // must agree: stored 0x0401 with new 0x1806 keeps 0x0401, while 0x0100 is the lowest new value
    // that is latched.
    for (auto &c : aCases) {
        UI16 nStored = c.nStored;
        EXPECT_EQ(ZugPubKeepFirstError(&nStored, c.nNew), c.nExpect);
        EXPECT_EQ(nStored, c.nExpect);
    }
}

TEST(Zug, SwapWordsAndSumCounts)
{
    UI16 aWords[] = {0x1234, 0x00FF, 0xABCD};
    SZugCOUNTWORDS sRec = {2, aWords};
    // With a count of 2, only the first two words are byte-swapped: 0x1234 becomes 0x3412 and
    // 0x00FF becomes 0xFF00.
    ZugPubSwapWords(&sRec);
    EXPECT_EQ(aWords[0], 0x3412);
    EXPECT_EQ(aWords[1], 0xFF00);
    EXPECT_EQ(aWords[2], 0xABCD);  // beyond the count

    // Records hold a pointer: they are stepped by their real size.
    SZugCOUNTWORDS aRecs[3] = {{3, nullptr}, {0x100, aWords}, {7, nullptr}};
    // 3 + 0x100 + 7 = 266; the null word pointers in the first and last records do not stop the
    // sum.
    EXPECT_EQ(ZugPubSumCounts(aRecs, 3), 3 + 0x100 + 7);
    EXPECT_EQ(ZugPubSumCounts(aRecs, 0), 0);
    EXPECT_EQ(ZugPubSumCounts(nullptr, 5), 0);
    EXPECT_EQ(ZugPubGetZero(), 0);
}

TEST(Zug, SumCountsOverflowIsReported)
{
    // 0x8000 + 0x8000 = 0x10000, which fails the check nCount<0x10000, so the child exits with 1.
    SZugCOUNTWORDS aRecs[2] = {{0x8000, nullptr}, {0x8000, nullptr}};
    SChildResult r = RunChild([&] { ZugPubSumCounts(aRecs, 2); });
    EXPECT_EQ(r.mStatus, 1);
    EXPECT_EQ(r.mOut.rfind("\nDEVASSERT>nCount<0x10000\nFile: ", 0), 0u) << r.mOut;
}

TEST(Zug, ResultCodeTextFallsBackToCoreNames)
{
    EXPECT_STREQ(ZugPubResultCodeText(SUCCESS), "SUCCESS");
    EXPECT_STREQ(ZugPubResultCodeText(FSA_OPEN_FAIL), "FSA_OPEN_FAIL");
    EXPECT_STREQ(ZugPubResultCodeText(RESULT_EOF), "EOF");
    // A code with no name is spelled in hex after the fixed prefix.
    EXPECT_STREQ(ZugPubResultCodeText(0x0203), "UNKNOWN RESULT CODE 0x0203");
    // The driver and radio blocks are asked first; their gaps fall back.
    EXPECT_STREQ(ZugPubResultCodeText(0x5200), "DRIVER_NOT_FOUND");
    EXPECT_STREQ(ZugPubResultCodeText(0x522F), "UNKNOWN RESULT CODE 0x522F");
}
