#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../core/childprocess.h"

namespace {

SChildResult Scrivel(const TempFolder &dir, const std::vector<std::string> &args)
{
    return RunProgram(SCRIVEL_EXE, dir.Path(), args);
}

std::string Slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void Put(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

bool Exists(const std::string &path)
{
    struct stat s;
    return lstat(path.c_str(), &s) == 0;
}

std::vector<unsigned> Words(const std::string &path)
{
    std::string b = Slurp(path);
    std::vector<unsigned> v;
    for (size_t i = 0; i + 1 < b.size(); i += 2) {
        v.push_back((unsigned char)b[i] | ((unsigned char)b[i + 1] << 8));
    }
    return v;
}

// The two language-hash words as the program prints them.
std::vector<unsigned> HashWords()
{
    TempFolder dir;
    SChildResult r = Scrivel(dir, {".", "/H"});
    unsigned a = 0, b = 0;
    size_t p = r.mOut.find("10\t13\t");
    EXPECT_NE(p, std::string::npos);
    sscanf(r.mOut.c_str() + p + 6, "%4x %4x", &a, &b);
    return {a, b};
}

const std::string kFrame = "\n" + std::string(70, '~');

// The framed report of a failing line, as the driver prints it.
std::string Report(const std::string &line, unsigned code, const std::string &name, const std::string &file,
                   int lineNo, const std::string &sourceAndCaret)
{
    char aHead[128];
    snprintf(aHead, sizeof(aHead), "\nCompile Error: (0x%04X) %s", code, name.c_str());
    return line + "\n" + kFrame + aHead + kFrame + "\n" + "\nFile   : " + file + "\nLine   : " + std::to_string(lineNo) +
           sourceAndCaret + "\n" + kFrame + "\n\n";
}

TEST(CompileE2E, DirectivesOnlySourceGivesACompleteFile)
{
    TempFolder dir;
    Put(dir.File("hello.qrl"), "' greeting\r\n\r\n#DEFINE GREETING 1\r\n#SET $3, 64\r\n// done\r\n");
    SChildResult r = Scrivel(dir, {"hello.qrl"});
    EXPECT_EQ(r.mStatus, 0) << r.mOut;
    EXPECT_EQ(r.mOut, "");
    std::vector<unsigned> h = HashWords();
    const std::vector<unsigned> expected = {0x90FE, 0x0200, 20,     0,      0,      0xFFFF, 0xFFFF,
                                            h[0],   h[1],   0x10FC, 0x70FB, 9,      0x4548, 0x4C4C,
                                            0x2E4F, 0x555A, 0x0043, 0x1001, 0x10FD, 0x10F5};
    EXPECT_EQ(Words(dir.File("hello.zuc")), expected);

    // Lines ending in LF give the same file.
    Put(dir.File("lf.qrl"), "' greeting\n\n#DEFINE GREETING 1\n#SET $3, 64\n// done\n");
    ASSERT_EQ(Scrivel(dir, {"lf.qrl", "/O", "hello.zuc"}).mStatus, 0);
    EXPECT_EQ(Words(dir.File("hello.zuc")), expected);
}

TEST(CompileE2E, VerboseEchoesLinesAndCountsEveryLine)
{
    TempFolder dir;
    Put(dir.File("inc.qrl"), "#DEFINE B 2\n\n");
    Put(dir.File("v.qrl"), "#DEFINE A 1\n\n#INCLUDE \"inc.qrl\"\n' end\n");
    SChildResult r = Scrivel(dir, {"v.qrl", "/V"});
    EXPECT_EQ(r.mStatus, 0);
    const std::string tail = "**********************************\n"
                             "Compiling file <v.qrl> ...\n"
                             "**********************************\n\n"
                             "#DEFINE A 1\n"
                             "#INCLUDE \"inc.qrl\"\n"
                             "#DEFINE B 2\n"
                             "' end\n"
                             "\n**********************************\n"
                             "Compile OK: 6 lines\n"
                             "**********************************\n";
    ASSERT_GE(r.mOut.size(), tail.size());
    EXPECT_EQ(r.mOut.substr(r.mOut.size() - tail.size()), tail);
}

TEST(CompileE2E, FailingLineIsReportedWithCaretAndOutputRemoved)
{
    TempFolder dir;
    Put(dir.File("a.qrl"), "' first\n  x = 1\n");
    SChildResult r = Scrivel(dir, {"a.qrl"});
    EXPECT_EQ(r.mStatus, 1);
    EXPECT_EQ(r.mOut, Report("  x = 1", 0x0405, "TOK_UNKNOWN_KEYWORD", "a.qrl", 2,
                             "\nSource :   x = 1\n       : --^"));
    EXPECT_FALSE(Exists(dir.File("a.zuc")));

    // /N keeps what was written.
    r = Scrivel(dir, {"a.qrl", "/N"});
    EXPECT_EQ(r.mStatus, 1);
    EXPECT_TRUE(Exists(dir.File("a.zuc")));
}

TEST(CompileE2E, LongLinesArePrintedInPiecesWithTheCaretUnderTheToken)
{
    struct Case {
        std::string line;
        std::string source;
    };
    const std::string s75(75, ' ');
    const std::string s65(65, ' ');
    const std::vector<Case> cases = {
        {s75 + "ABCDE", "\nSource : " + std::string(70, ' ') + "\n       :      ABCDE\n       : -----^"},
        {s65 + "ABCDE", "\nSource : " + s65 + "ABCDE\n       : " + std::string(65, '-') + "^"},
        {s65 + "ABCDEF", "\nSource : " + s65 + "ABCDE\n       : " + std::string(65, '-') + "^\n       : F"},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.line.size());
        TempFolder dir;
        Put(dir.File("w.qrl"), tc.line + "\n");
        SChildResult r = Scrivel(dir, {"w.qrl"});
        EXPECT_EQ(r.mStatus, 1);
        EXPECT_EQ(r.mOut, Report(tc.line, 0x0405, "TOK_UNKNOWN_KEYWORD", "w.qrl", 1, tc.source));
    }
}

TEST(CompileE2E, LinesOver511CharactersAreReadInPieces)
{
    TempFolder dir;
    // 511 characters of comment, then the rest is a line of its own.
    Put(dir.File("p.qrl"), "'" + std::string(510, 'c') + "zz\n");
    SChildResult r = Scrivel(dir, {"p.qrl"});
    EXPECT_EQ(r.mStatus, 1);
    EXPECT_EQ(r.mOut, Report("zz", 0x0405, "TOK_UNKNOWN_KEYWORD", "p.qrl", 2, "\nSource : zz\n       : ^"));
}

TEST(CompileE2E, IncludeFilesNameTheirOwnLines)
{
    TempFolder dir;
    Put(dir.File("inc.qrl"), "' 1\n' 2\n' 3\n' 4\nbad5\n");
    Put(dir.File("m.qrl"), "' main\n#INCLUDE \"inc.qrl\"\n");
    SChildResult r = Scrivel(dir, {"m.qrl"});
    EXPECT_EQ(r.mStatus, 1);
    EXPECT_EQ(r.mOut, Report("bad5", 0x0405, "TOK_UNKNOWN_KEYWORD", "inc.qrl", 5, "\nSource : bad5\n       : ^"));

    Put(dir.File("inc.qrl"), "' fine\n");
    Put(dir.File("m.qrl"), "' main\n#include \"inc.qrl\"\nbad3\n");
    r = Scrivel(dir, {"m.qrl"});
    EXPECT_EQ(r.mStatus, 1);
    EXPECT_EQ(r.mOut, Report("bad3", 0x0405, "TOK_UNKNOWN_KEYWORD", "m.qrl", 3, "\nSource : bad3\n       : ^"));
}

TEST(CompileE2E, IncludesAreFoundInTheMainSourcesFolder)
{
    TempFolder dir;
    ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0755), 0);
    // Names are cut to 63 characters before they are opened.
    const std::string name63 = std::string(59, 'n') + ".qrl";
    Put(dir.File("sub/" + name63), "' included\n");
    Put(dir.File("sub/m.qrl"), "#INCLUDE \"" + name63 + "xyzxyz\"\n");
    SChildResult r = Scrivel(dir, {"sub/m.qrl"});
    EXPECT_EQ(r.mStatus, 0) << r.mOut;
    EXPECT_TRUE(Exists(dir.File("sub/m.zuc")));
    // File names keep their letter case.
    Put(dir.File("sub/m.qrl"), "#INCLUDE \"" + std::string(59, 'N') + ".qrl\"\n");
    EXPECT_EQ(Scrivel(dir, {"sub/m.qrl"}).mStatus, 1);
}

