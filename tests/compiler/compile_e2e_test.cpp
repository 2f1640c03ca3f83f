#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// Every name in the folder, hidden ones included, sorted.
std::vector<std::string> Names(const TempFolder &dir)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir.Path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Runs scrivel under a shell that ignores SIGXFSZ and limits the size of
// every file written to nKiB KiB, so that writes beyond it fail.
SChildResult ScrivelWithFileLimit(const TempFolder &dir, int nKiB, const std::vector<std::string> &args)
{
    std::vector<std::string> shellArgs = {"-c", "trap '' XFSZ; ulimit -f " + std::to_string(nKiB) + " && exec \"$0\" \"$@\"",
                                          SCRIVEL_EXE};
    shellArgs.insert(shellArgs.end(), args.begin(), args.end());
    return RunProgram("/bin/bash", dir.Path(), shellArgs);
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

    // /N keeps what was written, under the output's own name.
    r = Scrivel(dir, {"a.qrl", "/N"});
    EXPECT_EQ(r.mStatus, 1);
    EXPECT_EQ(r.mOut, Report("  x = 1", 0x0405, "TOK_UNKNOWN_KEYWORD", "a.qrl", 2,
                             "\nSource :   x = 1\n       : --^"));
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"a.qrl", "a.zuc"}));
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
    const std::string upper = "#INCLUDE \"" + std::string(59, 'N') + ".qrl\"";
    Put(dir.File("sub/m.qrl"), upper + "\n");
    r = Scrivel(dir, {"sub/m.qrl"});
    EXPECT_EQ(r.mStatus, 1);
    EXPECT_EQ(r.mOut, "[ERROR] Missing Include File\n" + upper +
                          Report(upper, 0x2D0B, "PPR_INCLUDE_FILE_MISSING", "m.qrl", 1,
                                 "\nSource : " + upper.substr(0, 70) + "\n       : ^\n       : " + upper.substr(70)));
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
    Put(dir.File("m.qrl"), "' folder\n#INCLUDE \"sub\"\n");
    r = Scrivel(dir, {"m.qrl"});
    EXPECT_EQ(r.mStatus, 1);
    EXPECT_EQ(r.mOut, "[ERROR] Missing Include File\n#INCLUDE \"sub\"" +
                          Report("#INCLUDE \"sub\"", 0x2D0B, "PPR_INCLUDE_FILE_MISSING", "m.qrl", 2,
                                 "\nSource : #INCLUDE \"sub\"\n       : ^"));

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
    EXPECT_EQ(r.mOut, "[ERROR] Missing Include File\n#INCLUDE \"i17.qrl\"" +
                          Report("#INCLUDE \"i17.qrl\"", 0x2D0B, "PPR_INCLUDE_FILE_MISSING", "i16.qrl", 1,
                                 "\nSource : #INCLUDE \"i17.qrl\"\n       : ^"));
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

TEST(CompileE2E, OutputThatIsNoRegularFileIsRefused)
{
    TempFolder dir;
    Put(dir.File("a.qrl"), "' fine\n");
    ASSERT_EQ(symlink("/dev/full", dir.File("full.zuc").c_str()), 0);
    ASSERT_EQ(symlink("nowhere.zuc", dir.File("dangling.zuc").c_str()), 0);
    for (const std::string name : {"full.zuc", "dangling.zuc"}) {
        SCOPED_TRACE(name);
        SChildResult r = Scrivel(dir, {"a.qrl", "/O", name});
        EXPECT_EQ(r.mStatus, 12);
        EXPECT_EQ(r.mOut, "[ERROR] Output file <" + name + "> is not a regular file; nothing written\n\n");
        // The links that were there before stay.
        struct stat s;
        EXPECT_EQ(lstat(dir.File(name).c_str(), &s), 0);
        EXPECT_TRUE(S_ISLNK(s.st_mode));
    }
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"a.qrl", "dangling.zuc", "full.zuc"}));
}

