// The name cache keeps its nodes by Search Hash beside the list; its
// answers are those of a walk of the whole list, however many names it
// holds, and the new-name rules still find a clash among thousands.
#include <gtest/gtest.h>

#include <cstring>
#include <strings.h>
#include <set>
#include <string>
#include <vector>

#include "compiledsource.h"
#include "resultcodes.h"
#include "tokpublic.h"

namespace {

using namespace compiledsource;

// What the cache answered when it was only a list.
bool WalkFind(const STokCONTEXT &ctx, UI16 nHash, const std::string &sName)
{
    for (const STokNAMECACHE *p = ctx.mpNameCache; p != nullptr; p = p->mpNext) {
        if (p->mnSearchHash == nHash && strcasecmp(p->maName, sName.c_str()) != 0) {
            return true;
        }
    }
    return false;
}

bool CacheFind(STokCONTEXT &ctx, UI16 nHash, const std::string &sName)
{
    SRbfRINGBUF r;
    RbfPubInitFromCStr(&r, sName.c_str());
    return TokPrsNameCacheFind(&ctx, nHash, &r);
}

TEST(NameCache, AnswersAsAWalkOfTheListWhileItGrows)
{
    STokCONTEXT ctx;
    memset(&ctx, 0, sizeof(ctx));
    ASSERT_EQ(TokPrsV2NameCacheInit(&ctx), SUCCESS);
    // Hashes that crowd a few slots, repeat, and spread over all 16 bits.
    std::vector<std::pair<UI16, std::string>> aAdded;
    for (int i = 0; i < 1500; i++) {
        UI16 nHash = (UI16)(i % 3 == 0 ? (i * 64) : i % 3 == 1 ? (i * 40503u) : (i / 7));
        std::string sName = "n" + std::to_string(i);
        SRbfRINGBUF r;
        RbfPubInitFromCStr(&r, sName.c_str());
        ASSERT_EQ(TokPrsV2NameCacheAdd(&ctx, nHash, &r), SUCCESS);
        aAdded.emplace_back(nHash, sName);
        if (i == 0 || i == 63 || i == 64 || i == 65 || i == 300 || i == 1499) {
            // Every name added so far, under its own hash, another spelling,
            // the same spelling in other letters, and hashes nobody has.
            for (const auto &a : aAdded) {
                for (const std::string &s : {a.second, a.second + "x", std::string("N") + a.second.substr(1)}) {
                    ASSERT_EQ(CacheFind(ctx, a.first, s), WalkFind(ctx, a.first, s)) << a.first << " " << s;
                }
            }
            for (int h = 0; h < 0x10000; h += 251) {
                ASSERT_EQ(CacheFind(ctx, (UI16)h, "other"), WalkFind(ctx, (UI16)h, "other")) << h;
            }
        }
    }
    SRbfRINGBUF sEmpty;
    RbfPubInitFromCStr(&sEmpty, "");
    ASSERT_EQ(TokPrsV2NameCacheAdd(&ctx, 7, &sEmpty), SUCCESS);
    EXPECT_EQ(ctx.msNameSet.mnCount, 1500u);
    EXPECT_EQ(TokPrsNameCacheClose(&ctx), SUCCESS);
    EXPECT_EQ(ctx.mpNameCache, nullptr);
    EXPECT_EQ(ctx.msNameSet.mpSlots, nullptr);
    EXPECT_EQ(ctx.msNameSet.mnCount, 0u);
    EXPECT_FALSE(CacheFind(ctx, aAdded[0].first, "other"));
}

UI16 Hash(const std::string &s)
{
    SRbfRINGBUF r;
    RbfPubInitFromCStr(&r, s.c_str());
    return RbfPubCrc16(0xFFFF, &r);
}

// AIC first, then nFill globals whose hashes clash with nothing, 20 a line.
std::string ManyGlobals(int nFill)
{
    std::set<UI16> aTaken{Hash("AIC"), Hash("S"), Hash("T"), Hash("FREE1")};
    std::string s = "#SET $5, 65535\nDIM AIC\n";
    int nDone = 0;
    for (int i = 0; nDone < nFill; i++) {
        std::string sName = "v" + std::to_string(i);
        if (!aTaken.insert(Hash(sName)).second) {
            continue;
        }
        s += (nDone % 20 == 0 ? "DIM " : ", ") + sName + (nDone % 20 == 19 ? "\n" : "");
        nDone++;
    }
    return s + "\n";
}

TEST(NameCache, ClashesAreFoundAmongThousandsOfGlobals)
{
    ASSERT_EQ(Hash("AIC"), Hash("PAB"));
    const std::string sPrelude = ManyGlobals(3000);
    struct Case {
        const char *src;
        int status;
        unsigned code;
    } cases[] = {
        {"DIM FREE1\n", 0, 0},
        {"DIM PAB\n", 1, 0x047F},                       // TOK_NAME_DUPLICATEorCOLLISION
        {"DIM aic\n", 1, 0x047F},
        {"SUB PAB()\n", 1, 0x047F},
        {"SUB S()\n  DIM PAB\nENDSUB\n", 1, 0x047F},   // a local spelled otherwise
        {"SUB S(pab)\nENDSUB\n", 1, 0x047F},
        {"SUB S()\n  DIM aic\nENDSUB\n", 0, 0},        // spelled alike: hides the global
    };
    for (const Case &c : cases) {
        SCompiled r = Compile(sPrelude + c.src);
        EXPECT_EQ(r.mStatus, c.status) << c.src << r.mOut;
        EXPECT_EQ(ErrorCode(r), c.code) << c.src << r.mOut;
    }
}

} // namespace
