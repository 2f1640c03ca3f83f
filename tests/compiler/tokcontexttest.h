#ifndef TOKCONTEXTTEST_H
#define TOKCONTEXTTEST_H

// A compiler context on a compiled file in a fresh temporary folder, which
// is the current folder while the test runs. SetUp opens it, so the header
// and the script name are written.

#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

#include "../core/childprocess.h"
#include "atcmdwords.h"
#include "resultcodes.h"
#include "tkspublic.h"
#include "tokpublic.h"

class TokContextTest : public ::testing::Test {
protected:
    explicit TokContextTest(const char *pFileName) : mpFileName(pFileName) {}
    void SetUp() override
    {
        ASSERT_EQ(getcwd(maOldDir, sizeof(maOldDir)), maOldDir);
        ASSERT_EQ(chdir(mDir.Path().c_str()), 0);
        Open(TOK_PCODE_OPEN_WORDS);
    }
    void TearDown() override
    {
        if (mpCtx) {
            TokPubClose(&mpCtx, false);
        }
        ASSERT_EQ(chdir(maOldDir), 0);
    }
    // Starts the file afresh with the given capacity.
    void Open(UI32 nMax)
    {
        if (mpCtx) {
            TokPubClose(&mpCtx, false);
        }
        SRbfRINGBUF sName;
        RbfPubInitFromCStr(&sName, mpFileName);
        ASSERT_EQ(TokPubOpen(1, &sName, nullptr, nMax, gaTokAtCmdWords, &mpCtx), SUCCESS);
    }
    // Words from nPos to the current position, read back through the store.
    std::vector<UI16> WordsFrom(UI16 nPos)
    {
        UI16 nEnd = TksPubGetFilePos(mpCtx->mpFile);
        std::vector<UI16> v(nEnd > nPos ? nEnd - nPos : 0);
        if (!v.empty()) {
            EXPECT_EQ(TksPubReadWords(mpCtx->mpFile, nPos, v.data(), (UI16)v.size()), SUCCESS);
        }
        return v;
    }

    const char *mpFileName;
    TempFolder mDir;
    char maOldDir[4096];
    STokCONTEXT *mpCtx = nullptr;
};

#endif