// A link to a regular file keeps pointing at the new output.
TEST(CompileE2E, OutputThroughALinkReplacesTheFileItNames)
{
    TempFolder dir;
    ASSERT_EQ(mkdir(dir.File("store").c_str(), 0755), 0);
    Put(dir.File("a.qrl"), "DIM a\na = 1\n");
    ASSERT_EQ(Scrivel(dir, {"a.qrl"}).mStatus, 0);
    const std::string compiled = Slurp(dir.File("a.zuc"));
    std::filesystem::rename(dir.File("a.zuc"), dir.File("store/a.zuc"));
    Put(dir.File("store/a.zuc"), "old");
    ASSERT_EQ(symlink("store/a.zuc", dir.File("a.zuc").c_str()), 0);
    SChildResult r = Scrivel(dir, {"a.qrl"});
    EXPECT_EQ(r.mStatus, 0) << r.mOut;
    struct stat s;
    ASSERT_EQ(lstat(dir.File("a.zuc").c_str(), &s), 0);
    EXPECT_TRUE(S_ISLNK(s.st_mode));
    EXPECT_EQ(Slurp(dir.File("store/a.zuc")), compiled);
    EXPECT_EQ(std::filesystem::directory_iterator(dir.File("store"))->path().filename(), "a.zuc");
}

// /O may name any file, an include or a source among them: the output is
// written under a name of its own and put in place only after a compile
// that succeeded, so a failing one changes no file it read and leaves no
// half-written file behind.
TEST(CompileE2E, OutputNamingAnIncludeIsRefusedAndTheIncludeKept)
{
    const std::string defs = "#DEFINE X 5\n";
    struct Case {
        std::vector<std::string> options;
        std::string link; // another name for the include, made first
    };
    const std::vector<Case> cases = {
        {{"/O", "defs.qrl"}, ""},
        {{"/O", "defs.qrl", "/N"}, ""},
        {{"/O", "alias.qrl"}, "alias.qrl"},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.options.back());
        TempFolder dir;
        Put(dir.File("main.qrl"), "#INCLUDE \"defs.qrl\"\nDIM a\na = X\n");
        Put(dir.File("defs.qrl"), defs);
        std::vector<std::string> expected = {"defs.qrl", "main.qrl"};
        if (!tc.link.empty()) {
            ASSERT_EQ(symlink("defs.qrl", dir.File(tc.link).c_str()), 0);
            expected.insert(expected.begin(), tc.link);
        }
        std::vector<std::string> args = {"main.qrl"};
        args.insert(args.end(), tc.options.begin(), tc.options.end());
        SChildResult r = Scrivel(dir, args);
        EXPECT_EQ(r.mStatus, 12);
        EXPECT_EQ(r.mOut, "[ERROR] Include file <defs.qrl> is the output file; nothing written\n\n");
        EXPECT_EQ(Slurp(dir.File("defs.qrl")), defs);
        EXPECT_EQ(Names(dir), expected);
    }
}

TEST(CompileE2E, FailedCompileLeavesThePreviousOutputAsItWas)
{
    TempFolder dir;
    Put(dir.File("a.qrl"), "DIM a\na = 1\n");
    ASSERT_EQ(Scrivel(dir, {"a.qrl"}).mStatus, 0);
    const std::string good = Slurp(dir.File("a.zuc"));
    ASSERT_GT(good.size(), 0u);
    Put(dir.File("a.qrl"), "DIM a\nbogus\n");
    SChildResult r = Scrivel(dir, {"a.qrl"});
    EXPECT_EQ(r.mStatus, 1);
    EXPECT_EQ(r.mOut, Report("bogus", 0x0405, "TOK_UNKNOWN_KEYWORD", "a.qrl", 2, "\nSource : bogus\n       : ^"));
    EXPECT_EQ(Slurp(dir.File("a.zuc")), good);
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"a.qrl", "a.zuc"}));
}

