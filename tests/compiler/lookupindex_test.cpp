// The chain index gives the answers of a walk through the file: the first
// record of a hash in chain order, locals before globals, the same result
// codes and the same record fields, also as chains grow and routines change.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <string>
#include <unistd.h>
#include <vector>

#include "resultcodes.h"
#include "tkspublic.h"
#include "tokpublic.h"
#include "zultypes.h"

namespace {

UI16 Hash(const std::string &s)
{
    SRbfRINGBUF r;
    RbfPubInitFromCStr(&r, s.c_str());
    return RbfPubCrc16(0xFFFF, &r);
}

// A compiled file written record by record, with three chains, and two
// contexts over it: one walks the file, the other uses the index.
class IndexedChains : public ::testing::Test
{
protected:
    struct SChain
    {
        UI16 mnHead = 0xFFFF;
        UI16 mnLast = 0xFFFF; // position of the last record
    };

    void SetUp() override
    {
        char tmpl[] = "/tmp/lookupindexXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        path = dir + "/c.zuc";
        SRbfRINGBUF name;
        RbfPubInitFromCStr(&name, path.c_str());
        UI16 rc = 0;
        file = FsaPubOpen(1, &name, FSA_OPENMODE_READWRITE, 0x20000, &rc);
        ASSERT_NE(file, nullptr) << rc;
        PCODE pad[2] = {0, 0};
        ASSERT_EQ(FsaPubWrite(file, pad, 2, 2), 2);
        for (STokCONTEXT *c : {&walk, &indexed}) {
            memset(c, 0, sizeof(*c));
            c->mnMagicNumber = TOK_CONTEXT_MAGIC;
            c->mpFile = file;
        }
        ASSERT_EQ(TokExtIndexOpen(&indexed), SUCCESS);
        Sync();
    }
    void TearDown() override
    {
        TokExtIndexClose(&indexed);
        EXPECT_EQ(indexed.mpLookupIndex, nullptr);
        FsaPubClose(&file);
        unlink(path.c_str());
        rmdir(dir.c_str());
    }

    // Appends one record at the end of the file and links it into its chain.
    void Append(SChain &chain, std::vector<PCODE> words)
    {
        UI16 here = TksPubGetFilePos(file);
        ASSERT_EQ(FsaPubWrite(file, words.data(), (UI16)words.size(), 2), words.size());
        if (chain.mnLast != 0xFFFF) {
            PCODE link = here;
            ASSERT_TRUE(TksPubSetFilePos(file, (UI16)(chain.mnLast + 1)));
            ASSERT_EQ(FsaPubWrite(file, &link, 1, 2), 1);
            ASSERT_TRUE(TksPubSetFilePos(file, (UI16)(here + words.size())));
        } else {
            chain.mnHead = here;
        }
        chain.mnLast = here;
        Sync();
    }
    void Dim(SChain &chain, const std::string &name, UI16 address, UI16 type = ZULTYPE_SLONG, UI16 len = 1)
    {
        Append(chain, {TOK_DIM_WORD0, 0xFFFF, Hash(name), address, type, len});
    }
    void Sub(const std::string &name, UI16 args)
    {
        Append(labels, {TOK_SUB_WORD0, 0xFFFF, Hash(name), args, 0, 0, 0});
    }
    void Function(const std::string &name, UI16 args, UI16 retType)
    {
        Append(labels, {TOK_FUNCTION_WORD0, 0xFFFF, Hash(name), args, 0, 0, 0, retType});
    }
    // Both contexts see the chains as they are now.
    void Sync()
    {
        for (STokCONTEXT *c : {&walk, &indexed}) {
            c->msGlobalVars = {globals.mnHead, (UI16)(globals.mnLast == 0xFFFF ? 0xFFFF : globals.mnLast + 1)};
            c->msLocalVars = {locals.mnHead, (UI16)(locals.mnLast == 0xFFFF ? 0xFFFF : locals.mnLast + 1)};
            c->mnFirstLabel = labels.mnHead;
            c->mnLastLabelLink = (UI16)(labels.mnLast == 0xFFFF ? 0xFFFF : labels.mnLast + 1);
            c->msCurrentRoutine.mnLabelPos = routine;
        }
    }
    // A new routine: its locals start a new chain.
    void NewRoutine(UI16 labelPos)
    {
        locals = SChain();
        routine = labelPos;
        Sync();
    }

    // Looks every name up in both contexts and compares all that comes back.
    void ExpectSameAnswers(const std::vector<std::string> &names)
    {
        for (const std::string &n : names) {
            STokVARDEF a, b;
            memset(&a, 0xA5, sizeof a);
            memset(&b, 0xA5, sizeof b);
            STokCODELABELINFO la, lb;
            memset(&la, 0x5A, sizeof la);
            memset(&lb, 0x5A, sizeof lb);
            UI16 ra = TokExtFindVariable(&walk, On(walk, n), &a);
            UI16 rb = TokExtFindVariable(&indexed, On(indexed, n), &b);
            EXPECT_EQ(ra, rb) << n;
            EXPECT_EQ(memcmp(&a, &b, sizeof a), 0) << n;
            UI16 rla = TokExtFindLabel(&walk, On(walk, n), &la);
            UI16 rlb = TokExtFindLabel(&indexed, On(indexed, n), &lb);
            EXPECT_EQ(rla, rlb) << n;
            // A routine's record answers; after a miss nothing is read from it.
            if (rla == SUCCESS && rlb == SUCCESS) {
                EXPECT_EQ(la.eType, lb.eType) << n;
                EXPECT_EQ(la.mLabelOffset, lb.mLabelOffset) << n;
                EXPECT_EQ(la.mNumArgs, lb.mNumArgs) << n;
                if (la.eType == ETOK_LABEL_TYPE_FUNCTION) {
                    EXPECT_EQ(la.mRetType, lb.mRetType) << n;
                }
            }
            EXPECT_EQ(TksPubGetFilePos(file), End()) << n;
        }
    }
    STknLINEEXTRACT *On(STokCONTEXT &c, const std::string &word)
    {
        texts.push_back(word);
        lines.emplace_back();
        RbfPubInitFromCStr(&lines.back(), texts.back().c_str());
        TknPubInitExtract(&c.msLineExtract, &lines.back());
        EXPECT_EQ(TknPubGetNextToken(&c.msLineExtract), SUCCESS);
        return &c.msLineExtract;
    }
    UI16 End()
    {
        UI32 n = 0;
        FsaPubTell(file, &n);
        return (UI16)(n / 2);
    }
    UI16 Find(STokCONTEXT &c, const std::string &n, STokVARDEF *v) { return TokExtFindVariable(&c, On(c, n), v); }

