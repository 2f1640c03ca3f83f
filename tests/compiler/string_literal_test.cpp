// A string literal whose escape is cut short fails the compile through the
// real program: a hex escape takes exactly two digits, so a literal ending
// in a backslash and one digit is refused, and nothing is left behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../core/childprocess.h"

namespace {

TEST(StringLiteralE2E, AnEscapeCutShortFailsAndLeavesNoOutput)
{
    const std::vector<std::string> cases = {
        "PRINT \"abc\\4\"\n",
        "PRINT \"\\f\"\n",
        "DIM s$\ns$ = \"x\" + \"ab\\9\"\n",
    };
    for (const std::string &source : cases) {
        SCOPED_TRACE(source);
        TempFolder dir;
        std::ofstream(dir.File("t.qrl"), std::ios::binary) << source;
        SChildResult r = RunProgram(SCRIVEL_EXE, dir.Path(), {"t.qrl"});
        EXPECT_EQ(r.mStatus, 1);
        EXPECT_NE(r.mOut.find("Compile Error: (0x2400) MSC_INVALID_STRING"), std::string::npos) << r.mOut;
        // Only the source is left: no output, no temporary file.
        EXPECT_FALSE(std::filesystem::exists(dir.File("t.zuc")));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 1);
    }
}

} // namespace