TEST(CompileE2E, MissingIncludeAndNestingLimit)
{
    TempFolder dir;
    Put(dir.File("m.qrl"), "#INCLUDE \"nope.qrl\"\n");
    SChildResult r = Scrivel(dir, {"m.qrl"});
    EXPECT_EQ(r.mStatus, 1);
    EXPECT_EQ(r.mOut, "[ERROR] Missing Include File\n#INCLUDE \"nope.qrl\"" +
                          Report("#INCLUDE \"nope.qrl\"", 0x2D0B, "PPR_INCLUDE_FILE_MISSING", "m.qrl", 1,
                                 "\nSource : #INCLUDE \"nope.qrl\"\n       : ^"));

    // A folder is no include file.
    ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0755), 0);
    Put(dir.File("m.qrl"), "#INCLUDE \"sub\"\n");
    EXPECT_EQ(Scrivel(dir, {"m.qrl"}).mStatus, 1);

    // i1 includes i2 ... i16 holds no include: 16 nested files work.
    for (int i = 1; i <= 17; i++) {
        std::string next = "i" + std::to_string(i + 1) + ".qrl";
        Put(dir.File("i" + std::to_string(i) + ".qrl"), i < 16 ? "#INCLUDE \"" + next + "\"\n" : "' leaf\n");
    }
    Put(dir.File("m.qrl"), "#INCLUDE \"i1.qrl\"\n");
    r = Scrivel(dir, {"m.qrl"});
    EXPECT_EQ(r.mStatus, 0) << r.mOut;
    // A seventeenth is refused like a missing file.
    Put(dir.File("i16.qrl"), "#INCLUDE \"i17.qrl\"\n");
    r = Scrivel(dir, {"m.qrl"});
    EXPECT_EQ(r.mStatus, 1);
    EXPECT_NE(r.mOut.find("PPR_INCLUDE_FILE_MISSING"), std::string::npos);
    EXPECT_NE(r.mOut.find("File   : i16.qrl"), std::string::npos);
}

