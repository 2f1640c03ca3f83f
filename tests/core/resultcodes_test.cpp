/*
 * Checks the text given for each 16-bit result code. Name asks the BLE driver lookup first, which
 * returns null outside its codes, and otherwise uses the core lookup, which formats a fallback for
 * unnamed codes. The exhaustive test rebuilds the expected text of every code from the two
 * generated tables and Fallback, then compares it with ZugPubResultCodeText. Further tests check
 * the range of the BLE table, the order and total size of both tables, and that the core fallback
 * text lives in one shared buffer.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "resultcodenames.h"
#include "resultcodenames_table.h"
#include "zugpublic.h"

namespace {

std::string Name(UI16 code)
{
    const char *p = ResultCodeNameDriverBle(code);
    return p != nullptr ? p : ResultCodeNameCore(code);
}

TEST(ResultCodeNames, NamedCodesAndFallbacks)
{
    struct Case { UI16 code; const char *text; } cases[] = {
        {0x0000, "SUCCESS"},
        {0x0001, "UNKNOWN RESULT CODE 0x0001"},
        {0x0203, "UNKNOWN RESULT CODE 0x0203"},
        {0x0100, "UNKNOWN RESULT CODE 0x0100"},
        {0xFFFF, "UNKNOWN RESULT CODE 0xFFFF"},
        {0x020A, "EOF"},
        {0x0680, "NON-FATAL TAR ERROR = 0x00 (0)"},
        {0x06FF, "NON-FATAL TAR ERROR = 0x7F (127)"},
        {0x0616, "RUN_INV_PARM_16"},
        {0x0617, "UNKNOWN RESULT CODE 0x0617"},
        {0x07FF, "FATAL TAR ERROR = 0x7F (127)"},
        {0x0721, "UNKNOWN RESULT CODE 0x0721"},
        {0x522F, "UNKNOWN RESULT CODE 0x522F"},
        {0x6FFF, "BLE_HIGHEST_ERROR"},
        {0x3C00, "UNKNOWN RESULT CODE 0x3C00"},
        {0xE00E, "INCORRECT_MODE"},
        {0xE011, "OPEN_FAIL"},
        {0xE01D, "NULL_POINTER"},
        {0x2D0A, "PPR_ABSORBED_COMMAND"},
        {0x5103, "RBF_WRAP_BUF_WAS_FULL"},
    };
    // Codes in 0x0680..0x06FF and 0x0780..0x07FF show their offset within the block, e.g. 0x06FF -
    // 0x0680 = 0x7F = 127, and unnamed neighbours of named codes, such as 0x0617, must still fall
    // back.
    for (const Case &c : cases) {
        EXPECT_EQ(Name(c.code), c.text) << std::hex << c.code;
    }
}

// The fallback text of a code that no table names.
std::string Fallback(UI16 code)
{
    // The longest text, "NON-FATAL TAR ERROR = 0x7F (127)", is 32 characters plus the NUL.
    char baText[40];
    if (code >= 0x0780 && code <= 0x07FF) {
        snprintf(baText, sizeof baText, "FATAL TAR ERROR = 0x%02X (%d)", code - 0x0780, code - 0x0780);
    } else if (code >= 0x0680 && code <= 0x06FF) {
        snprintf(baText, sizeof baText, "NON-FATAL TAR ERROR = 0x%02X (%d)", code - 0x0680, code - 0x0680);
    } else {
        snprintf(baText, sizeof baText, "UNKNOWN RESULT CODE 0x%04X", code);
    }
    return baText;
}

// Every 16-bit code through the one lookup, against the whole of both
// generated tables (tools/check-generated.sh keeps them current): a code of a
// table prints its name, every other code the fallback of its range. Catches
// a lookup that misses the ends of a table or of a block, and tables asked in
// the wrong order.
TEST(ResultCodeNames, EveryCodeMatchesTheTables)
{
    std::map<unsigned, std::string> named;
    for (unsigned i = 0; i < gaResultNamesCoreCount; ++i) {
        // emplace reports false for a code already present, so each code may appear only once
        // across both tables.
        EXPECT_TRUE(named.emplace(gaResultNamesCore[i].mnCode, gaResultNamesCore[i].mpName).second);
    }
    for (unsigned i = 0; i < gaResultNamesDriverBleCount; ++i) {
        UI16 code = gaResultNamesDriverBle[i].mnCode;
        // Every BLE entry must lie in 0x5200..0x6FFF.
        EXPECT_TRUE(code >= 0x5200 && code <= 0x6FFF) << std::hex << code;
        EXPECT_TRUE(named.emplace(code, gaResultNamesDriverBle[i].mpName).second);
    }
    int nWrong = 0;
    // The unsigned counter can pass 0xFFFF and end the loop, which a UI16 would not; the run stops
    // after ten mismatches so the report stays short.
    for (unsigned code = 0; code <= 0xFFFF && nWrong < 10; ++code) {
        auto it = named.find(code);
        std::string expect = it != named.end() ? it->second : Fallback((UI16)code);
        if (ZugPubResultCodeText((UI16)code) != expect) {
            ADD_FAILURE() << std::hex << code << ": " << ZugPubResultCodeText((UI16)code) << ", not " << expect;
            nWrong++;
        }
    }
}

TEST(ResultCodeNames, DriverBleFunctionNamesOnlyItsBlocks)
{
    EXPECT_EQ(ResultCodeNameDriverBle(0x0201), nullptr);
    EXPECT_EQ(ResultCodeNameDriverBle(0x522F), nullptr);
    EXPECT_STREQ(ResultCodeNameDriverBle(0x5200), "DRIVER_NOT_FOUND");
}

TEST(ResultCodeNames, TablesAreSortedAndCounted)
{
    // The two tables together must hold exactly 761 entries.
    EXPECT_EQ(gaResultNamesCoreCount + gaResultNamesDriverBleCount, 761u);
    for (unsigned i = 1; i < gaResultNamesCoreCount; ++i) {
        // Strictly increasing codes, so a table also has no duplicates within itself.
        EXPECT_LT(gaResultNamesCore[i - 1].mnCode, gaResultNamesCore[i].mnCode);
    }
    for (unsigned i = 1; i < gaResultNamesDriverBleCount; ++i) {
        EXPECT_LT(gaResultNamesDriverBle[i - 1].mnCode, gaResultNamesDriverBle[i].mnCode);
    }
}

TEST(ResultCodeNames, FallbackBufferIsShared)
{
    // The pointer kept from the first call shows the second call's text, so a caller must copy a
    // fallback before the next lookup.
    const char *first = ResultCodeNameCore(0x0100);
    ResultCodeNameCore(0x0101);
    EXPECT_STREQ(first, "UNKNOWN RESULT CODE 0x0101");
}

}  // namespace
