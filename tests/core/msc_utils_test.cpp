/*
 * Tests small numeric and byte helpers: decimal digit accumulation and atoi-style parsing with
 * their overflow limits, two-digit and hex formatting, and IPv4 parsing in either byte order. It
 * also covers bit-field copying, XOR and reverse copies, byte search, file name character checks,
 * clamping, integer square root and circular buffer arithmetic. Most checks are tables of inputs
 * with expected results. Contract breaches run in a child process, which must exit with status 1
 * and print a report starting with the failed condition.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "childprocess.h"
#include "mscutils.h"
#include "resultcodes.h"
#include "tkndigits.h"

// Casts a string literal to the UI8 pointer the helpers take.
static const UI8 *B(const char *p)
{
    return (const UI8 *)p;
}

TEST(TknDigits, DecimalDigitsAppendAndStop)
{
    // Digits are appended to the value already present, so 7 then "45" gives 745. Parsing stops at
    // the first non-digit and keeps what it has read. At a digit that would pass 2147483647 it
    // keeps the value before that digit, so "2147483648" leaves 214748364. Leading zeros do not
    // count toward the limit.
    struct {
        const char *pText;
        UI32 nStart;
        UI16 nResult;
        UI32 nValue;
    } aCases[] = {
        {"123", 0, SUCCESS, 123},
        {"45", 7, SUCCESS, 745},
        {"", 9, SUCCESS, 9},
        {"12x4", 0, TKN_INVALID_CONSTANT_CHAR, 12},
        {"2147483647", 0, SUCCESS, 2147483647u},
        {"2147483648", 0, TKN_CONSTANT_TOO_BIG, 214748364},
        {"99999999999", 0, TKN_CONSTANT_TOO_BIG, 999999999},
        {"0000000000002147483647", 0, SUCCESS, 2147483647u},
    };
    for (auto &c : aCases) {
        UI32 nValue = c.nStart;
        EXPECT_EQ(TknPubDecimalDigits(B(c.pText), (UI16)strlen(c.pText), &nValue), c.nResult) << c.pText;
        EXPECT_EQ(nValue, c.nValue) << c.pText;
    }
}

TEST(MscUtils, Atoi)
{
    // Leading spaces, tabs and CRs are skipped and one sign is read. Values above 2147483647
    // saturate to it, and a start that is not a number, such as "x12" or "--5", gives 0.
    struct {
        const char *pText;
        I32 nValue;
    } aCases[] = {
        {"  -42x", -42},       {"+7", 7},
        {"-", 0},              {"99999999999", 2147483647},
        {"", 0},               {"   ", 0},
        {"\t\r12", 12},        {"x12", 0},
        {"--5", 0},            {"-2147483647", -2147483647},
        {"-2147483648", INT32_MIN}, {"-00002147483648", INT32_MIN},
        {"-2147483649", -2147483647}, {"2147483648", 2147483647},
    };
    for (auto &c : aCases) {
        EXPECT_EQ(MscPubAtoi(B(c.pText), (UI16)strlen(c.pText)), c.nValue) << c.pText;
    }
    // The length bounds the scan: "123" seen through a length of 2.
    EXPECT_EQ(MscPubAtoi(B("123"), 2), 12);
}

TEST(MscUtils, ParseDecimalAndDigitTests)
{
    UI16 nValue = 9, nUsed = 9;
    // Of these inputs only the empty one returns false; "x" succeeds with nothing used and a value
    // of 0.
    EXPECT_TRUE(MscPubParseDecimalU16(B("65537"), 5, &nValue, &nUsed));
    EXPECT_EQ(nValue, 1);
    EXPECT_EQ(nUsed, 5);
    EXPECT_TRUE(MscPubParseDecimalU16(B("x"), 1, &nValue, &nUsed));
    EXPECT_EQ(nValue, 0);
    EXPECT_EQ(nUsed, 0);
    EXPECT_FALSE(MscPubParseDecimalU16(B(""), 0, &nValue, &nUsed));

    // An empty string counts as decimal.
    EXPECT_TRUE(MscPubIsDecimalString(B(""), 0));
    EXPECT_TRUE(MscPubIsDecimalString(B("0129"), 4));
    EXPECT_FALSE(MscPubIsDecimalString(B("01a"), 3));
    EXPECT_TRUE(MscPubIsHexString(B("09afAF"), 6));
    EXPECT_FALSE(MscPubIsHexString(B("0g"), 2));
}

TEST(MscUtils, Formatting)
{
    char baBuf[3];
    // Writes two zero-padded digits plus a terminator into the three-byte buffer and returns that
    // buffer.
    EXPECT_STREQ(MscPubFormatDec2(7, baBuf), "07");
    EXPECT_STREQ(MscPubFormatDec2(99, baBuf), "99");
    // Hex digits come out in uppercase.
    EXPECT_STREQ(MscPubFormatHex2(0xE9, baBuf), "E9");
    // Each breach runs in a child process because the failed assertion ends that process; the
    // report must start with the condition.
    struct {
        std::function<void()> body;
        const char *pReport;
    } aBreaches[] = {
        {[&] { MscPubFormatDec2(100, baBuf); }, "\nDEVASSERT>nBinVal<=99\nFile: "},
        {[&] { MscPubFormatHex2(256, baBuf); }, "\nDEVASSERT>nBinVal<=255\nFile: "},
        {[] { MscPubIndexOfByte(B("a"), 0x8000, 'b'); }, "\nDEVASSERT>nBufLen<=0x7FFF\nFile: "},
    };
    for (auto &c : aBreaches) {
        SChildResult r = RunChild(c.body);
        EXPECT_EQ(r.mStatus, 1) << c.pReport;
        EXPECT_EQ(r.mOut.rfind(c.pReport, 0), 0u) << r.mOut;
    }
    char baHex[7] = "......";
    // Each byte becomes two uppercase hex digits; EXPECT_STREQ relies on baHex's own terminator at
    // index 6, past the six digits.
    MscPubBytesToHex(B("\x01\xAB\xff"), 3, baHex);
    EXPECT_STREQ(baHex, "01ABFF");
}

TEST(MscUtils, ParseIPv4)
{
    // An empty field counts as 0, as in "1..2.3". The parse fails on a field over 255 or of four
    // digits, on any count of fields other than four, and on a trailing dot or trailing text.
    struct {
        const char *pText;
        bool fOk;
        UI8 baBytes[4];
    } aCases[] = {
        {"10.0.0.1", true, {10, 0, 0, 1}},  {"1..2.3", true, {1, 0, 2, 3}},
        {"255.255.255.255", true, {255, 255, 255, 255}},
        {"256.1.1.1", false, {}},   {"1.2.3", false, {}},      {"1.2.3.4.5", false, {}},
        {"1.2.3.4x", false, {}},    {"1234.1.1.1", false, {}}, {"1.2.3.", false, {}},
    };
    for (auto &c : aCases) {
        for (bool fReversed : {false, true}) {
            // Preset to a pattern so the check shows that a failed parse leaves the address all
            // zero.
            UI32 nAddr = 0x55555555;
            EXPECT_EQ(MscPubParseIPv4(B(c.pText), (UI16)strlen(c.pText), &nAddr, fReversed), c.fOk) << c.pText;
            UI8 baExpect[4] = {};
            for (int k = 0; k < 4 && c.fOk; k++) {
                baExpect[fReversed ? 3 - k : k] = c.baBytes[k];
            }
            EXPECT_EQ(memcmp(&nAddr, baExpect, 4), 0) << c.pText;
        }
    }
}

TEST(MscUtils, CopyBitsKeepsBitsOutsideTheField)
{
    // 4 bits from source offset 2 to destination offset 6.
    const UI8 baSrc[1] = {0x3C};  // bits 2..5 set
    UI8 baDst[2] = {0x00, 0xF0};
    // Bits count from the least significant bit of each byte. Source bits 2..5 of 0x3C go to
    // destination bits 6 and 7 of byte 0 and bits 0 and 1 of byte 1, giving 0xC0 and 0xF0|0x03 =
    // 0xF3.
    MscPubCopyBits(baDst, 6, baSrc, 2, 4);
    EXPECT_EQ(baDst[0], 0xC0);
    EXPECT_EQ(baDst[1], 0xF3);

    UI8 baDst2[2] = {0xFF, 0xFF};
    const UI8 baZero[1] = {0x00};
    // Copying zeros clears only the field: 0xFF loses bits 6 and 7 to give 0x3F, and the next byte
    // loses bits 0 and 1 to give 0xFC.
    MscPubCopyBits(baDst2, 6, baZero, 2, 4);
    EXPECT_EQ(baDst2[0], 0x3F);
    EXPECT_EQ(baDst2[1], 0xFC);

    // Whole bytes from an odd source offset, and a tail.
    const UI8 baSrc3[3] = {0xA5, 0x5A, 0xFF};
    UI8 baDst3[3] = {0, 0, 0};
    MscPubCopyBits(baDst3, 0, baSrc3, 4, 12);
    EXPECT_EQ(baDst3[0], 0xAA);  // bits 4..11 of the source
    EXPECT_EQ(baDst3[1], 0x05);  // bits 12..15 into the low bits
    EXPECT_EQ(baDst3[2], 0x00);
}

TEST(MscUtils, XorAndReverse)
{
    UI8 baData[2] = {0x00, 0x00};
    const UI8 baKey[3] = {0x01, 0x02, 0x04};
    // Each key byte is applied once and the data index wraps, so key byte 2 lands on data byte 0
    // again: 0x01^0x04 = 0x05.
    MscPubXorCyclic(baData, 2, baKey, 3);
    EXPECT_EQ(baData[0], 0x05);  // key bytes 0 and 2
    EXPECT_EQ(baData[1], 0x02);
    // A zero-length key leaves the data unchanged.
    MscPubXorCyclic(baData, 2, baKey, 0);
    EXPECT_EQ(baData[0], 0x05);

    UI8 baOut[4];
    // Over the overlap the bytes are XORed, 0x0F^0xF0 = 0xFF; the longer input's remaining bytes
    // 0x33 and 0x44 are copied as they are.
    MscPubXorMerge(B("\x0F\x0F"), 2, B("\xF0\x00\x33\x44"), 4, baOut);
    EXPECT_EQ(memcmp(baOut, "\xFF\x0F\x33\x44", 4), 0);
    MscPubXorCopy(B("\x01\x02"), B("\x03\x03"), baOut, 2);
    EXPECT_EQ(memcmp(baOut, "\x02\x01", 2), 0);
    MscPubReverseCopy(baOut, B("abcd"), 4);
    EXPECT_EQ(memcmp(baOut, "dcba", 4), 0);
    // The call with a null destination is expected to return normally.
    MscPubReverseCopy(nullptr, B("abcd"), 4);
}

TEST(MscUtils, SearchAndFileNameChars)
{
    // A byte that is absent gives -1; otherwise the call returns the index of the match.
    EXPECT_EQ(MscPubIndexOfByte(B("abc"), 3, 'z'), -1);
    EXPECT_EQ(MscPubIndexOfByte(B("abc"), 3, 'a'), 0);
    EXPECT_EQ(MscPubIndexOfByte(B("abc"), 3, 'c'), 2);
    // Rejected: the characters : * ? " < > |, control bytes such as 0x1F, and bytes from 0x80 up.
    for (char ch : std::string(":*?\"<>|\x1f\x80\xe9")) {
        EXPECT_FALSE(MscPubIsFileNameChar(ch)) << (int)(UI8)ch;
    }
    for (char ch : std::string("aZ09._-/ ~")) {
        EXPECT_TRUE(MscPubIsFileNameChar(ch)) << ch;
    }
}

TEST(MscUtils, NumbersAndCircularArithmetic)
{
    EXPECT_EQ(MscPubClampI16(5, -3, 3), 3);
    EXPECT_EQ(MscPubClampI16(-5, -3, 3), -3);
    EXPECT_EQ(MscPubClampI16(0, -3, 3), 0);
    // The U16 clamp takes a wider signed input, so 70000 clamps to 0xFFFF and -1 clamps to the
    // lower bound 2.
    EXPECT_EQ(MscPubClampU16(70000, 0, 0xFFFF), 0xFFFF);
    EXPECT_EQ(MscPubClampU16(-1, 2, 9), 2);
    // The range check includes its lower bound 3.
    EXPECT_TRUE(MscPubIsInRange(3, 3, 4));
    EXPECT_FALSE(MscPubIsInRange(5, 3, 4));

    struct {
        UI32 x;
        UI16 r;
    } aRoots[] = {{0, 0}, {15, 3}, {16, 4}, {17, 4}, {65535u * 65535u, 65535}, {0xFFFFFFFFu, 65535}};
    for (auto &c : aRoots) {
        EXPECT_EQ(MscPubIsqrt(c.x), c.r) << c.x;
    }

    // With a size of 10 and positions 2 and 8, the used count wraps, 10 - 8 + 2 = 4. Free space is
    // one less than what remains, 10 - 4 - 1 = 5. A size of 0 gives 0 for both.
    EXPECT_EQ(MscPubCircularUsed(10, 2, 8), 4);
    EXPECT_EQ(MscPubCircularFreeSpace(10, 2, 8), 5);
    EXPECT_EQ(MscPubCircularUsed(0, 2, 8), 0);
    EXPECT_EQ(MscPubCircularFreeSpace(0, 2, 8), 0);
    UI8 baStore[4] = {0, 0, 0, 0};
    // Writes 3 bytes from position 3 of a 4-byte store, wrapping: x goes to 3, y to 0 and z to 1,
    // and byte 2 is left untouched.
    MscPubCircularWrite(B("xyz"), baStore, 4, 3, 3);
    EXPECT_EQ(memcmp(baStore, "yz\0x", 4), 0);
}
