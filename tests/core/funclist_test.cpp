/*
 * Tests a priority function list. Callbacks with cookies are added at priority 0 or 1 into one of
 * two growable arrays. They then run high priority first and, within a priority, from the last
 * added back. The fixture gives each test a fresh list and clears the shared order string and idle
 * counter, which Record and Idle fill as callbacks run. A callback that returns false is tried
 * again, with the idle function called between tries, until it returns true. The last test runs
 * each contract breach in a child process and checks the assertion report it prints.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "childprocess.h"
#include "mscfunclist.h"
#include "resultcodes.h"

namespace {

std::string gsOrder;
int gnIdleCalls;

bool Record(void *pCookie)
{
    // Appends the one character the cookie points at, so the run order reads as a string such as
    // "CBA".
    gsOrder += *(const char *)pCookie;
    return true;
}

// Not done for the first two calls.
bool SlowDone(void *pCookie)
{
    int *pnCalls = (int *)pCookie;
    return ++*pnCalls >= 3;
}

void Idle()
{
    gnIdleCalls++;
}

class FuncList : public testing::Test {
protected:
    SMscFUNCLIST *mpList = nullptr;
    void SetUp() override
    {
        gsOrder.clear();
        gnIdleCalls = 0;
        mpList = MscPubFuncListCreate();
        ASSERT_NE(mpList, nullptr);
    }
    // Destroy takes the address of the owner's pointer so it can set it to null, which the destroy
    // test checks.
    void TearDown() override { MscPubFuncListDestroy(&mpList); }
};

}  // namespace

TEST_F(FuncList, AddChecksListAndPriority)
{
    EXPECT_EQ(MscPubFuncListAdd(nullptr, Record, nullptr, 0), NULL_POINTER);
    EXPECT_EQ(MscPubFuncListAdd(mpList, Record, nullptr, 2), MSC_INVALID_PRIORITY);
    EXPECT_EQ(mpList->mFuncArr[0].mListLen, 0);
    EXPECT_EQ(mpList->mFuncArr[1].mListLen, 0);
}

TEST_F(FuncList, GrowsByTwoKeepingSlots)
{
    static const char acIds[] = "abcde";
    EXPECT_EQ(MscPubFuncListAdd(mpList, Record, (void *)&acIds[0], 1), SUCCESS);
    // The first add allocates two slots at once; the third add grows the array to four, leaving
    // slot 3 empty.
    EXPECT_EQ(mpList->mFuncArr[1].mListLen, 2);
    EXPECT_EQ(MscPubFuncListAdd(mpList, Record, (void *)&acIds[1], 1), SUCCESS);
    EXPECT_EQ(MscPubFuncListAdd(mpList, Record, (void *)&acIds[2], 1), SUCCESS);
    EXPECT_EQ(mpList->mFuncArr[1].mListLen, 4);
    EXPECT_EQ(mpList->mFuncArr[1].mListUsed, 3);
    EXPECT_EQ(mpList->mFuncArr[1].mppCookie[0], &acIds[0]);
    EXPECT_EQ(mpList->mFuncArr[1].mppCookie[1], &acIds[1]);
    EXPECT_EQ(mpList->mFuncArr[1].mpFunc[3], nullptr);
}

TEST_F(FuncList, RunsHighPriorityFirstAndLastAddedFirst)
{
    static const char acIds[] = "ABC";
    MscPubFuncListAdd(mpList, Record, (void *)&acIds[0], MSC_FUNCLIST_PRIORITY_LOW);
    MscPubFuncListAdd(mpList, Record, (void *)&acIds[1], MSC_FUNCLIST_PRIORITY_LOW);
    MscPubFuncListAdd(mpList, Record, (void *)&acIds[2], MSC_FUNCLIST_PRIORITY_HIGH);
    MscPubFuncListRun(mpList, nullptr);
    // C has high priority so it runs first; A and B share low priority and run last-added first,
    // giving "CBA".
    EXPECT_EQ(gsOrder, "CBA");
}

TEST_F(FuncList, CallbackRetriedWithIdleBetween)
{
    int nCalls = 0;
    MscPubFuncListAdd(mpList, SlowDone, &nCalls, 0);
    MscPubFuncListRun(mpList, Idle);
    EXPECT_EQ(nCalls, 3);
    // Three tries with idle only between them give two idle calls, none after the try that
    // succeeds.
    EXPECT_EQ(gnIdleCalls, 2);
    MscPubFuncListRun(nullptr, Idle);
}

TEST_F(FuncList, DestroyClearsOwnerAndIgnoresNull)
{
    MscPubFuncListAdd(mpList, Record, nullptr, 0);  // priority 1 never used
    MscPubFuncListDestroy(&mpList);
    EXPECT_EQ(mpList, nullptr);
    MscPubFuncListDestroy(&mpList);
    MscPubFuncListDestroy(nullptr);
}

TEST(FuncArray, ContractBreachesReportTheirCondition)
{
    struct {
        std::function<void()> body;
        const char *pCondition;
    } aCases[] = {
        {[] {
             SMscFUNCARRAY s = {0, 0, nullptr, nullptr};
             MscPrvFuncArrayInit(&s, 2);
             MscPrvFuncArrayInit(&s, 2);
         },
         "pFuncArray->mpFunc==((void*) 0)"},
        {[] {
             SMscFUNCARRAY s = {0, 0, nullptr, nullptr};
             MscPrvFuncArrayInit(&s, 1000);
         },
         "nNumofItems<1000"},
        {[] {
             SMscFUNCARRAY s = {0, 0, nullptr, nullptr};
             MscPrvFuncArrayGrow(&s);
         },
         "pFuncArr->mpFunc"},
        {[] {
             SMscFUNCARRAY s = {0, 0, nullptr, nullptr};
             MscPrvFuncArrayInit(&s, 2);
             MscPrvFuncArrayGrow(&s);  // nothing used yet
         },
         "pFuncArr->mListUsed"},
    };
    for (auto &c : aCases) {
        SChildResult r = RunChild(c.body);
        EXPECT_EQ(r.mStatus, 1) << c.pCondition;
        // rfind from position 0 only matches at the start, so this checks that the report begins
        // with the condition line.
        EXPECT_EQ(r.mOut.rfind(std::string("\nDEVASSERT>") + c.pCondition + "\nFile: ", 0), 0u) << r.mOut;
    }
}
