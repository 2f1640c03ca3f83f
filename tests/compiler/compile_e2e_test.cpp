#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../core/childprocess.h"
#include "../filesizelimit.h"
#include "../testfiles.h"

namespace {

SChildResult Scrivel(const TempFolder &dir, const std::vector<std::string> &args)
{
    return RunProgram(SCRIVEL_EXE, dir.Path(), args);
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

// Becomes scrivel with the arguments (in a child that has forked).
[[noreturn]] void ExecScrivel(const std::vector<std::string> &args)
{
    std::vector<char *> argv = {const_cast<char *>(SCRIVEL_EXE)};
    for (const std::string &a : args) {
        argv.push_back(const_cast<char *>(a.c_str()));
    }
    argv.push_back(nullptr);
    execv(SCRIVEL_EXE, argv.data());
    _exit(127);
}

// Runs scrivel with no file it writes allowed to grow beyond nBytes, and
// SIGXFSZ as a shell leaves it: the default, which kills unless the
// program ignores it itself.
SChildResult ScrivelWithFileLimit(const TempFolder &dir, rlim_t nBytes, const std::vector<std::string> &args)
{
    return RunChild([&] {
        if (chdir(dir.Path().c_str()) != 0 || !LimitFileSize(nBytes)) {
            _exit(127);
        }
        ExecScrivel(args);
    });
}

// The unprivileged user that runs a case when the tests run as root.
constexpr uid_t kNobody = 65534;

// Runs scrivel in dir as the user uid (or as the test runs, when uid is
// -1), with the test shim loaded and its variable pVar set to value when
// pVar is given.
SChildResult ScrivelAs(const TempFolder &dir, int uid, const char *pVar, const std::string &value,
                       const std::vector<std::string> &args)
{
    return RunChild([&] {
        if (chdir(dir.Path().c_str()) != 0) {
            _exit(127);
        }
        if (uid >= 0 && (setgroups(0, nullptr) != 0 || setgid((gid_t)uid) != 0 || setuid((uid_t)uid) != 0)) {
            _exit(127);
        }
        if (pVar != nullptr) {
            setenv("LD_PRELOAD", FAIL_CLOSE_SHIM, 1);
            setenv(pVar, value.c_str(), 1);
            // A sanitizer runtime must otherwise be the first library loaded.
            const char *pAsan = getenv("ASAN_OPTIONS");
            setenv("ASAN_OPTIONS", (std::string(pAsan ? pAsan : "") + ":verify_asan_link_order=0").c_str(), 1);
        }
        ExecScrivel(args);
    });
}

// Runs scrivel with the test shim loaded and its variable pVar set to value.
SChildResult ScrivelWithShim(const TempFolder &dir, const char *pVar, const std::string &value,
                             const std::vector<std::string> &args)
{
    return ScrivelAs(dir, -1, pVar, value, args);
}

std::vector<unsigned> Words(const std::string &path)
{
    std::string b = ReadWholeFile(path);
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
    WriteWholeFile(dir.File("hello.qrl"), "' greeting\r\n\r\n#DEFINE GREETING 1\r\n#SET $3, 64\r\n// done\r\n");
    SChildResult r = Scrivel(dir, {"hello.qrl"});
    EXPECT_EQ(r.mStatus, 0) << r.mOut;
    EXPECT_EQ(r.mOut, "");
    std::vector<unsigned> h = HashWords();
    const std::vector<unsigned> expected = {0x90FE, 0x0200, 20,     0,      0,      0xFFFF, 0xFFFF,
                                            h[0],   h[1],   0x10FC, 0x70FB, 9,      0x4548, 0x4C4C,
                                            0x2E4F, 0x555A, 0x0043, 0x1001, 0x10FD, 0x10F5};
    EXPECT_EQ(Words(dir.File("hello.zuc")), expected);

    // Lines ending in LF give the same file.
    WriteWholeFile(dir.File("lf.qrl"), "' greeting\n\n#DEFINE GREETING 1\n#SET $3, 64\n// done\n");
    ASSERT_EQ(Scrivel(dir, {"lf.qrl", "/O", "hello.zuc"}).mStatus, 0);
    EXPECT_EQ(Words(dir.File("hello.zuc")), expected);
}

TEST(CompileE2E, VerboseEchoesLinesAndCountsEveryLine)
{
    TempFolder dir;
    WriteWholeFile(dir.File("inc.qrl"), "#DEFINE B 2\n\n");
    WriteWholeFile(dir.File("v.qrl"), "#DEFINE A 1\n\n#INCLUDE \"inc.qrl\"\n' end\n");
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
    WriteWholeFile(dir.File("a.qrl"), "' first\n  x = 1\n");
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
        WriteWholeFile(dir.File("w.qrl"), tc.line + "\n");
        SChildResult r = Scrivel(dir, {"w.qrl"});
        EXPECT_EQ(r.mStatus, 1);
        EXPECT_EQ(r.mOut, Report(tc.line, 0x0405, "TOK_UNKNOWN_KEYWORD", "w.qrl", 1, tc.source));
    }
}

TEST(CompileE2E, LinesOver511CharactersAreReadInPieces)
{
    TempFolder dir;
    // 511 characters of comment, then the rest is a line of its own.
    WriteWholeFile(dir.File("p.qrl"), "'" + std::string(510, 'c') + "zz\n");
    SChildResult r = Scrivel(dir, {"p.qrl"});
    EXPECT_EQ(r.mStatus, 1);
    EXPECT_EQ(r.mOut, Report("zz", 0x0405, "TOK_UNKNOWN_KEYWORD", "p.qrl", 2, "\nSource : zz\n       : ^"));
}

TEST(CompileE2E, IncludeFilesNameTheirOwnLines)
{
    TempFolder dir;
    WriteWholeFile(dir.File("inc.qrl"), "' 1\n' 2\n' 3\n' 4\nbad5\n");
    WriteWholeFile(dir.File("m.qrl"), "' main\n#INCLUDE \"inc.qrl\"\n");
    SChildResult r = Scrivel(dir, {"m.qrl"});
    EXPECT_EQ(r.mStatus, 1);
    EXPECT_EQ(r.mOut, Report("bad5", 0x0405, "TOK_UNKNOWN_KEYWORD", "inc.qrl", 5, "\nSource : bad5\n       : ^"));

    WriteWholeFile(dir.File("inc.qrl"), "' fine\n");
    WriteWholeFile(dir.File("m.qrl"), "' main\n#include \"inc.qrl\"\nbad3\n");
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
    WriteWholeFile(dir.File("sub/" + name63), "' included\n");
    WriteWholeFile(dir.File("sub/m.qrl"), "#INCLUDE \"" + name63 + "xyzxyz\"\n");
    SChildResult r = Scrivel(dir, {"sub/m.qrl"});
    EXPECT_EQ(r.mStatus, 0) << r.mOut;
    EXPECT_TRUE(Exists(dir.File("sub/m.zuc")));
    // File names keep their letter case.
    const std::string upper = "#INCLUDE \"" + std::string(59, 'N') + ".qrl\"";
    WriteWholeFile(dir.File("sub/m.qrl"), upper + "\n");
    r = Scrivel(dir, {"sub/m.qrl"});
    EXPECT_EQ(r.mStatus, 1);
    EXPECT_EQ(r.mOut, "[ERROR] Missing Include File\n" + upper +
                          Report(upper, 0x2D0B, "PPR_INCLUDE_FILE_MISSING", "m.qrl", 1,
                                 "\nSource : " + upper.substr(0, 70) + "\n       : ^\n       : " + upper.substr(70)));
}

TEST(CompileE2E, MissingIncludeAndNestingLimit)
{
    TempFolder dir;
    WriteWholeFile(dir.File("m.qrl"), "#INCLUDE \"nope.qrl\"\n");
    SChildResult r = Scrivel(dir, {"m.qrl"});
    EXPECT_EQ(r.mStatus, 1);
    EXPECT_EQ(r.mOut, "[ERROR] Missing Include File\n#INCLUDE \"nope.qrl\"" +
                          Report("#INCLUDE \"nope.qrl\"", 0x2D0B, "PPR_INCLUDE_FILE_MISSING", "m.qrl", 1,
                                 "\nSource : #INCLUDE \"nope.qrl\"\n       : ^"));

    // A folder is no include file.
    ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0755), 0);
    WriteWholeFile(dir.File("m.qrl"), "' folder\n#INCLUDE \"sub\"\n");
    r = Scrivel(dir, {"m.qrl"});
    EXPECT_EQ(r.mStatus, 1);
    EXPECT_EQ(r.mOut, "[ERROR] Missing Include File\n#INCLUDE \"sub\"" +
                          Report("#INCLUDE \"sub\"", 0x2D0B, "PPR_INCLUDE_FILE_MISSING", "m.qrl", 2,
                                 "\nSource : #INCLUDE \"sub\"\n       : ^"));

    // i1 includes i2 ... i16 holds no include: 16 nested files work.
    for (int i = 1; i <= 17; i++) {
        std::string next = "i" + std::to_string(i + 1) + ".qrl";
        WriteWholeFile(dir.File("i" + std::to_string(i) + ".qrl"), i < 16 ? "#INCLUDE \"" + next + "\"\n" : "' leaf\n");
    }
    WriteWholeFile(dir.File("m.qrl"), "#INCLUDE \"i1.qrl\"\n");
    r = Scrivel(dir, {"m.qrl"});
    EXPECT_EQ(r.mStatus, 0) << r.mOut;
    // A seventeenth is refused like a missing file.
    WriteWholeFile(dir.File("i16.qrl"), "#INCLUDE \"i17.qrl\"\n");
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
    WriteWholeFile(dir.File("a.zuc"), src);
    WriteWholeFile(dir.File("b.qrl"), src);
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
        EXPECT_EQ(ReadWholeFile(dir.File(tc.name)), src);
    }
}