// A host that refuses the write (here a file-size limit) fails the compile
// when the file is finished; nothing is put in place.
TEST(CompileE2E, HostWriteFailureFailsTheCompile)
{
    TempFolder dir;
    std::string src;
    for (int i = 0; i < 300; i++) {
        src += "DIM v" + std::to_string(i) + "\n";
    }
    Put(dir.File("big.qrl"), src);
    Put(dir.File("big.zuc"), "old");
    SChildResult r = ScrivelWithFileLimit(dir, 2, {"big.qrl"});
    EXPECT_EQ(r.mStatus, 12);
    EXPECT_EQ(r.mOut, "[ERROR] Compiled file <big.zuc> could not be completed: FSA_MEDIA_FULL\n\n");
    EXPECT_EQ(Slurp(dir.File("big.zuc")), "old");
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"big.qrl", "big.zuc"}));

    // Without the limit the same source compiles to more than the limit.
    ASSERT_EQ(Scrivel(dir, {"big.qrl"}).mStatus, 0);
    EXPECT_GT(Slurp(dir.File("big.zuc")).size(), 2048u);
}

// A file system may report a write error only when the file is closed:
// the compile fails then too, and nothing is put in place.
TEST(CompileE2E, OutputCloseFailureFailsTheCompile)
{
    TempFolder dir;
    Put(dir.File("a.qrl"), "DIM a\na = 1\n");
    Put(dir.File("a.zuc"), "old");
    SChildResult r = RunChild([&] {
        if (chdir(dir.Path().c_str()) != 0) {
            _exit(127);
        }
        setenv("LD_PRELOAD", FAIL_CLOSE_SHIM, 1);
        setenv("FAIL_FCLOSE_MATCH", "/.scrivel-", 1);
        // A sanitizer runtime must otherwise be the first library loaded.
        const char *pAsan = getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS", (std::string(pAsan ? pAsan : "") + ":verify_asan_link_order=0").c_str(), 1);
        execl(SCRIVEL_EXE, SCRIVEL_EXE, "a.qrl", (char *)nullptr);
        _exit(127);
    });
    EXPECT_EQ(r.mStatus, 12);
    EXPECT_EQ(r.mOut, "[ERROR] Compiled file <a.zuc> could not be completed: FSA_FILE_CORRUPT\n\n");
    EXPECT_EQ(Slurp(dir.File("a.zuc")), "old");
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"a.qrl", "a.zuc"}));

    // The same run without the failing close compiles.
    r = Scrivel(dir, {"a.qrl"});
    EXPECT_EQ(r.mStatus, 0) << r.mOut;
    EXPECT_NE(Slurp(dir.File("a.zuc")), "old");
}

// A read that fails is no end of the file.
TEST(CompileE2E, ReadFaultFailsTheCompile)
{
    std::ifstream mem("/proc/self/mem", std::ios::binary);
    if (!mem) {
        GTEST_SKIP() << "no /proc/self/mem";
    }
    TempFolder dir;
    Put(dir.File("m.qrl"), "#INCLUDE \"/proc/self/mem\"\nDIM a\na = 1\n");
    SChildResult r = Scrivel(dir, {"m.qrl"});
    EXPECT_EQ(r.mStatus, 1);
    EXPECT_EQ(r.mOut, "[ERROR] Input file </proc/self/mem> could not be read\n" +
                          Report("", 0x5003, "TKS_FILE_READ_ERROR", "/proc/self/mem", 1, "\nSource : "));
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"m.qrl"}));
}

