#include <gtest/gtest.h>

#include <cstring>

#include "msccrc16.h"

namespace {

const UI8 *Bytes(const char *p)
{
    return (const UI8 *)p;
}

TEST(Crc16, CheckValues)
{
    struct Case {
        UI16 seed;
        const char *text;
        UI16 crc;
    } cases[] = {
        {0xFFFF, "123456789", 0x6E90}, // X-25 check value 0x906E, bytes swapped
        {0xFFFF, "", 0x0000},
        {0xFFFF, "ABC", 0x2F9F},
        {0xFFFF, "abc", 0x259E}, // no case folding here
        {0xC402, "VN744_AU", 0x8E37},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MscPubCrc16(c.seed, Bytes(c.text), (UI16)strlen(c.text)), c.crc) << c.text;
    }
    EXPECT_EQ(MscPubCrc16(0xFFFF, nullptr, 0), 0x0000);
}

TEST(Crc16, UpdateFoldsCaseAndFinishSwaps)
{
    UI16 upper = MscPubCrc16Update(0xFFFF, Bytes("ABC"), 3);
    EXPECT_EQ(MscPubCrc16Update(0xFFFF, Bytes("abc"), 3), upper);
    EXPECT_EQ(MscPubCrc16Finish(upper), 0x2F9F);
    EXPECT_EQ(MscPubCrc16Update(0x1234, Bytes("x"), 0), 0x1234);
    EXPECT_EQ(MscPubCrc16Finish(0x1234), 0xCBED);

    // Only a-z fold; bytes from 0x80 on enter unchanged.
    const UI8 high[] = {0xE9, 0xC9, '{', '`'};
    for (UI8 b : high) {
        EXPECT_EQ(MscPubCrc16Finish(MscPubCrc16Update(0xFFFF, &b, 1)), MscPubCrc16(0xFFFF, &b, 1)) << (int)b;
    }
    // Split input gives the same crc as one run.
    UI16 split = MscPubCrc16Update(MscPubCrc16Update(0xFFFF, Bytes("1234"), 4), Bytes("56789"), 5);
    EXPECT_EQ(MscPubCrc16Finish(split), 0x6E90);
}

// The CRC as its definition states it: eight steps a byte, lowest bit first.
UI16 BitwiseUpdate(UI16 crc, const UI8 *p, size_t n, bool fFold)
{
    for (size_t i = 0; i < n; i++) {
        UI8 b = p[i];
        if (fFold && b >= 'a' && b <= 'z') {
            b = (UI8)(b - 32);
        }
        for (int k = 0; k < 8; k++) {
            crc = ((crc ^ b) & 1) ? (UI16)((crc >> 1) ^ 0x8408) : (UI16)(crc >> 1);
            b = (UI8)(b >> 1);
        }
    }
    return crc;
}

TEST(Crc16, EveryByteFromAnyCrcAsTheBitSteps)
{
    // Each byte value from crcs that set every bit position, and runs of
    // pseudo-random bytes, folded and raw.
    for (UI16 seed : {0x0000, 0xFFFF, 0x1234, 0x8001, 0x7FFE, 0xA5C3}) {
        for (int b = 0; b < 256; b++) {
            const UI8 byte = (UI8)b;
            EXPECT_EQ(MscPubCrc16Update(seed, &byte, 1), BitwiseUpdate(seed, &byte, 1, true)) << seed << " " << b;
            EXPECT_EQ(MscPubCrc16(seed, &byte, 1), MscPubCrc16Finish(BitwiseUpdate(seed, &byte, 1, false)))
                << seed << " " << b;
        }
    }
    UI8 aRun[300];
    UI32 x = 12345;
    for (UI8 &b : aRun) {
        x = x * 1103515245u + 12345u;
        b = (UI8)(x >> 16);
    }
    EXPECT_EQ(MscPubCrc16Update(0xFFFF, aRun, sizeof(aRun)), BitwiseUpdate(0xFFFF, aRun, sizeof(aRun), true));
    EXPECT_EQ(MscPubCrc16(0xFFFF, aRun, sizeof(aRun)), MscPubCrc16Finish(BitwiseUpdate(0xFFFF, aRun, sizeof(aRun), false)));
}

} // namespace
