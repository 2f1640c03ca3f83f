#ifndef LANGTEST_H
#define LANGTEST_H

// Word-level views over compiledsource.h's compile: the exit status, the
// reported result code and the .zuc words (kept with /N on a failure).
// StatementWords() isolates the words one source line adds after a prelude.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "compiledsource.h"

namespace langtest {

typedef std::vector<uint16_t> Words;

struct SCompile {
    int nExit = -1;
    uint16_t nCode = 0; // the reported "Compile Error" code, 0 when none
    std::string sOut;
    Words aWords;       // the compiled file (kept with /N on a failure)
};

inline SCompile Compile(const std::string &src)
{
    const compiledsource::SCompiled c = compiledsource::Compile(src, {"/N"});
    SCompile r;
    r.nExit = c.mStatus;
    r.nCode = (uint16_t)compiledsource::ErrorCode(c);
    r.sOut = c.mOut;
    r.aWords.assign(c.mWords.begin(), c.mWords.end());
    return r;
}

// The words that `line` adds to a file compiled from `prelude` + `suffix`
// (its STATEMENT word first); *pnBase gets the position of its first word.
// The prelude alone may end inside a routine: its words are kept.
inline Words StatementWords(const std::string &prelude, const std::string &line, uint16_t *pnBase = nullptr,
                            const std::string &suffix = "")
{
    SCompile p = Compile(prelude);
    SCompile a = Compile(prelude + suffix);
    SCompile b = Compile(prelude + line + "\n" + suffix);
    EXPECT_EQ(a.nExit, 0) << a.sOut;
    EXPECT_EQ(b.nExit, 0) << line << "\n" << b.sOut;
    if (a.nExit != 0 || b.nExit != 0 || p.aWords.size() < 3 || b.aWords.size() < a.aWords.size()) {
        return {};
    }
    const size_t nBase = p.aWords.size() - 3;
    const size_t nLen = b.aWords.size() - a.aWords.size();
    if (pnBase != nullptr) {
        *pnBase = (uint16_t)nBase;
    }
    return Words(b.aWords.begin() + (long)nBase, b.aWords.begin() + (long)(nBase + nLen));
}

// Result code of a source that must fail (0 when it compiled).
inline uint16_t FailCode(const std::string &src)
{
    SCompile r = Compile(src);
    return r.nExit == 0 ? 0 : r.nCode;
}

// Word builders for the expected code.
inline Words Cat(std::initializer_list<Words> parts)
{
    Words w;
    for (const Words &p : parts) {
        w.insert(w.end(), p.begin(), p.end());
    }
    return w;
}
constexpr uint16_t SLONG = 4;
constexpr uint16_t ULONG = 3;
inline Words Stmt(uint16_t n = 0) { return {(uint16_t)(0x1001 | (n << 8))}; }
inline Words Imm(int32_t v) { return {0x30D2, (uint16_t)((uint32_t)v >> 16), (uint16_t)((uint32_t)v & 0xFFFF)}; }
inline Words PushG(uint16_t a) { return {0x22EF, a}; }  // PUSHVARSG
inline Words PopG(uint16_t a) { return {0x22E9, a}; }   // POPVARSG
inline Words Op(uint16_t opcode, uint16_t type = SLONG) { return {(uint16_t)(0x1000 | (type << 8) | opcode)}; }
inline Words NewRef(uint16_t a, uint16_t space, uint16_t type) { return {0x30CF, a, (uint16_t)((space << 8) | type | 0x80)}; }
inline Words NewString() { return {0x21CE, 0x0010}; } // NEWCOMPLEX STRING
inline Words StrCat() { return {0x10CC}; }
inline Words Drop1() { return {0x21CA, 1}; }
inline Words PopCG(uint16_t a) { return {0x21E6, a}; } // POPVARCG

enum : uint16_t {
    NEGATE = 179, NOT = 180, COMPLEMENT = 181, BITSAND = 187, SHIFTLEFT = 195, SUBTRACT = 196,
    ADD = 197, MOD = 198, DIV = 199, MUL = 200,
};

} // namespace langtest

#endif
