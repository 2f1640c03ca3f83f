#ifndef QUORREL_TEST_TESTFILES_H
#define QUORREL_TEST_TESTFILES_H

// A test's files read and written whole, as bytes.

#include <fstream>
#include <sstream>
#include <string>

// The file's bytes; empty when it cannot be read.
inline std::string ReadWholeFile(const std::string &sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// False when the file could not be written whole.
inline bool WriteWholeFile(const std::string &sPath, const std::string &sText)
{
    std::ofstream out(sPath, std::ios::binary);
    out << sText;
    out.close();
    return !out.fail();
}

#endif
