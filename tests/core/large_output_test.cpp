// A compile whose output is well above 64 KiB, compared byte for byte with a
// file kept beside this test. The compiler patches placeholders and chain
// links far behind the end of what it has written, so this is where the file
// store's write gathering shows whether every patch reaches the disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "childprocess.h"

namespace {

// Routines with conditionals, loops, SELECT and by-reference arguments,
// called once when declared and again from one loop over the whole program.
std::string LargeSource()
{
    const int nRoutines = 240;
    std::ostringstream s;
    s << "DIM g0\nDIM t$\ng0 = 0\n";
    for (int i = 1; i < nRoutines; i++) {
        s << "FUNCTION F" << i << "(a, BYREF b$)\n"
          << "    DIM k\n"
          << "    k = a * " << i << "\n"
          << "    IF k > " << i << " THEN\n"
          << "        b$ = \"v" << i << "\"\n"
          << "    ELSEIF k < 3 THEN\n"
          << "        b$ = \"w\"\n"
          << "    ELSE\n"
          << "        b$ = \"z\"\n"
          << "    ENDIF\n"
          << "    WHILE k < 100\n"
          << "        k = k + 7\n"
          << "    ENDWHILE\n"
          << "    SELECT k\n"
          << "    CASE 1\n"
          << "        k = 2\n"
          << "    CASE ELSE\n"
          << "        k = 3\n"
          << "    ENDSELECT\n"
          << "ENDFUNC k\n"
          << "DIM g" << i << "\n"
          << "g" << i << " = F" << i << "(" << i << ", t$)\n";
    }
    s << "WHILE g0 < 5\n";
    for (int i = 1; i < nRoutines; i++) {
        s << "    g" << i << " = g" << i << " + F" << i << "(g" << (i - 1) << ", t$)\n";
    }
    s << "    g0 = g0 + 1\nENDWHILE\n";
    return s.str();
}

std::string Slurp(const std::string &sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(LargeOutput, CompiledFileMatchesTheKeptOneByteForByte)
{
    const std::string sExpected = Slurp(std::string(SOURCE_ROOT) + "/tests/core/fixtures/large.zuc");
    ASSERT_GT(sExpected.size(), 0x10000u);
    TempFolder dir;
    std::ofstream(dir.File("large.qrl"), std::ios::binary) << LargeSource();
    // The output's name is kept in its header, so it must be this one.
    SChildResult r = RunProgram(SCRIVEL_EXE, dir.Path(), {"large.qrl", "/O", "large.zuc"});
    ASSERT_EQ(r.mStatus, 0) << r.mOut;
    const std::string sGot = Slurp(dir.File("large.zuc"));
    ASSERT_EQ(sGot.size(), sExpected.size());
    size_t nFirst = std::mismatch(sGot.begin(), sGot.end(), sExpected.begin()).first - sGot.begin();
    EXPECT_EQ(nFirst, sGot.size()) << "first differing byte at offset " << nFirst;
}

}  // namespace