    std::string dir, path;
    SFsaFILE *file = nullptr;
    STokCONTEXT walk, indexed;
    SChain globals, locals, labels;
    UI16 routine = 0;
    std::list<std::string> texts;
    std::list<SRbfRINGBUF> lines;
};

std::string Nm(const char *stem, int i)
{
    char buf[32];
    snprintf(buf, sizeof buf, "%s%d", stem, i);
    return buf;
}

std::vector<std::string> Names(const char *stem, int n)
{
    std::vector<std::string> v;
    for (int i = 0; i < n; i++) {
        v.push_back(Nm(stem, i));
    }
    return v;
}

TEST_F(IndexedChains, ManyNamesWithShadowingAndRepeatedHashes)
{
    // Lookups on empty chains come first, before any record exists.
    ExpectSameAnswers({"g0", "nothing"});
    for (int i = 0; i < 600; i++) {
        Dim(globals, Nm("g", i), (UI16)(2 * i));
        if (i % 3 == 0) {
            Sub(Nm("s", i), (UI16)(i % 5));
        } else if (i % 3 == 1) {
            Function(Nm("f", i), 1, ZULTYPE_STRING);
        }
        if (i % 97 == 0) {
            // Lookups between appends: the index takes in only what is new.
            ExpectSameAnswers({"g0", Nm("g", i), Nm("g", i + 1), "s0"});
        }
    }
    // A second record with a hash already in the chain is never the answer.
    Dim(globals, "g7", 999, ZULTYPE_STRING);
    Sub("s3", 9);

    NewRoutine(labels.mnHead);
    Dim(locals, "g5", 0, ZULTYPE_ULONG);  // hides the global g5
    Dim(locals, "loc", 2);
    Dim(locals, "loc", 4);                // repeated hash in the local chain
    Dim(locals, "arr", 6, ZULTYPE_SLONG, 10);

    std::vector<std::string> all = Names("g", 610);
    for (const std::string &n : Names("s", 610)) {
        all.push_back(n);
    }
    for (const std::string &n : Names("f", 610)) {
        all.push_back(n);
    }
    for (const char *n : {"loc", "arr", "LOC", "G5", "missing", "g7"}) {
        all.push_back(n);
    }
    ExpectSameAnswers(all);

    STokVARDEF v;
    ASSERT_EQ(Find(indexed, "G5", &v), SUCCESS);
    EXPECT_EQ(v.mMemSpace, ZULVARSPACE_LOCAL);
    EXPECT_EQ(v.mVarType, ZULTYPE_ULONG);
    ASSERT_EQ(Find(indexed, "g7", &v), SUCCESS);
    EXPECT_EQ(v.mAddress, 14);
    ASSERT_EQ(Find(indexed, "loc", &v), SUCCESS);
    EXPECT_EQ(v.mAddress, 2);

    // The next routine: the old locals are gone, the global shows again.
    NewRoutine((UI16)(labels.mnLast));
    Dim(locals, "other", 0);
    ExpectSameAnswers({"g5", "loc", "other", "arr", "missing"});
    ASSERT_EQ(Find(indexed, "g5", &v), SUCCESS);
    EXPECT_EQ(v.mMemSpace, ZULVARSPACE_GLOBAL);
    EXPECT_EQ(v.mAddress, 10);
    EXPECT_EQ(Find(indexed, "loc", &v), TKS_VARIABLE_UNKNOWN);

    // Outside every routine the locals are not searched.
    NewRoutine(0);
    ExpectSameAnswers({"g5", "other", "missing"});
}

TEST_F(IndexedChains, HeadsMovedByHandAreFollowed)
{
    for (int i = 0; i < 40; i++) {
        Dim(globals, Nm("v", i), (UI16)(2 * i));
    }
    ExpectSameAnswers(Names("v", 41));
    // A head set to a record inside the chain: the chain starts there now.
    UI16 nThird = (UI16)(globals.mnHead + 12);
    walk.msGlobalVars.mnFirst = nThird;
    indexed.msGlobalVars.mnFirst = nThird;
    ExpectSameAnswers(Names("v", 41));
    walk.msGlobalVars.mnFirst = 0xFFFF;
    indexed.msGlobalVars.mnFirst = 0xFFFF;
    ExpectSameAnswers({"v0", "v39"});
    STokVARDEF v;
    EXPECT_EQ(Find(indexed, "v0", &v), TKS_VARIABLE_UNKNOWN);
}

} // namespace