TEST(CompileE2E, OutputThatIsTheSourceIsRefused)
{
    TempFolder dir;
    const std::string src = "' keep me\n";
    Put(dir.File("a.zuc"), src);
    Put(dir.File("b.qrl"), src);
    struct Case {
        std::vector<std::string> args;
        std::string name;
    };
    const std::vector<Case> cases = {{{"a.zuc"}, "a.zuc"}, {{"b.qrl", "/O", "b.qrl"}, "b.qrl"}};
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        SChildResult r = Scrivel(dir, tc.args);
        EXPECT_EQ(r.mStatus, 12);
        EXPECT_EQ(r.mOut, "[ERROR] Output file <" + tc.name + "> is the source file itself; nothing written\n\n");
        EXPECT_EQ(Slurp(dir.File(tc.name)), src);
    }
}

TEST(CompileE2E, OutputThatCannotBeOpenedIsNeverDeleted)
{
    TempFolder dir;
    Put(dir.File("a.qrl"), "' fine\n");
    ASSERT_EQ(mkdir(dir.File("out.zuc").c_str(), 0755), 0);
    SChildResult r = Scrivel(dir, {"a.qrl", "/O", "out.zuc"});
    EXPECT_EQ(r.mStatus, 12);
    EXPECT_EQ(r.mOut, "[ERROR] Output file <out.zuc> is not a regular file; nothing written\n\n");
    struct stat s;
    ASSERT_EQ(stat(dir.File("out.zuc").c_str(), &s), 0);
    EXPECT_TRUE(S_ISDIR(s.st_mode));
}

TEST(CompileE2E, HostWriteFailureFailsTheCompile)
{
    if (access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    TempFolder dir;
    Put(dir.File("a.qrl"), "' fine\n");
    ASSERT_EQ(symlink("/dev/full", dir.File("full.zuc").c_str()), 0);
    SChildResult r = Scrivel(dir, {"a.qrl", "/O", "full.zuc"});
    EXPECT_NE(r.mStatus, 0) << r.mOut;
    // The link that was there before stays.
    struct stat s;
    EXPECT_EQ(lstat(dir.File("full.zuc").c_str(), &s), 0);
    EXPECT_TRUE(S_ISLNK(s.st_mode));
}

TEST(CompileE2E, ExampleScriptsCompile)
{
    const char *aExamples[] = {"hello.qrl", "settings.qrl", "includes.qrl"};
    for (const char *pName : aExamples) {
        SCOPED_TRACE(pName);
        TempFolder dir;
        std::filesystem::copy(std::string(SOURCE_ROOT) + "/examples", dir.Path(),
                              std::filesystem::copy_options::recursive);
        SChildResult r = Scrivel(dir, {pName, "/O", "out.zuc"});
        EXPECT_EQ(r.mStatus, 0) << r.mOut;
        std::vector<unsigned> v = Words(dir.File("out.zuc"));
        ASSERT_GE(v.size(), 12u);
        EXPECT_EQ(v[0], 0x90FEu);
        EXPECT_EQ(v[2], v.size());
        EXPECT_EQ(std::vector<unsigned>(v.end() - 3, v.end()), (std::vector<unsigned>{0x1001, 0x10FD, 0x10F5}));
    }
}

} // namespace
