// Two helpers of the compiler that no statement uses today: the routine
// signature reader and the skip to the end of a statement.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "tokassign.h"
#include "tokcontexttest.h"
#include "tokparsefuncs.h"
#include "tokwriter.h"
#include "zultypes.h"

namespace {

class TokHelpers : public TokContextTest {
protected:
    TokHelpers() : TokContextTest("h.zuc") {}

    // A routine record and, per argument, a name constant and a DIM record.
    STokCODELABELINFO WriteRoutine(UI16 nOpcode, UI16 nRetType, const std::vector<std::pair<UI16, UI16>> &args,
                                   bool fNames = true)
    {
        SRbfRINGBUF sName;
        RbfPubInitFromCStr(&sName, "r");
        STokCODELABELINFO sInfo = {nOpcode == TOKOP_FUNCTION ? ETOK_LABEL_TYPE_FUNCTION : ETOK_LABEL_TYPE_SUB,
                                   mpCtx->mnPcodeWords, (UI16)args.size(), nRetType};
        EXPECT_EQ(TokPcwWriteLabel(mpCtx, RbfPubCrc16(0xFFFF, &sName), nOpcode, nRetType), SUCCESS);
        mpCtx->mpVarChain = &mpCtx->msLocalVars;
        for (const auto &arg : args) {
            if (fNames) {
                SRbfRINGBUF sArgName;
                RbfPubInitFromCStr(&sArgName, "arg");
                EXPECT_EQ(TokPcwWriteStrConst(mpCtx, &sArgName), SUCCESS);
            }
            UI16 nLen = 1;
            EXPECT_EQ(TokPcwWriteDim(mpCtx, arg.second, arg.first, &nLen, 0x1234), SUCCESS);
        }
        return sInfo;
    }

    UI16 Read(const STokCODELABELINFO &sInfo)
    {
        // Stale letters, so that a missing terminator shows.
        std::fill(std::begin(maLetters), std::end(maLetters) - 1, 'x');
        msReq = {mpCtx->mpFile, &sInfo, maPCode, maLetters, maAddr, 0xEEEE, 0};
        return TokPrcReadRoutineSignature(&msReq);
    }

    PCODE maPCode[TOK_RECORD_BUF_WORDS] = {};
    char maLetters[16] = {};
    UI16 maAddr[16] = {};
    STokSIGNATUREREQUEST msReq = {};
};

TEST_F(TokHelpers, SignatureOfAFunctionAndOfASub)
{
    STokCODELABELINFO sFunc = WriteRoutine(TOKOP_FUNCTION, ZULTYPE_STRING,
                                           {{ZULTYPE_SLONG, 4}, {ZULTYPE_STRING | ZULTYPE_REFTYPE_MASK, 7},
                                            {ZULTYPE_ULONG, 9}});
    UI16 nEnd = mpCtx->mnPcodeWords;
    STokCODELABELINFO sSub = WriteRoutine(TOKOP_SUB, 0, {});

    EXPECT_EQ(Read(sFunc), SUCCESS);
    EXPECT_STREQ(maLetters, "EDeC");
    EXPECT_EQ(msReq.nArgCount, 4);
    EXPECT_EQ(std::vector<UI16>(maAddr, maAddr + 4), (std::vector<UI16>{0, 4, 7, 9}));
    EXPECT_EQ(TksPubGetFilePos(mpCtx->mpFile), nEnd);  // behind the last record read

    EXPECT_EQ(Read(sSub), SUCCESS);
    EXPECT_STREQ(maLetters, "");
    EXPECT_EQ(msReq.nArgCount, 0);
}

TEST_F(TokHelpers, SignatureFailures)
{
    // A record beyond the end of the file cannot be read.
    STokCODELABELINFO sGone = {ETOK_LABEL_TYPE_SUB, (UI16)(mpCtx->mnPcodeWords + 50), 0, 0};
    EXPECT_EQ(Read(sGone), TKS_FILE_READ_ERROR);

    // The compiler's own layout has no name constants in front of the DIM records.
    STokCODELABELINFO sPlain = WriteRoutine(TOKOP_SUB, 0, {{ZULTYPE_SLONG, 0}}, false);
    SChildResult r = RunChild([&] { Read(sPlain); });
    EXPECT_EQ(r.mStatus, 1);
    EXPECT_EQ(r.mOut.rfind("\nDEVASSERT>((UI16)( (pGenArg->pPCode[0]) & 0xFF ))==251\nFile: ", 0), 0u) << r.mOut;
}

TEST_F(TokHelpers, SkipToColonStopsAtTheStatementEnd)
{
    struct {
        const char *pLine;
        UI16 nResult;
        const char *pNext;  // the token left next, "" at the end of the line
    } aCases[] = {
        {"a = 1 : b = 2", SUCCESS, ":"},
        {"x y z", SUCCESS, ""},
        {": q", SUCCESS, ":"},
        {"s$ = \"a:b\" : c", SUCCESS, ":"},  // not the colon inside the literal
        {"a \"open", TKN_UNTERMINATED_STRING, ""},
    };
    for (auto &c : aCases) {
        SCOPED_TRACE(c.pLine);
        SRbfRINGBUF sLine;
        RbfPubInitFromCStr(&sLine, c.pLine);
        TknPubInitExtract(&mpCtx->msLineExtract, &sLine);
        UI16 nBefore = mpCtx->mnPcodeWords;
        EXPECT_EQ(TokPrsSkipToColon(mpCtx), c.nResult);
        EXPECT_EQ(mpCtx->mnPcodeWords, nBefore);  // nothing written
        if (c.nResult == SUCCESS) {
            ASSERT_EQ(TknPubPeekToken(&mpCtx->msLineExtract), SUCCESS);
            std::string sNext;
            for (UI16 i = 0; i < mpCtx->msLineExtract.mnTokenLen; i++) {
                sNext += (char)RbfPubGetByte(&mpCtx->msLineExtract.msToken, i);
            }
            EXPECT_EQ(sNext, c.pNext);
        }
    }
}

}  // namespace