// What a folder holds, but the main source a.qrl, by names relative to it:
// "name/" for a folder, "name -> target" for a link, "name: compiled" for
// a compiled file and "name=text" for any other file.
std::vector<std::string> Listing(const TempFolder &dir)
{
    std::vector<std::string> v;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(dir.Path())) {
        const std::string name = entry.path().lexically_relative(dir.Path()).string();
        if (name == "a.qrl") {
            continue;
        }
        if (entry.is_symlink()) {
            v.push_back(name + " -> " + std::filesystem::read_symlink(entry.path()).string());
        } else if (entry.is_directory()) {
            v.push_back(name + "/");
        } else {
            const std::string text = ReadWholeFile(entry.path());
            v.push_back(text.compare(0, 2, "\xFE\x90") == 0 ? name + ": compiled" : name + "=" + text);
        }
    }
    std::sort(v.begin(), v.end());
    return v;
}

// The output file as a caller finds it after a compile: a failure leaves
// no output (unless /N), an output that cannot be made is refused before
// any line is read, and no file the compile read is removed, nor one the
// user may not write.
TEST(CompileE2E, OutputFileAfterTheCompile)
{
    struct Entry {
        // 'f' a file holding text, 'r' a read-only one (mode 0444), 'd' a
        // folder, 'l' a link to text, 'h' a hard link to text
        char kind;
        std::string name, text;
    };
    // Who compiles: 's' the test's own user, 'u' a user other than root
    // (nobody, when the tests run as root), 'r' root (the case is left out
    // when the tests do not run as root).
    enum : char { kSelf = 's', kUser = 'u', kRoot = 'r' };
    struct Case {
        std::string what;
        std::vector<Entry> before;
        std::string source;
        std::vector<std::string> options;
        int status;
        std::string out;
        std::vector<std::string> after;
        std::string refusedName = ""; // a file system that refuses to make files so named
        char who = kSelf;
    };
    const std::string refused = "[ERROR] TokPubOpen() Failed with FSA_OPEN_FAIL\n\n";
    const std::string bogus = Report("bogus", 0x0405, "TOK_UNKNOWN_KEYWORD", "a.qrl", 1, "\nSource : bogus\n       : ^");
    const std::string openIf = "[ERROR] Unexpected end of file encountered: TOK_OPEN_CODE_BLOCK \n\n";
    const std::string isInclude = "[ERROR] Include file <defs.qrl> is the output file; nothing written\n\n";
    const std::string useDefs = "#INCLUDE \"defs.qrl\"\nDIM a\na = X\n";
    const std::string defs = "#DEFINE X 5\n";
    const std::string longest = std::string(251, 'x') + ".zuc";
    const std::vector<Case> cases = {
        {"an earlier output goes with a failing line", {{'f', "a.zuc", "old"}}, "bogus\n", {}, 1, bogus, {}},
        {"and with an open block", {{'f', "a.zuc", "old"}}, "DIM a\nIF a == 1 THEN\n", {}, 20, openIf, {}},
        {"/N keeps the failed output", {{'f', "a.zuc", "old"}}, "bogus\n", {"/N"}, 1, bogus, {"a.zuc: compiled"}},
        {"through a link the file goes, the link stays",
         {{'f', "t.zuc", "old"}, {'l', "a.zuc", "t.zuc"}}, "bogus\n", {}, 1, bogus, {"a.zuc -> t.zuc"}},
        {"a hard link's other name keeps the file", {{'f', "t.zuc", "old"}, {'h', "a.zuc", "t.zuc"}}, "bogus\n", {}, 1,
         bogus, {"t.zuc=old"}},
        {"a folder is refused before any line", {{'d', "a.zuc", ""}}, "bogus\n", {}, 12, refused, {"a.zuc/"}},
        {"a device is refused and kept", {{'l', "a.zuc", "/dev/null"}}, "bogus\n", {}, 12, refused,
         {"a.zuc -> /dev/null"}},
        {"a loop of links is refused", {{'l', "a.zuc", "b.zuc"}, {'l', "b.zuc", "a.zuc"}}, "bogus\n", {}, 12, refused,
         {"a.zuc -> b.zuc", "b.zuc -> a.zuc"}},
        {"a name too long for the file system is refused before any line", {}, "bogus\n",
         {"/O", std::string(300, 'x') + ".zuc"}, 12, refused, {}},
        {"a name the file system refuses is refused before any line", {}, "bogus\n", {"/O", "a:b.zuc"}, 12, refused,
         {}, "a:b"},
        {"the longest name it takes", {}, "DIM a\n", {"/O", longest}, 0, "", {longest + ": compiled"}},
        {"a dangling link gets its file", {{'l', "a.zuc", "t.zuc"}}, "DIM a\n", {}, 0, "",
         {"a.zuc -> t.zuc", "t.zuc: compiled"}},
        {"a chain of links ends in a file in their folder",
         {{'d', "sub", ""}, {'l', "sub/l.zuc", "t.zuc"}, {'l', "a.zuc", "sub/l.zuc"}}, "DIM a\n", {}, 0, "",
         {"a.zuc -> sub/l.zuc", "sub/", "sub/l.zuc -> t.zuc", "sub/t.zuc: compiled"}},
        {"a dangling link gets none from a failure", {{'l', "a.zuc", "t.zuc"}}, "bogus\n", {}, 1, bogus,
         {"a.zuc -> t.zuc"}},
        {"a dangling link into no folder is refused", {{'l', "a.zuc", "none/t.zuc"}}, "bogus\n", {}, 12, refused,
         {"a.zuc -> none/t.zuc"}},
        {"an include that is the output stays", {{'f', "defs.qrl", defs}}, useDefs, {"/O", "defs.qrl"}, 12, isInclude,
         {"defs.qrl=" + defs}},
        {"and so does one by a hard link", {{'f', "defs.qrl", defs}, {'h', "a.zuc", "defs.qrl"}}, useDefs, {}, 12,
         isInclude, {"a.zuc=" + defs, "defs.qrl=" + defs}},
        {"a read-only output the user may not write is refused and kept", {{'r', "a.zuc", "old"}}, "DIM a\n", {}, 12,
         refused, {"a.zuc=old"}, "", kUser},
        {"and so with /N", {{'r', "a.zuc", "old"}}, "DIM a\n", {"/N"}, 12, refused, {"a.zuc=old"}, "", kUser},
        {"root's compile replaces a read-only output", {{'r', "a.zuc", "old"}}, "DIM a\n", {}, 0, "",
         {"a.zuc: compiled"}, "", kRoot},
        {"an open the file system refuses takes the earlier output", {{'f', "a.zuc", "old"}}, "DIM a\n", {}, 12,
         refused, {}, ".scrivel-"},
        {"/N keeps the earlier output where the open wrote nothing", {{'f', "a.zuc", "old"}}, "DIM a\n", {"/N"}, 12,
         refused, {"a.zuc=old"}, ".scrivel-"},
    };
    const bool fRoot = geteuid() == 0;
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.what);
        if (tc.who == kRoot && !fRoot) {
            continue;
        }
        // The user's own folder and files, which it may write.
        const int uid = tc.who == kUser && fRoot ? (int)kNobody : -1;
        TempFolder dir;
        for (const Entry &e : tc.before) {
            const std::string path = dir.File(e.name);
            switch (e.kind) {
            case 'f':
                WriteWholeFile(path, e.text);
                break;
            case 'r':
                WriteWholeFile(path, e.text);
                ASSERT_EQ(chmod(path.c_str(), 0444), 0);
                break;
            case 'd':
                ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
                break;
            case 'l':
                ASSERT_EQ(symlink(e.text.c_str(), path.c_str()), 0);
                break;
            case 'h':
                ASSERT_EQ(link(dir.File(e.text).c_str(), path.c_str()), 0);
                break;
            }
        }
        WriteWholeFile(dir.File("a.qrl"), tc.source);
        if (uid >= 0) {
            for (const auto &entry : std::filesystem::recursive_directory_iterator(dir.Path())) {
                ASSERT_EQ(lchown(entry.path().c_str(), (uid_t)uid, (gid_t)uid), 0);
            }
            ASSERT_EQ(chown(dir.Path().c_str(), (uid_t)uid, (gid_t)uid), 0);
        }
        std::vector<std::string> args = {"a.qrl"};
        args.insert(args.end(), tc.options.begin(), tc.options.end());
        SChildResult r = tc.refusedName.empty() ? ScrivelAs(dir, uid, nullptr, "", args)
                                                : ScrivelAs(dir, uid, "FAIL_CREATE_MATCH", tc.refusedName, args);
        EXPECT_EQ(r.mStatus, tc.status);
        EXPECT_EQ(r.mOut, tc.out);
        EXPECT_EQ(Listing(dir), tc.after);
    }
    struct stat s;
    ASSERT_EQ(stat("/dev/null", &s), 0);
    EXPECT_TRUE(S_ISCHR(s.st_mode));
}