// A NUL byte fails its line instead of ending it there.
TEST(CompileE2E, NulByteFailsItsLine)
{
    struct Case {
        std::string file;   // the file that holds the NUL
        std::string text;   // its contents
        int line;
        std::string shown;  // the line as reported, the NUL shown as a blank
        std::string caret;
    };
    const std::vector<Case> cases = {
        {"m.qrl", std::string("DIM a\na = 1\0 + 2\n", 17), 2, "a = 1  + 2", "\n       : -----^"},
        {"m.qrl", std::string("DIM a\na = 1\0\r\n", 15), 2, "a = 1", ""},
        {"inc.qrl", std::string("' x\n\0DIM b\n", 11), 2, " DIM b", "\n       : ^"},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.shown);
        TempFolder dir;
        if (tc.file == "inc.qrl") {
            Put(dir.File("m.qrl"), "#INCLUDE \"inc.qrl\"\n");
        }
        Put(dir.File(tc.file), tc.text);
        SChildResult r = Scrivel(dir, {"m.qrl"});
        EXPECT_EQ(r.mStatus, 1);
        EXPECT_EQ(r.mOut, "[ERROR] The line holds a NUL byte\n" +
                              Report(tc.shown, 0x046E, "TOK_UNKNOWN_SYMBOL", tc.file, tc.line,
                                     "\nSource : " + tc.shown + tc.caret));
        EXPECT_FALSE(Exists(dir.File("m.zuc")));
    }
}

// A string literal that fails half-way has written bytes past the counted
// end: a file kept by /N still holds whole words, its header's length is
// its size, and it ends with the end words.
TEST(CompileE2E, KeptOutputAfterABadLiteralIsWholeWords)
{
    for (const std::string literal : {"\"a\\\"", "\"abcdefghijklmnop\\\""}) {
        SCOPED_TRACE(literal);
        TempFolder dir;
        Put(dir.File("b.qrl"), "DIM s$\ns$ = " + literal + "\n");
        SChildResult r = Scrivel(dir, {"b.qrl", "/N"});
        EXPECT_EQ(r.mStatus, 1);
        EXPECT_NE(r.mOut.find("Compile Error: (0x2400) MSC_INVALID_STRING"), std::string::npos) << r.mOut;
        const std::string bytes = Slurp(dir.File("b.zuc"));
        EXPECT_EQ(bytes.size() % 2, 0u);
        std::vector<unsigned> v = Words(dir.File("b.zuc"));
        ASSERT_GE(v.size(), 12u);
        EXPECT_EQ(2 * v[2], bytes.size());
        EXPECT_EQ(std::vector<unsigned>(v.end() - 3, v.end()), (std::vector<unsigned>{0x1001, 0x10FD, 0x10F5}));
    }
}

TEST(CompileE2E, UnexpectedEndNamesTheOpenBlock)
{
    struct Case {
        std::string source;
        std::string name;
    };
    const std::vector<Case> cases = {
        {"DIM a\nIF a == 1 THEN\na = 2\n", "TOK_OPEN_CODE_BLOCK"},
        {"SUB s()\n", "TOK_CANNOT_END_IN_ROUTINE_BLOCK"},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        TempFolder dir;
        Put(dir.File("e.qrl"), tc.source);
        SChildResult r = Scrivel(dir, {"e.qrl"});
        EXPECT_EQ(r.mStatus, 20);
        EXPECT_EQ(r.mOut, "[ERROR] Unexpected end of file encountered: " + tc.name + " \n\n");
        EXPECT_EQ(Names(dir), (std::vector<std::string>{"e.qrl"}));
    }
}

TEST(CompileE2E, NameCollisionPrintsItsAdvice)
{
    TempFolder dir;
    Put(dir.File("c.qrl"), "DIM Count\nDIM COUNT\n");
    SChildResult r = Scrivel(dir, {"c.qrl"});
    EXPECT_EQ(r.mStatus, 1);
    EXPECT_EQ(r.mOut, Report("DIM COUNT", 0x047F, "TOK_NAME_DUPLICATEorCOLLISION", "c.qrl", 2,
                             "\nSource : DIM COUNT\n       : ----^") +
                          " Solution:"
                          "\n Change the name slightly by either"
                          "\n  * changing one or more letter in the name"
                          "\n  * or the order of those letters"
                          "\n  * or adding/removing a few letters"
                          "\n"
                          "\n Please note, changing the case of a letter like 'a' to 'A' or vice"
                          "\n              versa will not help as Quorrel is not case sensitive" +
                          kFrame);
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
