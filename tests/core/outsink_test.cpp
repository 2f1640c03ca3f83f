/*
 * Checks the output-sink writers against TestSink, a fake sink that records every write call.
 * TestSink can limit how many bytes it takes per call and can stop taking bytes after a set total,
 * at which point it reports a failure status. The tests cover three things: retrying short writes
 * until all bytes are taken or the status reports failure, the exact text of each number
 * formatter, and hex-byte and string output with and without quotes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outsink.h"
#include "strpublic.h"

namespace {

// A sink that takes at most mnPerCall bytes a call, and reports mnFailAfter
// as its status once it has taken mnLimit bytes.
struct TestSink {
    // Everything taken so far; its size is what mnLimit and Status compare against.
    std::string mText;
    std::vector<UI16> mCalls; // bytes offered per call
    // 0xFFFF is the largest UI16 count, so by default no call is cut short.
    UI16 mnPerCall = 0xFFFF;
    // SIZE_MAX by default, so the sink never fills unless a test lowers it.
    size_t mnLimit = SIZE_MAX;
    // Returned by Status once full; the writers are expected to hand this value back unchanged.
    UI16 mnStatusFail = 0x0200;
    // Lets a test see how often a writer asked for status after a short write.
    int mnStatusQueries = 0;

    static UI16 Write(void *pContext, const UI8 *pBytes, UI16 nCount)
    {
        TestSink *p = (TestSink *)pContext;
        p->mCalls.push_back(nCount);
        // Takes the smaller of the offered count and mnPerCall, then trims to the room left under
        // mnLimit; with limit 4, 3 bytes stored and 2 offered, it takes 1.
        size_t n = nCount < p->mnPerCall ? nCount : p->mnPerCall;
        if (p->mText.size() + n > p->mnLimit) {
            n = p->mnLimit - p->mText.size();
        }
        p->mText.append((const char *)pBytes, n);
        return (UI16)n;
    }
    static UI16 Status(void *pContext)
    {
        TestSink *p = (TestSink *)pContext;
        ++p->mnStatusQueries;
        // Any status other than mnStatusFail lets the writer try again, as the slow case below
        // shows by ending with 0.
        return p->mText.size() >= p->mnLimit ? p->mnStatusFail : 0x0001;
    }
    // The sink carries this object as its context, so the TestSink must outlive every SOutSINK
    // made from it.
    SOutSINK Sink() { return SOutSINK{this, Write, Status}; }
};

TEST(OutSink, RetriesUntilTakenOrFailed)
{
    TestSink slow;
    // Ten bytes at three per call: offered 10 and takes 3, then offered 7, then 4, then 1, which
    // matches the recorded calls.
    slow.mnPerCall = 3;
    SOutSINK sink = slow.Sink();
    EXPECT_EQ(OutSinkWriteAll(&sink, (const UI8 *)"0123456789", 10), 0);
    EXPECT_EQ(slow.mText, "0123456789");
    EXPECT_EQ(slow.mCalls, (std::vector<UI16>{10, 7, 4, 1}));

    TestSink full;
    // With limit 0 the first write takes nothing, one status query returns 0x0200, and the writer
    // returns that at once without retrying.
    full.mnLimit = 0;
    SOutSINK fullSink = full.Sink();
    EXPECT_EQ(OutSinkWriteAll(&fullSink, (const UI8 *)"ab", 2), 0x0200);
    EXPECT_EQ(full.mnStatusQueries, 1);

    // A piece written after a failure is not tried.
    TestSink partial;
    // Only four bytes fit, "0x00"; the recorded count of two calls shows that no later piece is
    // offered once the status reports failure.
    partial.mnLimit = 4;
    SOutSINK partialSink = partial.Sink();
    EXPECT_EQ(OutSinkWriteHexDec32(&partialSink, 255), 0x0200);
    EXPECT_EQ(partial.mText, "0x00");
    EXPECT_EQ(partial.mCalls.size(), 2u);
}

TEST(OutSink, NumberTexts)
{
    struct Case {
        // A common pointer type lets one loop drive every width; captureless lambdas convert to
        // it, and each one narrows the UI32 as its writer needs, so 0x8000 becomes I16 -32768 and
        // HexDec32 shows 0xFFFFFFFF with a signed decimal -1.
        UI16 (*write)(const SOutSINK *, UI32);
        UI32 value;
        const char *text;
    } cases[] = {
        {[](const SOutSINK *s, UI32 v) { return OutSinkWriteBin16(s, (UI16)v); }, 0x8001, "1000000000000001"},
        {[](const SOutSINK *s, UI32 v) { return OutSinkWriteBin32(s, v); }, 0x80000003, "10000000000000000000000000000011"},
        {[](const SOutSINK *s, UI32 v) { return OutSinkWriteHex16(s, (UI16)v); }, 0x2A, "002A"},
        {[](const SOutSINK *s, UI32 v) { return OutSinkWriteHex32(s, v); }, 0xBEEF, "0000BEEF"},
        {[](const SOutSINK *s, UI32 v) { return OutSinkWriteOct16(s, (UI16)v); }, 8, "000010"},
        {[](const SOutSINK *s, UI32 v) { return OutSinkWriteOct32(s, v); }, 0xFFFFFFFF, "37777777777"},
        {[](const SOutSINK *s, UI32 v) { return OutSinkWriteI16(s, (I16)v); }, 0x8000, "-32768"},
        {[](const SOutSINK *s, UI32 v) { return OutSinkWriteI32(s, (I32)v); }, 0x80000000, "-2147483648"},
        {[](const SOutSINK *s, UI32 v) { return OutSinkWriteU16(s, (UI16)v); }, 0xFFFF, "65535"},
        {[](const SOutSINK *s, UI32 v) { return OutSinkWriteU32(s, v); }, 0xFFFFFFFF, "4294967295"},
        {[](const SOutSINK *s, UI32 v) { return OutSinkWriteHexDec32(s, v); }, 255, "0x000000FF (255)\r"},
        {[](const SOutSINK *s, UI32 v) { return OutSinkWriteHexDec32(s, v); }, 0xFFFFFFFF, "0xFFFFFFFF (-1)\r"},
        {[](const SOutSINK *s, UI32 v) { return OutSinkWriteByte(s, (UI8)v); }, 'Q', "Q"},
    };
    for (const Case &c : cases) {
        // A fresh sink per case, so mText holds only that case's output.
        TestSink t;
        SOutSINK sink = t.Sink();
        EXPECT_EQ(c.write(&sink, c.value), 0);
        EXPECT_EQ(t.mText, c.text);
    }
}

TEST(OutSink, HexBytesAndStrings)
{
    TestSink t;
    SOutSINK sink = t.Sink();
    const UI8 bytes[9] = {0x00, 0x01, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0xAB};
    EXPECT_EQ(OutSinkWriteHexBytes(&sink, bytes, 9), 0);
    EXPECT_EQ(t.mText, "0001223344556677AB");
    // Nine bytes give 18 hex characters, offered as 16 then 2, so the writer formats at most eight
    // bytes per call.
    EXPECT_EQ(t.mCalls, (std::vector<UI16>{16, 2}));

    SStrSTRING s;
    // Right after init the string is empty: quoted output is just the two quotes, plain output is
    // nothing, and both return 0.
    StrPubInit(&s);
    struct Case {
        bool quoted;
        const char *text;
    } cases[] = {{true, "\"\""}, {false, ""}};
    for (const Case &c : cases) {
        TestSink e;
        SOutSINK es = e.Sink();
        EXPECT_EQ(OutSinkWriteString(&es, &s, c.quoted), 0);
        EXPECT_EQ(e.mText, c.text);
    }
    // The embedded quote makes the quoted form ambiguous, which the expectation below accepts.
    StrPubAppendBuf(&s, (const UI8 *)"a\"b", 3);
    TestSink q;
    SOutSINK qs = q.Sink();
    EXPECT_EQ(OutSinkWriteString(&qs, &s, true), 0);
    EXPECT_EQ(q.mText, "\"a\"b\""); // not escaped
    StrPubDestroy(&s);
    // OutSinkNop takes no arguments and returns true.
    EXPECT_TRUE(OutSinkNop());
}

} // namespace