// A replaced output keeps the permissions of the file it replaces, but not
// its set-id bits.
TEST(CompileE2E, ReplacedOutputKeepsItsModeButNotSetId)
{
    const std::vector<std::pair<mode_t, mode_t>> cases = {{01640, 01640}, {06755, 0755}, {0600, 0600}};
    for (const auto &[before, after] : cases) {
        SCOPED_TRACE(before);
        TempFolder dir;
        WriteWholeFile(dir.File("a.qrl"), "DIM a\n");
        WriteWholeFile(dir.File("a.zuc"), "old");
        ASSERT_EQ(chmod(dir.File("a.zuc").c_str(), before), 0);
        ASSERT_EQ(Scrivel(dir, {"a.qrl"}).mStatus, 0);
        struct stat s;
        ASSERT_EQ(stat(dir.File("a.zuc").c_str(), &s), 0);
        EXPECT_EQ(s.st_mode & 07777, after);
        EXPECT_NE(ReadWholeFile(dir.File("a.zuc")), "old");
    }
}

// A link to a regular file keeps pointing at the new output.
TEST(CompileE2E, OutputThroughALinkReplacesTheFileItNames)
{
    TempFolder dir;
    ASSERT_EQ(mkdir(dir.File("store").c_str(), 0755), 0);
    WriteWholeFile(dir.File("a.qrl"), "DIM a\na = 1\n");
    ASSERT_EQ(Scrivel(dir, {"a.qrl"}).mStatus, 0);
    const std::string compiled = ReadWholeFile(dir.File("a.zuc"));
    std::filesystem::rename(dir.File("a.zuc"), dir.File("store/a.zuc"));
    WriteWholeFile(dir.File("store/a.zuc"), "old");
    ASSERT_EQ(symlink("store/a.zuc", dir.File("a.zuc").c_str()), 0);
    SChildResult r = Scrivel(dir, {"a.qrl"});
    EXPECT_EQ(r.mStatus, 0) << r.mOut;
    struct stat s;
    ASSERT_EQ(lstat(dir.File("a.zuc").c_str(), &s), 0);
    EXPECT_TRUE(S_ISLNK(s.st_mode));
    EXPECT_EQ(ReadWholeFile(dir.File("store/a.zuc")), compiled);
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
        WriteWholeFile(dir.File("main.qrl"), "#INCLUDE \"defs.qrl\"\nDIM a\na = X\n");
        WriteWholeFile(dir.File("defs.qrl"), defs);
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
        EXPECT_EQ(ReadWholeFile(dir.File("defs.qrl")), defs);
        EXPECT_EQ(Names(dir), expected);
    }
}

