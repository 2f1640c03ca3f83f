/*
 * Tests byte decoders and encoders: de-escaping backslash and doubled-quote text into a byte sink,
 * hex pairs into a sink, escaping into a chunk sink and into display buffers, and %N argument
 * substitution. The sinks are callbacks taking a context pointer. StrSink takes one byte and
 * returns 0 to refuse once its limit is reached; ChunkSink takes a run and returns its length. The
 * decoders return a state that can be passed back to resume across pieces, and they report through
 * the length pointer how many bytes they wrote. Contract breaches run in a child process, and
 * their assertion report is checked.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "childprocess.h"
#include "mscdecoders.h"
#include "resultcodes.h"

namespace {

// Byte sink that stores into a string and refuses after nLimit bytes.
struct SStrSink {
    std::string sOut;
    size_t nLimit = 1000;
};

UI16 StrSink(void *pContext, UI8 nByte)
{
    SStrSink *p = (SStrSink *)pContext;
    // A refused byte is not stored and the sink returns 0, so the decoder must stop; the refusal
    // test checks that it stops at once.
    if (p->sOut.size() >= p->nLimit) {
        return 0;
    }
    p->sOut += (char)nByte;
    return 1;
}

UI16 ChunkSink(void *pContext, const UI8 *pBytes, UI16 nCount)
{
    ((std::string *)pContext)->append((const char *)pBytes, nCount);
    return nCount;
}

struct SDecodeResult {
    UI16 nState;
    UI16 nLen;
    std::string sOut;
};

// nLen goes in as the text length and comes back as the count written to the sink.
SDecodeResult DeEscape(const std::string &sText, UI16 nState = 0, size_t nLimit = 1000)
{
    SStrSink sSink;
    sSink.nLimit = nLimit;
    UI16 nLen = (UI16)sText.size();
    UI16 nEnd = MscPubDeEscapeToSink(StrSink, &sSink, nState, (const UI8 *)sText.data(), &nLen);
    return {nEnd, nLen, sSink.sOut};
}

}  // namespace

TEST(MscDecoders, DeEscapeStates)
{
    // Two hex digits after a backslash make one byte, so "\41" gives 'A'. A lone "\4" ends pending
    // in a hex state, and a doubled quote decodes to one quote. A lone quote and a quote followed
    // by other text end in two different states. A trailing backslash stops with "ab" already
    // written.
    struct {
        const char *pText;
        UI16 nState;
        const char *pOut;
    } aCases[] = {
        {"a\\nb", 0, "a\nb"},
        {"\\r\\t", 0, "\r\t"},
        {"\\41", 0, "A"},
        {"\\4", 2, ""},
        {"\\4x", 4, ""},
        {"\\q", 4, ""},
        {"\\\"\\\\", 0, "\"\\"},
        {"\"\"", 0, "\""},
        {"\"x", 4, ""},
        {"\"", 3, ""},
        {"ab\\", 1, "ab"},
        {"\\fF", 0, "\xff"},
    };
    for (auto &c : aCases) {
        SDecodeResult r = DeEscape(c.pText);
        // Only the low byte is compared, since the upper byte of the state can carry a partly
        // decoded value, as the resume test shows.
        EXPECT_EQ(r.nState & 0xFF, c.nState) << c.pText;
        EXPECT_EQ(r.sOut, c.pOut) << c.pText;
        EXPECT_EQ(r.nLen, r.sOut.size()) << c.pText;
    }
}

TEST(MscDecoders, DeEscapeResumesAcrossPieces)
{
    SDecodeResult r1 = DeEscape("x\\4");
    // The pending first hex digit travels in the upper part of the state, so feeding "1" next
    // completes 'A'.
    EXPECT_EQ(r1.nState, 0x4000 | MSC_DEESC_STATE_HEX1);
    SDecodeResult r2 = DeEscape("1y", r1.nState);
    EXPECT_EQ(r2.nState, MSC_DEESC_STATE_PLAIN);
    EXPECT_EQ(r2.sOut, "Ay");
    // An error state passed in stays.
    EXPECT_EQ(DeEscape("abc", MSC_DEESC_STATE_BADBYTE).nState, MSC_DEESC_STATE_BADBYTE);
    // No sink or no text: the state comes back unchanged.
    UI16 nLen = 3;
    // With no sink the call writes nothing, sets the length to 0 and returns the state it was
    // given.
    EXPECT_EQ(MscPubDeEscapeToSink(nullptr, nullptr, 3, (const UI8 *)"abc", &nLen), 3);
    EXPECT_EQ(nLen, 0);
}

TEST(MscDecoders, SinkRefusalStopsAtOnce)
{
    SDecodeResult r = DeEscape("abc", 0, 2);
    // The third byte is refused, so the state reports the sink full and only "ab" is counted.
    EXPECT_EQ(r.nState, MSC_DEESC_STATE_SINKFULL);
    EXPECT_EQ(r.nLen, 2);
    EXPECT_EQ(r.sOut, "ab");
}

TEST(MscDecoders, HexToSink)
{
    struct {
        const char *pText;
        UI16 nState;
        const char *pOut;
    } aCases[] = {{"4142", 6, "AB"}, {"414", 7, "A"}, {"4G", 4, ""}, {"", 6, ""}, {"fF", 6, "\xff"}};
    for (auto &c : aCases) {
        SStrSink sSink;
        UI16 nLen = (UI16)strlen(c.pText);
        UI16 nEnd = MscPubHexToSink(StrSink, &sSink, MSC_HEX_STATE_EVEN, (const UI8 *)c.pText, &nLen);
        EXPECT_EQ(nEnd & 0xFF, c.nState) << c.pText;
        EXPECT_EQ(sSink.sOut, c.pOut) << c.pText;
        EXPECT_EQ(nLen, sSink.sOut.size());
    }
    EXPECT_EQ(MscPubHexDigitValue('f'), 15);
    EXPECT_EQ(MscPubHexDigitValue('A'), 10);
    EXPECT_EQ(MscPubHexDigitValue('9'), 9);
    SChildResult r = RunChild([] { MscPubHexDigitValue('g'); });
    EXPECT_EQ(r.mStatus, 1);
    // A non-hex character breaches the isxdigit assertion instead of returning a value.
    EXPECT_EQ(r.mOut.rfind("\nDEVASSERT>isxdigit((ch))\nFile: ", 0), 0u) << r.mOut;
}

TEST(MscDecoders, DeEscapeIntoBuffer)
{
    UI8 baDst[8];
    UI16 nLen = 2;
    // On input nLen is the destination capacity: "abc" needs 3 bytes, so a capacity of 2 fails and
    // nLen still reads 2.
    EXPECT_EQ(MscPubDeEscape((const UI8 *)"abc", 3, baDst, &nLen), MSC_INVALID_STRING);
    EXPECT_EQ(nLen, 2);
    nLen = 0;
    // A capacity of 0 fails with a different code than a buffer that is merely too short.
    EXPECT_EQ(MscPubDeEscape((const UI8 *)"abc", 3, baDst, &nLen), MSC_DEESC_ERROR);
    EXPECT_EQ(nLen, 0);
    nLen = 8;
    EXPECT_EQ(MscPubDeEscape((const UI8 *)"a\\n\"\"", 5, baDst, &nLen), SUCCESS);
    EXPECT_EQ(std::string((char *)baDst, nLen), "a\n\"");
    nLen = 8;
    // A trailing backslash with nothing after it is rejected as an invalid string.
    EXPECT_EQ(MscPubDeEscape((const UI8 *)"a\\", 2, baDst, &nLen), MSC_INVALID_STRING);
    nLen = 8;
    EXPECT_EQ(MscPubDeEscape((const UI8 *)"", 0, baDst, &nLen), SUCCESS);
    EXPECT_EQ(nLen, 0);
}

TEST(MscDecoders, EscapeRoundTrips)
{
    const UI8 baList[] = {'\\', '"'};
    const std::string sIn("a\t\x01\"\xE9\\z\n\r", 9);
    std::string sOut;
    UI16 nLen = (UI16)sIn.size();
    // Bytes listed in baList get a backslash before them. Tab, newline and CR become \t, \n and
    // \r, and other control bytes and bytes from 0x80 become two uppercase hex digits. The result
    // de-escapes back to the input.
    EXPECT_EQ(MscPubEscapeToSink(ChunkSink, &sOut, (const UI8 *)sIn.data(), &nLen, baList, 2), SUCCESS);
    EXPECT_EQ(sOut, "a\\t\\01\\\"\\E9\\\\z\\n\\r");
    EXPECT_EQ(nLen, sOut.size());
    SDecodeResult r = DeEscape(sOut);
    EXPECT_EQ(r.nState, 0);
    EXPECT_EQ(r.sOut, sIn);
}

// Plain bytes go to the sink as runs, the last run too when no escape
// follows it.
TEST(MscDecoders, EscapeKeepsPlainRuns)
{
    const UI8 baList[] = {'\\', '"'};
    struct {
        const char *pIn;
        const char *pOut;
    } aCases[] = {
        {"plain text", "plain text"},
        {"ab\tcd", "ab\\tcd"},
        {"\x01z", "\\01z"},
        {"q\"", "q\\\""},
    };
    for (auto &c : aCases) {
        std::string sOut;
        UI16 nLen = (UI16)strlen(c.pIn);
        EXPECT_EQ(MscPubEscapeToSink(ChunkSink, &sOut, (const UI8 *)c.pIn, &nLen, baList, 2), SUCCESS);
        EXPECT_EQ(sOut, c.pOut) << c.pIn;
        EXPECT_EQ(nLen, sOut.size()) << c.pIn;
    }
}

TEST(MscDecoders, EscapeForDisplayChecksRoomForWhatItWrites)
{
    struct {
        const char *pSrc;
        UI16 nSize;
        const char *pOut;
        UI16 nConsumed;
    } aCases[] = {
        {"\r", 3, "\\r", 1},
        {"\r", 2, "", 0},
        {"\t", 3, "", 0},        // \09 needs three bytes
        {"\t", 4, "\\09", 1},
        {"a\tb", 5, "a\\09", 2},
        {"a\\b", 4, "a\\\\", 2},
        {"\xE9", 5, "\\xE9", 1},
        {"\xE9", 4, "", 0},
        {"abc", 3, "ab", 2},
        {"x", 1, "", 0},
    };
    // nSize counts the terminator. "\r" becomes \r, two characters plus NUL, so it fits in 3 but
    // not in 2. A tab becomes \09 and 0xE9 becomes \xE9, needing 4 and 5. An escape that does not
    // fit is not started, and the return value counts the source characters consumed.
    for (auto &c : aCases) {
        char baDst[16];
        memset(baDst, '#', sizeof baDst);
        UI16 nLen = c.nSize;
        EXPECT_EQ(MscPubEscapeForDisplay(c.pSrc, baDst, &nLen), c.nConsumed) << c.pSrc << " " << c.nSize;
        EXPECT_STREQ(baDst, c.pOut);
        EXPECT_EQ(nLen, strlen(c.pOut));
        // The byte at nSize is the first outside the given room, and the '#' fill shows whether it
        // was touched.
        EXPECT_EQ(baDst[c.nSize], '#') << "wrote past the buffer";
    }
    char baDst[2] = {'#', '#'};
    UI16 nLen = 0;
    // With a size of 0 not even the terminator is written.
    EXPECT_EQ(MscPubEscapeForDisplay("x", baDst, &nLen), 0);
    EXPECT_EQ(baDst[0], '#');
}

TEST(MscDecoders, SubstituteArgs)
{
    const char *apArgs[] = {"5", "one", nullptr};
    // %N copies argument N and %% a single %. An index at or past nArgc fails, and so does a
    // non-digit after %. A trailing % returns MSC_CONTINUE, and passing that back takes the next
    // piece's first character as the index. A null argument copies nothing. With nArgc 0, nonempty
    // text fails while empty text succeeds. On overflow the bytes that fit stay written, "oneon"
    // in five.
    struct {
        const char *pSrc;
        UI16 nState;
        UI16 nArgc;
        UI16 nResult;
        const char *pOut;
    } aCases[] = {
        {"x=%0%%", 0, 1, SUCCESS, "x=5%"},
        {"%7", 0, 2, MSC_SUBST_INV_INDEX, ""},
        {"%a", 0, 2, MSC_SUBST_INV_CHAR, ""},
        {"ab%", 0, 2, MSC_CONTINUE, "ab"},
        {"1!", MSC_CONTINUE, 2, SUCCESS, "one!"},
        {"[%2]", 0, 3, SUCCESS, "[]"},
        {"x", 0, 0, MSC_SUBST_NOARGC, ""},
        {"", 0, 0, SUCCESS, ""},
        {"%1%1", 0, 2, MSC_SUBST_OVERFLOW, "oneon"},
    };
    for (auto &c : aCases) {
        UI8 baDst[5];
        // nWritten starts at 99 so each case shows it is set even when the call fails.
        UI16 nWritten = 99;
        EXPECT_EQ(MscPubSubstituteArgs((const UI8 *)c.pSrc, (UI16)strlen(c.pSrc), c.nState, baDst, sizeof baDst,
                                       &nWritten, c.nArgc, apArgs),
                  c.nResult)
            << c.pSrc;
        EXPECT_EQ(std::string((char *)baDst, nWritten), c.pOut) << c.pSrc;
    }
    UI8 baDst[1];
    UI16 nWritten;
    // A destination size of 0 overflows on the first byte.
    EXPECT_EQ(MscPubSubstituteArgs((const UI8 *)"x", 1, 0, baDst, 0, &nWritten, 1, apArgs), MSC_SUBST_OVERFLOW);
}
