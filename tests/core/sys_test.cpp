/*
 * Tests the shutdown callback list held in the global gpShutdownFuncList. Without the list,
 * registering and shutdown both return SYS_NO_SHUTDOWN_LIST. After SysPubCreateShutdownList one
 * registration is accepted, and shutdown runs it once and removes the list again. The first test
 * asserts that no list exists when it starts.
 */
#include <gtest/gtest.h>

#include "resultcodes.h"
#include "syspublic.h"

namespace {
int gnRuns;
// Counts each call in gnRuns and returns true.
bool CountRun(void *)
{
    gnRuns++;
    return true;
}
}  // namespace

TEST(SysShutdown, WithoutListNothingRegisters)
{
    ASSERT_EQ(gpShutdownFuncList, nullptr);
    EXPECT_EQ(SysPubRegisterShutdownFunc(CountRun, nullptr, 0), SYS_NO_SHUTDOWN_LIST);
    EXPECT_EQ(SysPubShutdown(), SYS_NO_SHUTDOWN_LIST);
}

TEST(SysShutdown, RegisteredCallbackRunsOnce)
{
    gnRuns = 0;
    SysPubCreateShutdownList();
    ASSERT_NE(gpShutdownFuncList, nullptr);
    EXPECT_EQ(SysPubRegisterShutdownFunc(CountRun, nullptr, 1), SUCCESS);
    // Registering the same callback a second time, with priority 2, is refused with
    // MSC_INVALID_PRIORITY, so only one registration runs below.
    EXPECT_EQ(SysPubRegisterShutdownFunc(CountRun, nullptr, 2), MSC_INVALID_PRIORITY);
    EXPECT_EQ(SysPubShutdown(), SUCCESS);
    EXPECT_EQ(gnRuns, 1);
    EXPECT_EQ(gpShutdownFuncList, nullptr);
    // After shutdown the list is gone again.
    EXPECT_EQ(SysPubRegisterShutdownFunc(CountRun, nullptr, 0), SYS_NO_SHUTDOWN_LIST);
    EXPECT_EQ(SysPubShutdown(), SYS_NO_SHUTDOWN_LIST);
    EXPECT_EQ(gnRuns, 1);
}
