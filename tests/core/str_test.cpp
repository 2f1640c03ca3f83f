/*
 * Tests SStrSTRING, a bounded byte string, through Str, a wrapper that initialises the string in
 * its constructor and destroys it in its destructor so each case frees its block. The tests cover
 * growth in 16-byte steps up to 512 bytes, substrings with negative starts, comparison and search
 * with an optional case-fold callback, filling, copying out to C buffers, hex and escape
 * conversions, and token tables of id, length and text records. They also cover strings built over
 * ring views and a length assertion caught in a child process.
 */
#include <gtest/gtest.h>

#include <string>

#include "childprocess.h"
#include "rbfpublic.h"
#include "resultcodes.h"
#include "strpublic.h"

namespace {

// A string value that frees itself.
struct Str {
    SStrSTRING s;
    Str() { StrPubInit(&s); }
    explicit Str(const std::string &text)
    {
        StrPubInit(&s);
        StrPubAppendBuf(&s, (const UI8 *)text.data(), (UI16)text.size());
    }
    ~Str() { StrPubDestroy(&s); }
    std::string Text() const
    {
        // The buffer is sized to the length first; the guard skips the copy for an empty string.
        std::string out(s.mStrLen, '\0');
        if (s.mStrLen > 0) {
            StrPubCopyOut(&s, (UI8 *)out.data(), s.mStrLen);
        }
        return out;
    }
    // This overload makes &a yield the inner SStrSTRING*, so a Str passes straight to StrPub
    // calls; the Str's own address would need std::addressof.
    SStrSTRING *operator&() { return &s; }
};

bool NoCase(UI8 a, UI8 b)
{
    // Used as the fold callback for search and token lookup; each byte is raised to int before
    // toupper.
    return toupper(a) == toupper(b);
}

TEST(Str, GrowsInStepsOf16UpTo512)
{
    Str a;
    // Five bytes give a capacity of 16 and 25 bytes give 32, so capacity rounds up to a multiple
    // of 16.
    EXPECT_EQ(StrPubAppendBuf(&a, (const UI8 *)"12345", 5), SUCCESS);
    EXPECT_EQ(StrMscCapacity(&a), 16);
    std::string twenty(20, 'x');
    EXPECT_EQ(StrPubAppendBuf(&a, (const UI8 *)twenty.data(), 20), SUCCESS);
    EXPECT_EQ(StrMscCapacity(&a), 32);
    EXPECT_EQ(StrPubGetLen(&a), 25);

    Str b;
    std::string big(600, 'y');
    // The 600 bytes are cut at 512 with STR_SIZE_LIMIT, and a single further byte is refused the
    // same way.
    EXPECT_EQ(StrPubAppendBuf(&b, (const UI8 *)big.data(), 600), STR_SIZE_LIMIT);
    EXPECT_EQ(StrPubGetLen(&b), 512);
    EXPECT_EQ(StrPubAppendBuf(&b, (const UI8 *)"z", 1), STR_SIZE_LIMIT);
    EXPECT_EQ(StrPubGetLen(&b), 512);
    EXPECT_EQ(StrPubCStr(&b), nullptr); // no room for the NUL

    // A string appended to itself, across a growth of its block.
    Str c("abcdefghijklmno"); // 15 of 16
    // Appending c to itself needs 30 bytes, more than its 16-byte block, yet both copies must come
    // out intact.
    EXPECT_EQ(StrPubAppend(&c, &c), SUCCESS);
    EXPECT_EQ(c.Text(), "abcdefghijklmnoabcdefghijklmno");
}

TEST(Str, Mid)
{
    Str src("hello");
    struct Case {
        I32 start;
        I32 length;
        std::string text;
        I32 outLength;
    } cases[] = {
        {-3, 10, "llo", 3}, {-7, 4, "he", 2}, {5, 3, "", 0}, {1, 3, "ell", 3},
        {0, 0, "", 0}, {0, -2, "", 0}, {-9, 2, "", 0}, {4, 1, "o", 1},
    };
    // A negative start counts from the end: -3 on "hello" starts at 2, and a length of 10 is cut
    // to 3 and returned through length. Start -7 with length 4 covers positions -2..1, giving
    // "he"; -9 with 2 lies wholly before the text, giving "". A start at the end or a length of 0
    // or less also gives "".
    for (const Case &c : cases) {
        Str dst;
        I32 length = c.length;
        EXPECT_EQ(StrPubMid(&dst, &src, c.start, &length), SUCCESS);
        EXPECT_EQ(dst.Text(), c.text) << c.start << "," << c.length;
        EXPECT_EQ(length, c.outLength) << c.start << "," << c.length;
    }
}

TEST(Str, CompareAndFind)
{
    struct Case {
        const char *a;
        const char *b;
        I16 result;
    } cases[] = {{"abc", "ab", 1}, {"ab", "zz", -1}, {"abc", "abd", -1}, {"", "", 0}, {"\xE9", "a", 1}, {"ab", "ab", 0}};
    for (const Case &c : cases) {
        Str a(c.a);
        Str b(c.b);
        EXPECT_EQ(StrPubCompare(&a, &b), c.result) << c.a << " " << c.b;
    }

    Str hello("hello");
    Str lo("lo");
    UI16 pos = 0;
    // pos is where the search starts and, on success, where the match begins; "lo" is found at 3.
    EXPECT_TRUE(StrPubFind(&hello, &lo, &pos, 0, nullptr));
    EXPECT_EQ(pos, 3);
    pos = 0;
    EXPECT_FALSE(StrPubFind(&hello, &lo, &pos, 2, nullptr));
    Str LO("LO");
    pos = 1;
    EXPECT_TRUE(StrPubFind(&hello, &LO, &pos, 0, NoCase));
    EXPECT_EQ(pos, 3);
    pos = 4;
    // From 4 only one byte remains for the two-byte pattern.
    EXPECT_FALSE(StrPubFind(&hello, &lo, &pos, 0, nullptr)); // too little left
}

TEST(Str, FillAndRanges)
{
    Str s("abc");
    // A start past the end pads the gap with the fill byte: start 5, count 2 on "abc" gives seven
    // bytes. The error codes are -1 for a fill value above 255, -2 for a count of 0, and -3 when
    // the end would pass 512 (500 + 13 = 513).
    EXPECT_EQ(StrPubFillRange(&s, 'x', 5, 2), 0);
    EXPECT_EQ(s.Text(), "abcxxxx");
    EXPECT_EQ(StrPubFillRange(&s, 'y', 1, 2), 0);
    EXPECT_EQ(s.Text(), "ayyxxxx");
    EXPECT_EQ(StrPubFillRange(&s, 256, 0, 1), -1);
    EXPECT_EQ(StrPubFillRange(&s, 'z', 500, 13), -3);
    EXPECT_EQ(StrPubFillRange(&s, 'z', 0, 0), -2);

    Str f;
    // On success StrPubFill returns the new length; 513 exceeds the limit.
    EXPECT_EQ(StrPubFill(&f, '-', 4), 4);
    EXPECT_EQ(f.Text(), "----");
    EXPECT_EQ(StrPubFill(&f, 300, 4), -1);
    EXPECT_EQ(StrPubFill(&f, '-', 513), -3);

    EXPECT_EQ(StrPubDropFront(&f, 3), SUCCESS);
    EXPECT_EQ(f.Text(), "-");
    EXPECT_EQ(StrPubGetChar(&f, 0), '-');
    // A position past the end gives -1 rather than a byte.
    EXPECT_EQ(StrPubGetChar(&f, 1), -1);
}

TEST(Str, CopiesOut)
{
    Str s("0123456789");
    char buf[8];
    UI16 len = sizeof(buf);
    // With 8 bytes it copies 7 plus the NUL, returns false for the cut and sets len to 7; with 11
    // bytes the whole ten fit and it returns true.
    EXPECT_FALSE(StrPubToCBuf(&s, buf, &len));
    EXPECT_EQ(len, 7);
    EXPECT_STREQ(buf, "0123456");
    len = 11;
    char whole[11];
    EXPECT_TRUE(StrPubToCBuf(&s, whole, &len));
    EXPECT_STREQ(whole, "0123456789");

    UI8 raw[12];
    memset(raw, 'q', sizeof(raw));
    // It returns the 10 bytes copied and zeroes the rest of the 12, overwriting the preset 'q's.
    EXPECT_EQ(StrPubCopyToBuf(&s, raw, 12), 10);
    EXPECT_EQ(raw[10], 0);
    EXPECT_EQ(raw[11], 0);

    SStrMAP map;
    // The map's size counts the text without the terminator, yet the mapped text is
    // NUL-terminated.
    EXPECT_EQ(StrPubMapCStr(&s, &map), SUCCESS);
    EXPECT_EQ(map.mBlockSize, 10);
    EXPECT_STREQ((const char *)map.mpAddr, "0123456789");
}

TEST(Str, Conversions)
{
    Str bytes(std::string("\x01\xAB", 2));
    Str hex;
    // Two uppercase hex digits per byte.
    EXPECT_EQ(StrPubToHex(&hex, &bytes), SUCCESS);
    EXPECT_EQ(hex.Text(), "01AB");

    struct Case {
        const char *text;
        std::string bytes;
    } cases[] = {{"01ABz", std::string("\x01\xAB", 2)}, {"01A", std::string("\x01", 1)}, {"zz", ""}};
    // Decoding stops at the first non-hex character and drops an odd final digit, so "01A" gives
    // one byte and "zz" none; all three cases still return SUCCESS.
    for (const Case &c : cases) {
        Str src(c.text);
        Str dst;
        EXPECT_EQ(StrPubFromHex(&dst, &src), SUCCESS);
        EXPECT_EQ(dst.Text(), c.bytes) << c.text;
    }
    std::string tooLong(257, 'a');
    Str longSrc(tooLong);
    Str out;
    // 257 bytes would need 514 hex characters, which is over the 512 limit.
    EXPECT_EQ(StrPubToHex(&out, &longSrc), STR_SIZE_LIMIT);

    Str h("x1F2e3");
    // The arguments are the string, a start and a count, where count 0 reads to the end and
    // lowercase is accepted; a start at the length gives 0. With nine digits, only the last eight
    // fit in 32 bits.
    EXPECT_EQ(StrPubHexToUint(&h, 1, 0), 0x1F2E3u);
    EXPECT_EQ(StrPubHexToUint(&h, 1, 2), 0x1Fu);
    EXPECT_EQ(StrPubHexToUint(&h, 6, 0), 0u);
    Str h9("123456789");
    EXPECT_EQ(StrPubHexToUint(&h9, 0, 0), 0x23456789u);

    Str n("  -42x");
    // Leading spaces and a sign are read, and reading stops at 'x'. StrPubToInt returns -1 for an
    // empty string and 0 on success, storing the value.
    EXPECT_EQ(StrPubAtoi(&n), -42);
    Str empty;
    I32 value = 0;
    EXPECT_EQ(StrPubToInt(&empty, &value), -1);
    Str seven("7");
    EXPECT_EQ(StrPubToInt(&seven, &value), 0);
    EXPECT_EQ(value, 7);
}

TEST(Str, EscapeRoundTrip)
{
    Str src(std::string("a\t\x01\"\xE9", 5));
    Str esc;
    EXPECT_EQ(StrPubEscape(&esc, &src), SUCCESS);
    // A tab becomes \t, a quote \", and the bytes 0x01 and 0xE9 become a backslash and two
    // uppercase hex digits; de-escaping restores the original exactly.
    EXPECT_EQ(esc.Text(), "a\\t\\01\\\"\\E9");
    EXPECT_EQ(StrPubDeEscape(&esc), SUCCESS);
    EXPECT_EQ(esc.Text(), src.Text());

    Str nl("\\n");
    EXPECT_EQ(StrPubDeEscape(&nl), SUCCESS);
    EXPECT_EQ(nl.Text(), "\n");
    Str bad("ab\\");
    // A trailing backslash starts no escape and is rejected.
    EXPECT_EQ(StrPubDeEscape(&bad), MSC_INVALID_STRING);
}

TEST(Str, TokenTable)
{
    Str table;
    Str on("ON");
    Str off("OFF");
    EXPECT_EQ(StrPubTokenTableAdd(&table, &on, 7), 0);
    // Each record is an id byte, a length byte, then the text; Add returns 0 when it stores one.
    EXPECT_EQ(table.Text(), std::string("\x07\x02ON", 4));
    // An id of 256 does not fit the id byte, which Add reports as 1; an empty text is reported as
    // 4.
    EXPECT_EQ(StrPubTokenTableAdd(&table, &off, 256), 1);
    Str none;
    EXPECT_EQ(StrPubTokenTableAdd(&table, &none, 1), 4);
    Str lower("on");
    // The search folds case, so "on" finds id 7; -1 means not found and -3 an empty key.
    EXPECT_EQ(StrPubTokenTableFind(&table, &lower, NoCase), 7);
    EXPECT_EQ(StrPubTokenTableFind(&table, &off, NoCase), -1);
    EXPECT_EQ(StrPubTokenTableFind(&table, &none, NoCase), -3);

    // A record that runs past the end of the table.
    Str broken(std::string("\x01\x09ON", 4));
    // The length byte claims 9 bytes where only 2 follow, which the search reports as -2.
    EXPECT_EQ(StrPubTokenTableFind(&broken, &on, NoCase), -2);
}

TEST(Str, RingViewsAndLengthChecks)
{
    SRbfRINGBUF view;
    RbfPubInitFromBuf(&view, "hello world", 11);
    SStrSTRING s;
    // The fields are set by hand to a defined empty state before the ring-based init.
    s.mType = ZULTYPE_EMPTY;
    s.mStrLen = 0;
    s.mpSStrData = nullptr;
    // Start 6 with a maximum of 100 takes "world", 5 bytes; StrPubSetRing then takes the whole
    // 11-byte view.
    EXPECT_EQ(StrPubInitFromRing(&s, &view, 6, 100), SUCCESS);
    EXPECT_EQ(s.mStrLen, 5);
    EXPECT_EQ(StrPubSetRing(&s, &view), SUCCESS);
    EXPECT_EQ(s.mStrLen, 11);
    StrPubDestroy(&s);
    EXPECT_EQ(s.mType, ZULTYPE_EMPTY);

    SChildResult r = RunChild([] {
        Str t("abc");
        // "abc" has a 16-byte block, so 17 breaks the mMaxStrSize check and the child exits.
        StrPubSetLen(&t, 17);
    });
    EXPECT_EQ(r.mStatus, 1);
    EXPECT_EQ(r.mOut.rfind("\nDEVASSERT>nNewLen <= pString->mpSStrData->mMaxStrSize\n", 0), 0u);
}

} // namespace
