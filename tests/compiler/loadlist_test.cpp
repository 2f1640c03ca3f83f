/*
 * Tests /loadlist, which prints a compiled file's bytes as upper-case hex inside AT+FWRH lines,
 * between a star header and footer, with every line ending in CR LF. When a name is given with
 * /ll, the hex lines are wrapped in AT+DEL and AT+FOW before and AT+FCL after. The cases show
 * /llbytes setting the bytes per line, with values that parse as under 2 giving 2, values over 64
 * giving 64, and 24 as the default. Direct calls to WriteLoadList in a child process check
 * clamping, error text and result codes, and one test checks that unsafe /ll names are refused
 * before any output.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "../core/childprocess.h"
#include "loadlist.h"
#include "resultcodes.h"

namespace {

// Run through the program, the header names only the file, such as app.zuc for sub/app.zuc. Direct
// calls to WriteLoadList show the path exactly as it was passed.
const std::string kStars = "//**************************************************************\r\n";

std::string Header(const std::string &name)
{
    return kStars + "// Compiled file <" + name + "> \r\n" + kStars;
}

std::string Footer(const std::string &name, size_t size)
{
    return kStars + "// File <" + name + "> size <" + std::to_string(size) + "> bytes\r\n" + kStars + "\r\n";
}

std::string Hex(const std::string &bytes)
{
    static const char *kDigits = "0123456789ABCDEF";
    std::string s;
    for (unsigned char c : bytes) {
        s += kDigits[c >> 4];
        s += kDigits[c & 15];
    }
    return s;
}

// The AT+FWRH lines of a file at n bytes per line.
std::string WriteLines(const std::string &bytes, size_t n)
{
    std::string s;
    // The last line may be shorter. For example, 50 bytes at 24 per line give lines of 24, 24 and
    // 2 bytes. An empty file gives no lines.
    for (size_t i = 0; i < bytes.size(); i += n) {
        s += "AT+FWRH \"" + Hex(bytes.substr(i, n)) + "\"\r\n";
    }
    return s;
}

std::string Bytes(size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        // The char conversion wraps values past 255, so the data covers high bytes too (11, 48,
        // 85, and so on).
        s += (char)(i * 37 + 11);
    }
    return s;
}

SChildResult RunScrivel(const TempFolder &dir, const std::vector<std::string> &args)
{
    return RunProgram(SCRIVEL_EXE, dir.Path(), args);
}

TEST(LoadList, LinesWithAndWithoutALoadName)
{
    TempFolder dir;
    // Placing the file in a subfolder checks that the header and footer drop the folder from the
    // name.
    mkdir(dir.File("sub").c_str(), 0755);
    struct Case {
        size_t size;
        std::vector<std::string> options;
        size_t perLine;
        std::string loadName;
    } cases[] = {
        {50, {}, 24, ""},
        {50, {"/ll", "app"}, 24, "app"},
        {0, {"/ll", "app"}, 24, "app"},
        {0, {}, 24, ""},
        {10, {"/llbytes", "1"}, 2, ""},
        {10, {"/llbytes", "abc"}, 2, ""},
        {200, {"/llbytes", "100"}, 64, ""},
        {200, {"/llbytes", "  +7"}, 7, ""},
        {100, {"/llbytes", "-5", "/ll", "my file.zuc"}, 2, "my file.zuc"},
        {65, {"/llbytes", "64"}, 64, ""},
    };
    for (const Case &c : cases) {
        std::string data = Bytes(c.size);
        // Every case overwrites the same file with its own size.
        std::ofstream(dir.File("sub/app.zuc"), std::ios::binary) << data;
        std::vector<std::string> args = {"sub/app.zuc", "/loadlist"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        SChildResult r = RunScrivel(dir, args);

        std::string expected = Header("app.zuc");
        if (!c.loadName.empty()) {
            // The AT+DEL line ends in " +" before its CR LF.
            expected += "AT+DEL \"" + c.loadName + "\" +\r\nAT+FOW \"" + c.loadName + "\"\r\n";
        }
        expected += WriteLines(data, c.perLine);
        if (!c.loadName.empty()) {
            expected += "AT+FCL\r\n";
        }
        expected += Footer("app.zuc", c.size);
        EXPECT_EQ(r.mOut, expected) << c.size << " " << c.perLine;
        EXPECT_EQ(r.mStatus, 0);
    }
}

TEST(LoadList, BytesPrintAsUpperCaseHex)
{
    TempFolder dir;
    std::ofstream(dir.File("b.zuc"), std::ios::binary) << std::string("\x0A\xFF", 2);
    SChildResult r = RunScrivel(dir, {"b.zuc", "/loadlist"});
    EXPECT_EQ(r.mOut, Header("b.zuc") + "AT+FWRH \"0AFF\"\r\n" + Footer("b.zuc", 2));
}

TEST(LoadList, VerboseAddsTheBanner)
{
    TempFolder dir;
    std::ofstream(dir.File("b.zuc"), std::ios::binary) << "AB";
    SChildResult r = RunScrivel(dir, {"b.zuc", "/V", "/loadlist"});
    // In verbose mode the program banner comes first, and a blank line separates it from the load
    // list header.
    EXPECT_EQ(r.mOut.rfind("Pellark Cross Compiler\n", 0), 0u);
    EXPECT_NE(r.mOut.find("LANGUAGE_HASH  : 4FDF BE77\n\n" + Header("b.zuc")), std::string::npos);
}

// A name that would close the quotes of an AT command, or break its line,
// must not reach a script meant for a module.
TEST(LoadList, NamesThatWouldInjectCommandsAreRefused)
{
    TempFolder dir;
    std::ofstream(dir.File("b.zuc"), std::ios::binary) << "AB";
    for (const std::string &name : {std::string("a\" +\r\nAT+DEL \"x"), std::string("a\rb"), std::string("tab\there"),
                                    std::string("q\"")}) {
        SChildResult r = RunScrivel(dir, {"b.zuc", "/loadlist", "/ll", name});
        // Refused names are reported before anything else is written.
        EXPECT_EQ(r.mOut.rfind("\nScrivel: The /ll name must not hold a double quote or a control character\n", 0), 0u);
        // Load list lines end in CR LF, so finding none shows that no line was written.
        EXPECT_EQ(r.mOut.find("\r\n"), std::string::npos); // no load list line at all
        EXPECT_NE(r.mOut.find("Usage::\n"), std::string::npos);
        // The exit status keeps only the low byte: 1004 is 3*256 + 236.
        EXPECT_EQ(r.mStatus, 236); // 1004
    }
}

TEST(LoadList, FailuresReturnTheirCodes)
{
    TempFolder dir;
    EXPECT_EQ(RunChild([] { FlushAndExit(WriteLoadList(nullptr, 24, "") == TOK_INVALID_FILENAME ? 0 : 1); }).mOut,
              "\n[ERROR] Compiled Script file not specifid\n\n");
    std::string missing = dir.File("missing.zuc");
    SChildResult r = RunChild([&] { FlushAndExit(WriteLoadList(missing.c_str(), 24, "") == TOK_FILE_OPEN_ERROR ? 0 : 1); });
    EXPECT_EQ(r.mOut, "\n[ERROR] Compiled Script file <" + missing + "> failed to open\n\n");
    EXPECT_EQ(r.mStatus, 0);

    // A folder opens but cannot be read: no footer, no success.
    std::string folder = dir.Path();
    // The header and the AT+DEL and AT+FOW lines are already written when the read fails. They are
    // followed by the error in CR LF form, with no AT+FCL and no footer.
    r = RunChild([&] { FlushAndExit(WriteLoadList(folder.c_str(), 24, "app") == TKS_FILE_READ_ERROR ? 0 : 1); });
    EXPECT_EQ(r.mStatus, 0);
    EXPECT_EQ(r.mOut, Header(folder) + "AT+DEL \"app\" +\r\nAT+FOW \"app\"\r\n" +
                          "\r\n[ERROR] Compiled Script file <" + folder + "> could not be read whole\r\n\r\n");
}

TEST(LoadList, BytesPerLineAreClampedByTheWriter)
{
    TempFolder dir;
    std::string data = Bytes(130);
    std::string path = dir.File("c.zuc");
    std::ofstream(path, std::ios::binary) << data;
    for (I32 n : {-100, 0, 1, 65, 100000}) {
        // -100, 0 and 1 are raised to 2 bytes per line; 65 and 100000 are lowered to 64.
        size_t perLine = n < 2 ? 2 : 64;
        // The return value becomes the exit status, so a successful write must exit with 0.
        SChildResult r = RunChild([&] { FlushAndExit(WriteLoadList(path.c_str(), n, "")); });
        EXPECT_EQ(r.mOut, Header(path) + WriteLines(data, perLine) + Footer(path, 130)) << n;
        EXPECT_EQ(r.mStatus, 0);
    }
}

} // namespace
