#ifndef COMPILEDSOURCE_H
#define COMPILEDSOURCE_H

// Compiles one small source with the real Scrivel in a temporary folder and
// gives back the exit status, the printed text and the .zuc words.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "../core/childprocess.h"
#include "coretypes.h"

namespace compiledsource {

struct SCompiled {
    int mStatus = -1;
    std::string mOut;
    std::vector<UI16> mWords;
};

inline SCompiled Compile(const std::string &source, const std::vector<std::string> &options = {})
{
    TempFolder dir;
    std::ofstream(dir.File("t.qrl"), std::ios::binary) << source;
    std::vector<std::string> args{"t.qrl"};
    args.insert(args.end(), options.begin(), options.end());
    SChildResult r = RunProgram(SCRIVEL_EXE, dir.Path(), args);
    SCompiled c{r.mStatus, r.mOut, {}};
    std::ifstream in(dir.File("t.zuc"), std::ios::binary);
    for (int lo = in.get(); lo != EOF; lo = in.get()) {
        int hi = in.get();
        if (hi == EOF) {
            break; // a lone last byte is no word
        }
        c.mWords.push_back((UI16)(lo | (hi << 8)));
    }
    return c;
}

// The words after the header and the script name (t.zuc: 15 words), without
// the three end words.
inline std::vector<UI16> Body(const SCompiled &c)
{
    if (c.mWords.size() < 18) {
        return {};
    }
    return std::vector<UI16>(c.mWords.begin() + 15, c.mWords.end() - 3);
}

// The code of the framed error report; 0 when there is none.
inline unsigned ErrorCode(const SCompiled &c)
{
    size_t n = c.mOut.find("Compile Error: (0x");
    unsigned nCode = 0;
    if (n == std::string::npos || std::sscanf(c.mOut.c_str() + n + 18, "%4x", &nCode) != 1) {
        return 0;
    }
    return nCode;
}

inline std::string Hex(const std::vector<UI16> &words)
{
    std::string s;
    char aBuf[8];
    for (UI16 w : words) {
        std::snprintf(aBuf, sizeof(aBuf), "%04X ", w);
        s += aBuf;
    }
    return s;
}

} // namespace compiledsource

#endif