// A host that refuses the write (here a file-size limit, which must not
// kill the program) fails the compile: an output that fits the write cache
// when the file is finished, a larger one at the line whose code is the
// first not to reach the host. Nothing is put in place, and the earlier
// output is gone; /N puts what was written in its place.
TEST(CompileE2E, HostWriteFailureFailsTheCompile)
{
    std::string dims;
    for (int i = 0; i < 300; i++) {
        dims += "DIM v" + std::to_string(i) + "\n";
    }
    // Its file is several times the write cache.
    std::string sums = "DIM a\n";
    for (int i = 1; i <= 4000; i++) {
        sums += "a = a + " + std::to_string(i) + "\n";
    }
    const std::string notCompleted = "[ERROR] Compiled file <p.zuc> could not be completed: FSA_MEDIA_FULL\n\n";
    const std::string lineNotWritten =
        Report("a = a + 1819", 0x0403, "TOK_PCODE_WRITE_ERROR", "p.qrl", 1820, "\nSource : a = a + 1819\n       : ^");
    struct Case {
        const char *name;
        std::string source;
        rlim_t limit;
        std::vector<std::string> options;
        int status;
        std::string out;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {"no byte may be written", "DIM a\na = 1\n", 0, {}, 12, notCompleted, {"p.qrl"}},
        {"the end does not fit", dims, 2048, {}, 12, notCompleted, {"p.qrl"}},
        {"the limit is passed midway", sums, 20480, {}, 1, lineNotWritten, {"p.qrl"}},
        {"/N keeps what was written", sums, 20480, {"/N"}, 1, lineNotWritten, {"p.qrl", "p.zuc"}},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        TempFolder dir;
        WriteWholeFile(dir.File("p.qrl"), tc.source);
        WriteWholeFile(dir.File("p.zuc"), "old");
        std::vector<std::string> args = {"p.qrl"};
        args.insert(args.end(), tc.options.begin(), tc.options.end());
        SChildResult r = ScrivelWithFileLimit(dir, tc.limit, args);
        EXPECT_EQ(r.mStatus, tc.status);
        EXPECT_EQ(r.mOut, tc.out);
        EXPECT_EQ(Names(dir), tc.names);
        if (Exists(dir.File("p.zuc"))) {
            const std::string kept = ReadWholeFile(dir.File("p.zuc"));
            EXPECT_NE(kept, "old");
            EXPECT_LE(kept.size(), tc.limit);
        }

        // Without the limit the same source compiles to more than the limit.
        ASSERT_EQ(Scrivel(dir, {"p.qrl"}).mStatus, 0);
        EXPECT_GT(ReadWholeFile(dir.File("p.zuc")).size(), tc.limit);
    }
}

