/*
 * Checks the developer report helpers: how they shorten a source path, what each kind of report
 * prints, and whether the program goes on afterwards. Each report runs in a child through
 * RunChild. That lets the test compare the captured output and exit status, and keeps a report
 * that ends the program from ending the test run.
 */
#include <gtest/gtest.h>

#include <string>

#include "childprocess.h"
#include "devreport.h"

namespace {

TEST(DevReport, PathTailKeepsTheLastFourComponents)
{
    struct Case {
        const char *path;
        const char *tail;
    } cases[] = {
        {"/home/build/zucore/modules/fsa/fsapublic.cpp", "/zucore/modules/fsa/fsapublic.cpp"},
        {"/modules/fsa/x/fsapublic.cpp", "/modules/fsa/x/fsapublic.cpp"},
        {"modules/fsa/fsapublic.cpp", "modules/fsa/fsapublic.cpp"},
        {"a\\b\\c\\d\\e\\f.cpp", "\\c\\d\\e\\f.cpp"},
        {"a/b\\c/d\\e.cpp", "/b\\c/d\\e.cpp"},
        {"", ""},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(DevPathTail(c.path), c.tail) << c.path;
    }
}

TEST(DevReport, MessageGoesOn)
{
    SChildResult r = RunChild([] {
        DevReport(DEVREPORT_FMT_MSG, "Unknown complex var type", "/w/a/b/c/d.cpp", 42, 0);
        printf("after");
    });
    // A message report prints its text and the shortened file name and line, then returns, so the
    // code after it runs and the child exits with 0.
    EXPECT_EQ(r.mOut, "\nDEVMSG>Unknown complex var type\nFile: /a/b/c/d.cpp, Line: 42\nafter");
    EXPECT_EQ(r.mStatus, 0);
}

TEST(DevReport, AssertAndFailEndTheProgram)
{
    SChildResult r = RunChild([] {
        int gnMutex = 0;
        DEVASSERT(gnMutex>0);
        printf("after");
    });
    EXPECT_EQ(r.mStatus, 1);
    // rfind at 0 checks that the output begins with the report. An assertion prints its expression
    // as written, while a failure's text appears in quotes.
    EXPECT_EQ(r.mOut.rfind("\nDEVASSERT>gnMutex>0\nFile: ", 0), 0u);
    EXPECT_EQ(r.mOut.find("after"), std::string::npos);
    EXPECT_NE(r.mOut.find("devreport_test.cpp, Line: "), std::string::npos);

    r = RunChild([] {
        DEVFAIL("Code to be written in FsaPubOpen()");
        printf("after");
    });
    EXPECT_EQ(r.mStatus, 1);
    EXPECT_EQ(r.mOut.rfind("\nDEVFAIL>\"Code to be written in FsaPubOpen()\"\nFile: ", 0), 0u);
    EXPECT_EQ(r.mOut.find("after"), std::string::npos);
}

TEST(DevReport, IgnorePromptLetsOnlyAnAssertGoOn)
{
    const std::string prompt = "\n\nPress (I) to ignore and continue, any other key to exit application\n";
    struct Case {
        std::string key;
        bool fFail;
        int status;
        bool fAfter;
    } cases[] = {
        {"i", false, 0, true}, {"I", false, 0, true}, {"x", false, 1, false},
        {"", false, 1, false}, {"i", true, 1, false},
    };
    for (const Case &c : cases) {
        SChildResult r = RunChild(
            [&] {
                // With ignoring allowed, the report prints the prompt and reads a key from
                // standard input. An empty input closes that input at once, which counts as any
                // other key.
                gfDevAllowIgnore = 1;
                if (c.fFail) {
                    DEVFAIL("stop");
                } else {
                    DEVASSERT(1 == 2);
                }
                printf("after");
            },
            c.key);
        EXPECT_EQ(r.mStatus, c.status) << c.key;
        EXPECT_NE(r.mOut.find(prompt), std::string::npos) << c.key;
        EXPECT_EQ(r.mOut.find("after") != std::string::npos, c.fAfter) << c.key;
    }
}

} // namespace
