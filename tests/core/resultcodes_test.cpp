#include <gtest/gtest.h>

#include <string>

#include "resultcodenames.h"
#include "resultcodenames_table.h"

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
    for (const Case &c : cases) {
        EXPECT_EQ(Name(c.code), c.text) << std::hex << c.code;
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
    EXPECT_EQ(gaResultNamesCoreCount + gaResultNamesDriverBleCount, 761u);
    for (unsigned i = 1; i < gaResultNamesCoreCount; ++i) {
        EXPECT_LT(gaResultNamesCore[i - 1].mnCode, gaResultNamesCore[i].mnCode);
    }
    for (unsigned i = 1; i < gaResultNamesDriverBleCount; ++i) {
        EXPECT_LT(gaResultNamesDriverBle[i - 1].mnCode, gaResultNamesDriverBle[i].mnCode);
    }
}

TEST(ResultCodeNames, FallbackBufferIsShared)
{
    const char *first = ResultCodeNameCore(0x0100);
    ResultCodeNameCore(0x0101);
    EXPECT_STREQ(first, "UNKNOWN RESULT CODE 0x0101");
}

}  // namespace