// A file system may report a write error only when the file is closed:
// the compile fails then too, nothing is put in place, and the earlier
// output is gone.
TEST(CompileE2E, OutputCloseFailureFailsTheCompile)
{
    TempFolder dir;
    WriteWholeFile(dir.File("a.qrl"), "DIM a\na = 1\n");
    WriteWholeFile(dir.File("a.zuc"), "old");
    SChildResult r = ScrivelWithShim(dir, "FAIL_FCLOSE_MATCH", "/.scrivel-", {"a.qrl"});
    EXPECT_EQ(r.mStatus, 12);
    EXPECT_EQ(r.mOut, "[ERROR] Compiled file <a.zuc> could not be completed: FSA_FILE_CORRUPT\n\n");
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"a.qrl"}));

    // The same run without the failing close compiles.
    r = Scrivel(dir, {"a.qrl"});
    EXPECT_EQ(r.mStatus, 0) << r.mOut;
    EXPECT_TRUE(Exists(dir.File("a.zuc")));
}

// A read that fails is no end of the file.
TEST(CompileE2E, ReadFaultFailsTheCompile)
{
    std::ifstream mem("/proc/self/mem", std::ios::binary);
    if (!mem) {
        GTEST_SKIP() << "no /proc/self/mem";
    }
    TempFolder dir;
    WriteWholeFile(dir.File("m.qrl"), "#INCLUDE \"/proc/self/mem\"\nDIM a\na = 1\n");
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
            WriteWholeFile(dir.File("m.qrl"), "#INCLUDE \"inc.qrl\"\n");
        }
        WriteWholeFile(dir.File(tc.file), tc.text);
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
        WriteWholeFile(dir.File("b.qrl"), "DIM s$\ns$ = " + literal + "\n");
        SChildResult r = Scrivel(dir, {"b.qrl", "/N"});
        EXPECT_EQ(r.mStatus, 1);
        EXPECT_NE(r.mOut.find("Compile Error: (0x2400) MSC_INVALID_STRING"), std::string::npos) << r.mOut;
        const std::string bytes = ReadWholeFile(dir.File("b.zuc"));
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
        WriteWholeFile(dir.File("e.qrl"), tc.source);
        SChildResult r = Scrivel(dir, {"e.qrl"});
        EXPECT_EQ(r.mStatus, 20);
        EXPECT_EQ(r.mOut, "[ERROR] Unexpected end of file encountered: " + tc.name + " \n\n");
        EXPECT_EQ(Names(dir), (std::vector<std::string>{"e.qrl"}));
    }
}

TEST(CompileE2E, NameCollisionPrintsItsAdvice)
{
    TempFolder dir;
    WriteWholeFile(dir.File("c.qrl"), "DIM Count\nDIM COUNT\n");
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
