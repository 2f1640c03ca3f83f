/*
 * Tests SRbfWRAPBUF, a circular byte store whose allocation holds one byte more than its capacity;
 * it also stores UI32 items. The fixture zeroes the buffer before each test and frees it
 * afterwards. The tests cover size limits, wrapped writes seen as a two-segment SRbfRINGBUF view,
 * reads, peeks and skips, and line search that leaves data in place. They also cover oldest-first
 * items with overwrite, zero-size, freed and storage-less buffers, and contract breaches checked
 * in a child process.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "childprocess.h"
#include "rbfpublic.h"
#include "resultcodes.h"

static std::string ViewText(const SRbfRINGBUF &sView)
{
    std::string s;
    // Reads byte by byte through the view, so the text carries across the segment boundary.
    for (UI16 i = 0; i < RbfPubGetDataLen(&sView); i++) {
        s += (char)RbfPubGetByte(&sView, i);
    }
    return s;
}

class WrapBuf : public testing::Test {
protected:
    SRbfWRAPBUF mBuf;
    void SetUp() override { RbfPubWrapBufferZero(&mBuf); }
    void TearDown() override { RbfPubWrapBufferFree(&mBuf); }
    // Returns the count actually stored, which is fewer when the buffer fills.
    UI16 Write(const char *p) { return RbfPubWrapBufferWrite(&mBuf, (const UI8 *)p, (UI16)strlen(p)); }
};

TEST_F(WrapBuf, AllocLimitsAndCapacity)
{
    // 32765 is accepted and 32766 refused; mnSize is the capacity plus one, so 4 gives 5, and a
    // write of six bytes stores four.
    EXPECT_EQ(RbfPubWrapBufferAlloc(&mBuf, 32766), RBF_INVALID_LEN);
    EXPECT_EQ(RbfPubWrapBufferAllocItems(&mBuf, 8188), RBF_INVALID_LEN);
    ASSERT_EQ(RbfPubWrapBufferAlloc(&mBuf, 32765), SUCCESS);
    EXPECT_EQ(mBuf.mnSize, 32766);
    RbfPubWrapBufferFree(&mBuf);
    ASSERT_EQ(RbfPubWrapBufferAlloc(&mBuf, 4), SUCCESS);
    EXPECT_EQ(mBuf.mnSize, 5);
    EXPECT_EQ(RbfPubWrapBufferCapacity(&mBuf), 4);
    EXPECT_EQ(Write("abcdef"), 4);
    EXPECT_EQ(Write("x"), 0);
    EXPECT_EQ(RbfPubWrapBufferFreeSpace(&mBuf), 0);
    EXPECT_EQ(RbfPubWrapBufferDataLen(&mBuf), 4);
}

TEST_F(WrapBuf, WrapsAndShowsTwoSegments)
{
    ASSERT_EQ(RbfPubWrapBufferAlloc(&mBuf, 4), SUCCESS);
    UI8 baOut[8] = {};
    // With size 5: "abcd" fills positions 0..3, reading three leaves 'd' at 3, and "efg" lands at
    // 4, 0 and 1. The view is therefore "de" then "fg".
    EXPECT_EQ(Write("abcd"), 4);
    EXPECT_EQ(RbfPubWrapBufferRead(&mBuf, baOut, 3), 3);
    EXPECT_EQ(std::string((char *)baOut, 3), "abc");
    EXPECT_EQ(Write("efg"), 3);
    SRbfRINGBUF sView;
    EXPECT_EQ(RbfPubWrapBufferGetView(&mBuf, &sView), 4);
    EXPECT_EQ(sView.mBuffer[0].mnLen, 2);
    EXPECT_EQ(sView.mBuffer[1].mnLen, 2);
    EXPECT_EQ(ViewText(sView), "defg");

    // Peek copies without removing anything, while Skip removes.
    EXPECT_EQ(RbfPubWrapBufferPeek(&mBuf, baOut, 8), 4);
    EXPECT_EQ(std::string((char *)baOut, 4), "defg");
    EXPECT_EQ(RbfPubWrapBufferSkip(&mBuf, 3), 3);
    EXPECT_EQ(RbfPubWrapBufferRead(&mBuf, baOut, 8), 1);
    EXPECT_EQ(baOut[0], 'g');
    EXPECT_TRUE(RbfPubWrapBufferIsEmpty(&mBuf));
    EXPECT_EQ(RbfPubWrapBufferGetView(&mBuf, &sView), 0);
}

TEST_F(WrapBuf, SkipMoreThanStoredEmpties)
{
    ASSERT_EQ(RbfPubWrapBufferAlloc(&mBuf, 6), SUCCESS);
    Write("abcde");
    UI8 baOut[4];
    RbfPubWrapBufferRead(&mBuf, baOut, 4);
    Write("fghi");  // wraps
    // With size 7, 'e' stays at 4 and "fghi" fills 5, 6, 0 and 1; the skip removes only the five
    // bytes stored.
    EXPECT_EQ(RbfPubWrapBufferSkip(&mBuf, 100), 5);
    EXPECT_TRUE(RbfPubWrapBufferIsEmpty(&mBuf));
}

TEST_F(WrapBuf, WriteAllAndPut)
{
    ASSERT_EQ(RbfPubWrapBufferAlloc(&mBuf, 4), SUCCESS);
    RbfPubWrapBufferWriteAll((const UI8 *)"ab", 2, &mBuf);
    // Put takes what fits, 2 of 4; WriteAll with no room ends the program with code 1.
    EXPECT_EQ(RbfPubWrapBufferPut((const UI8 *)"cdef", 4, &mBuf), 2);
    EXPECT_EQ(RbfPubWrapBufferUsedBytes(&mBuf), 4);
    EXPECT_EXIT(RbfPubWrapBufferWriteAll((const UI8 *)"x", 1, &mBuf), testing::ExitedWithCode(1), "");
}

TEST_F(WrapBuf, FindAndGetLine)
{
    SRbfRINGBUF sView;
    ASSERT_EQ(RbfPubWrapBufferAlloc(&mBuf, 5), SUCCESS);
    // FindLine returns 0 when no delimiter is found and the buffer is not full, 1 with the view
    // set to the line including the delimiter, and -1 when full with no delimiter. GetLine returns
    // the line length, or 0xFFFF when full. Neither removes data.
    EXPECT_EQ(RbfPubWrapBufferFindLine(&mBuf, '\n', &sView), 0);
    Write("ab\ncd");
    EXPECT_EQ(RbfPubWrapBufferFindLine(&mBuf, '\n', &sView), 1);
    EXPECT_EQ(ViewText(sView), "ab\n");
    EXPECT_EQ(RbfPubWrapBufferGetLine(&mBuf, '\n', &sView), 3);
    EXPECT_EQ(RbfPubWrapBufferUsedBytes(&mBuf), 5);  // nothing removed

    RbfPubWrapBufferFlush(&mBuf);
    Write("abc");
    EXPECT_EQ(RbfPubWrapBufferFindLine(&mBuf, '\n', &sView), 0);
    EXPECT_EQ(RbfPubGetDataLen(&sView), 0);
    Write("de");  // now full, no delimiter
    EXPECT_EQ(RbfPubWrapBufferFindLine(&mBuf, '\n', &sView), -1);
    EXPECT_EQ(RbfPubWrapBufferGetLine(&mBuf, '\n', &sView), 0xFFFF);
    EXPECT_EQ(RbfPubGetDataLen(&sView), 0);

    // A line that crosses the end of the storage.
    UI8 baOut[4];
    // Reading four leaves 'e', and the wrapped write makes the line "ex\n" straddle the end, with
    // its last byte in the second segment.
    RbfPubWrapBufferRead(&mBuf, baOut, 4);
    Write("x\ny");
    EXPECT_EQ(RbfPubWrapBufferGetLine(&mBuf, '\n', &sView), 3);
    EXPECT_EQ(ViewText(sView), "ex\n");
    EXPECT_EQ(sView.mBuffer[1].mnLen, 1);
}

// The view and the line search over every layout of the stored bytes: in one
// piece, ending exactly at the end of the storage, and wrapped with the
// delimiter in the tail piece or in the head piece.
TEST_F(WrapBuf, ViewAndLineOverEveryLayout)
{
    struct {
        UI16 nCapacity;
        UI16 nReadAt;  // bytes written and read first, to place the data
        const char *pText;
        UI16 nViewHead;  // bytes of the view's first segment
        int nFound;
        const char *pLine;
        UI16 nLineHead;
    } aCases[] = {
        {6, 1, "abc", 3, 0, "", 0},          // one piece, no line
        {6, 1, "ab\nc", 4, 1, "ab\n", 3},    // one piece, a line
        {6, 4, "a\nc", 3, 1, "a\n", 2},      // ends at the storage's end
        {6, 5, "a\nbcd", 2, 1, "a\n", 2},    // wrapped, line in the tail
        {6, 5, "ab\ncd", 2, 1, "ab\n", 2},   // wrapped, line crosses into the head
        {6, 5, "abcd", 2, 0, "", 0},         // wrapped, no line
    };
    // Writing and reading nReadAt bytes first sets where the text starts. With size 7 and nReadAt
    // 5, "ab\ncd" puts 'a' at 5, 'b' at 6 and '\n' at 0, so the view's head is 2 bytes and the
    // line keeps the same 2-byte head.
    for (auto &c : aCases) {
        SCOPED_TRACE(c.pText + std::string(" at ") + std::to_string(c.nReadAt));
        RbfPubWrapBufferFree(&mBuf);
        ASSERT_EQ(RbfPubWrapBufferAlloc(&mBuf, c.nCapacity), SUCCESS);
        std::string sFill(c.nReadAt, '-');
        UI8 baSink[16];
        ASSERT_EQ(Write(sFill.c_str()), c.nReadAt);
        ASSERT_EQ(RbfPubWrapBufferRead(&mBuf, baSink, c.nReadAt), c.nReadAt);
        ASSERT_EQ(Write(c.pText), strlen(c.pText));

        SRbfRINGBUF sView;
        EXPECT_EQ(RbfPubWrapBufferGetView(&mBuf, &sView), strlen(c.pText));
        EXPECT_EQ(ViewText(sView), c.pText);
        EXPECT_EQ(sView.mBuffer[0].mnLen, c.nViewHead);

        EXPECT_EQ(RbfPubWrapBufferFindLine(&mBuf, '\n', &sView), c.nFound);
        EXPECT_EQ(ViewText(sView), c.pLine);
        EXPECT_EQ(sView.mBuffer[0].mnLen, c.nLineHead);
        EXPECT_EQ(RbfPubWrapBufferUsedBytes(&mBuf), strlen(c.pText));  // nothing removed
    }
}

TEST_F(WrapBuf, ItemsOldestFirstWithOverwrite)
{
    ASSERT_EQ(RbfPubWrapBufferAllocItems(&mBuf, 3), SUCCESS);
    // With capacity 3, a fourth plain put is refused. Overwrite drops the oldest item and returns
    // RBF_WRAP_BUF_WAS_FULL, leaving 2, 3 and 4 to read out.
    EXPECT_EQ(RbfPubWrapBufferPutItem(&mBuf, 1), SUCCESS);
    EXPECT_EQ(RbfPubWrapBufferPutItem(&mBuf, 2), SUCCESS);
    EXPECT_EQ(RbfPubWrapBufferPutItem(&mBuf, 3), SUCCESS);
    EXPECT_EQ(RbfPubWrapBufferUsedItems(&mBuf), 3);
    EXPECT_EQ(RbfPubWrapBufferPutItem(&mBuf, 4), RBF_WRAP_BUF_FULL);
    EXPECT_EQ(RbfPubWrapBufferPutItemOverwrite(&mBuf, 4), RBF_WRAP_BUF_WAS_FULL);
    UI32 nItem = 0;
    for (UI32 nExpect : {2u, 3u, 4u}) {
        EXPECT_EQ(RbfPubWrapBufferGetItem(&mBuf, &nItem), SUCCESS);
        EXPECT_EQ(nItem, nExpect);
    }
    EXPECT_EQ(RbfPubWrapBufferGetItem(&mBuf, &nItem), RBF_WRAP_BUF_EMPTY);
    // Overwrite on a buffer with room returns SUCCESS; after 9 and then 100..149, only the last
    // three, 147..149, remain.
    EXPECT_EQ(RbfPubWrapBufferPutItemOverwrite(&mBuf, 9), SUCCESS);
    // Many rounds: indexes wrap over the end of the storage.
    for (UI32 i = 0; i < 50; i++) {
        RbfPubWrapBufferPutItemOverwrite(&mBuf, 100 + i);
    }
    for (UI32 nExpect : {147u, 148u, 149u}) {
        EXPECT_EQ(RbfPubWrapBufferGetItem(&mBuf, &nItem), SUCCESS);
        EXPECT_EQ(nItem, nExpect);
    }
}

// A buffer of size 0, one without storage and one whose storage was freed
// take nothing and give nothing, without dividing by zero or writing
// through a null pointer.
TEST_F(WrapBuf, EmptyAndFreedBuffersAreSafe)
{
    UI8 baStatic[8];
    SRbfWRAPBUF sZeroSize;
    RbfPubWrapBufferInitStatic(&sZeroSize, baStatic, 0);
    SRbfWRAPBUF sFreed;
    RbfPubWrapBufferZero(&sFreed);
    ASSERT_EQ(RbfPubWrapBufferAlloc(&sFreed, 8), SUCCESS);
    RbfPubWrapBufferWrite(&sFreed, (const UI8 *)"abc", 3);
    RbfPubWrapBufferFreeStorage(&sFreed);
    EXPECT_EQ(sFreed.mpStorage, nullptr);
    SRbfWRAPBUF sNone;
    RbfPubWrapBufferZero(&sNone);

    // All three buffers report zero space and length, move no bytes, refuse item puts with
    // RBF_WRAP_BUF_FULL and report RBF_WRAP_BUF_EMPTY on get.
    for (SRbfWRAPBUF *p : {&sZeroSize, &sFreed, &sNone}) {
        UI8 baOut[4];
        SRbfRINGBUF sView;
        UI32 nItem;
        EXPECT_EQ(RbfPubWrapBufferCapacity(p), 0);
        EXPECT_EQ(RbfPubWrapBufferFreeSpace(p), 0);
        EXPECT_EQ(RbfPubWrapBufferFreeItems(p), 0);
        EXPECT_EQ(RbfPubWrapBufferDataLen(p), 0);
        EXPECT_EQ(RbfPubWrapBufferWrite(p, (const UI8 *)"xy", 2), 0);
        EXPECT_EQ(RbfPubWrapBufferRead(p, baOut, 4), 0);
        EXPECT_EQ(RbfPubWrapBufferSkip(p, 4), 0);
        EXPECT_EQ(RbfPubWrapBufferGetView(p, &sView), 0);
        EXPECT_EQ(RbfPubWrapBufferFindLine(p, '\n', &sView), 0);
        EXPECT_EQ(RbfPubWrapBufferPutItem(p, 1), RBF_WRAP_BUF_FULL);
        EXPECT_EQ(RbfPubWrapBufferPutItemOverwrite(p, 1), RBF_WRAP_BUF_FULL);
        EXPECT_EQ(RbfPubWrapBufferGetItem(p, &nItem), RBF_WRAP_BUF_EMPTY);
    }
    // Free after FreeStorage still resets mnSize to 0.
    RbfPubWrapBufferFree(&sFreed);
    EXPECT_EQ(sFreed.mnSize, 0);
}

// An item buffer with room for no item never moves its read index past the
// write index.
TEST_F(WrapBuf, OverwriteOnEmptyItemBufferDropsNothing)
{
    // An item buffer for zero items can be allocated, but even overwrite refuses a put and the
    // buffer stays empty.
    ASSERT_EQ(RbfPubWrapBufferAllocItems(&mBuf, 0), SUCCESS);
    EXPECT_EQ(RbfPubWrapBufferPutItemOverwrite(&mBuf, 5), RBF_WRAP_BUF_FULL);
    EXPECT_TRUE(RbfPubWrapBufferIsEmpty(&mBuf));
}

TEST(WrapBufReports, ContractBreachesReportTheirCondition)
{
    struct {
        std::function<void()> body;
        const char *pCondition;
    } aCases[] = {
        {[] {
             UI8 baStore[4];
             SRbfWRAPBUF s;
             // The assertion firing shows that a 4-byte static store has room for fewer than 4
             // bytes.
             RbfPubWrapBufferInitStatic(&s, baStore, 4);
             RbfPubWrapBufferWriteAll((const UI8 *)"abcd", 4, &s);
         },
         "RbfPubWrapBufferFreeSpace(pWrapBuffer)>=nBytes"},
        {[] { RbfPubWrapBufferWrite(nullptr, (const UI8 *)"a", 1); }, "pWrapBuffer"},
        {[] { RbfPubWrapBufferPut((const UI8 *)"a", 1, nullptr); }, "pWrapBuf"},
        {[] { RbfPubWrapBufferUsedItems(nullptr); }, "pWrapBuf"},
        {[] { RbfPubWrapBufferGetItem(nullptr, nullptr); }, "pWrapBuffer"},
        {[] {
             SRbfWRAPBUF s;
             RbfPubWrapBufferZero(&s);
             RbfPubWrapBufferFindLine(&s, '\n', nullptr);
         },
         "pRingBuf"},
    };
    // Each condition must match the assert text exactly, including the differing parameter names
    // such as pWrapBuffer and pWrapBuf.
    for (auto &c : aCases) {
        SChildResult r = RunChild(c.body);
        EXPECT_EQ(r.mStatus, 1) << c.pCondition;
        EXPECT_EQ(r.mOut.rfind(std::string("\nDEVASSERT>") + c.pCondition + "\nFile: ", 0), 0u) << r.mOut;
    }
}
