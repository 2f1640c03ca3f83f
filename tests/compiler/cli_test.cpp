/*
 * Runs the compiler executable as a child process in temporary folders and checks its standard
 * output, exit status and the files it leaves. The runs cover usage and information printing,
 * option errors, the self-copy, output names, the wait for a key and output that cannot be
 * written. Expected texts such as kUsage and kBanner are compared whole, so any change to the
 * program's wording must be made here too. Some runs go through bash to redirect output or set a
 * file-size limit first. The last tests call ScrivelExitStatus, RemoveRegularFileIfSame,
 * FileIdOfName and SplitPath directly.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../core/childprocess.h"
#include "../testfiles.h"
#include "scrivel.h"
#include "scrivelfiles.h"

namespace {

// Printed alone for no arguments, and after any error message for option errors; every character,
// spaces included, is compared.
const std::string kUsage =
    "\n"
    "Usage::\n"
    "   Scrivel scriptfilename <MoreOptions>\n"
    "   where <MoreOptions> are:\n"
    "      .            : just a place holder - ignored\n"
    "      /f foldername: Foldername for copy file via /copy argument\n"
    "      /copy        : Copy exe to a descriptive suffixed name file\n"
    "                       Where suffix = mmmm_hhhh_hhhh and mmmm is module name\n"
    "                       and hhhh hhhh is a crc using hex digits\n"
    "      /h formatstring : Print hash info using formatstring in printf\n"
    "      /H           : Simulate 'AT i 13' output for lang hash value\n"
    "      /I           : Print Info (1st argument must be .)\n"
    "      /list        : Disassemble and list the file\n"
    "      /loadlist    : list the file as AT+FWRH lines\n"
    "      /llbytes nn  : loadlist will print nn bytes per AT+FWRH\n"
    "      /ll filename : for loadlist AT+DEL,AT+FOW prepended and AT+FCL postpended\n"
    "      /N           : Do not delete output file on error\n"
    "      /O filename  : Filename for output file, otherwise .zuc extension\n"
    "      /X           : Add suffix (see /copy) to compiled output filename \n"
    "      /V           : List while compiling\n"
    "      /W           : On exit wait for user ack if failed to compile\n"
    "      /Y filename  : Compiled Factory Default Script filename\n"
    "\n";

// Output of /I; the hash halves 0x4FDF and 0xBE77 reappear in the /H, /h, /copy and /X
// expectations.
const std::string kBanner =
    "Pellark Cross Compiler\n"
    "PLATFORM       : VN744_AU\n"
    "VERSION_ATI3   : 102.6.1.0\n"
    "VERSION_SCRIPT : 2.0\n"
    "LANGUAGE_HASH  : 4FDF BE77\n"
    "\n";

// Name the self-copy gets; /X puts the same suffix after the output file's base name.
const std::string kCopyName = "Scriv_VN744_AU_4FDF_BE77";

// Runs the executable with the temporary folder as its working directory, feeding input on
// standard input.
SChildResult RunScrivel(const TempFolder &dir, const std::vector<std::string> &args, const std::string &input = "")
{
    return RunProgram(SCRIVEL_EXE, dir.Path(), args, input);
}

// Runs scrivel through a shell line that sets up its standard output and
// limits; the shell's own standard output (and scrivel's standard error)
// is what comes back.
SChildResult RunScrivelShell(const TempFolder &dir, const std::string &setup, const std::vector<std::string> &args,
                             const std::string &redirect)
{
    // bash runs the -c script with SCRIVEL_EXE as $0 and the args as $@. Because 2>&1 comes before
    // the redirect, standard error joins the pipe back to the test while standard output goes
    // where redirect sends it. exec makes scrivel's status the result.
    std::vector<std::string> shellArgs = {"-c", setup + " exec \"$0\" \"$@\" 2>&1 " + redirect, SCRIVEL_EXE};
    shellArgs.insert(shellArgs.end(), args.begin(), args.end());
    return RunProgram("/bin/bash", dir.Path(), shellArgs);
}

bool IsLink(const std::string &path)
{
    struct stat sInfo;
    // lstat inspects the link itself rather than what it points to.
    return lstat(path.c_str(), &sInfo) == 0 && S_ISLNK(sInfo.st_mode);
}

TEST(ScrivelCli, NoArgumentPrintsUsageAndExits1)
{
    TempFolder dir;
    SChildResult r = RunScrivel(dir, {});
    // No arguments at all give the usage and status 1, unlike option errors, which give 232.
    EXPECT_EQ(r.mOut, kUsage);
    EXPECT_EQ(r.mStatus, 1);
}

TEST(ScrivelCli, InformationPrints)
{
    TempFolder dir;
    struct Case {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{".", "/I"}, kBanner},
        {{"/I"}, kBanner},
        {{".", "/H"}, "\nat i 13\n10\t13\t4FDF BE77 \r\n00\r"},
        {{".", "/h", "%04X-%04X"}, "4FDF-BE77\n"},
        {{".", "/h", "100%% %x %5u"}, "100% 4fdf 48759\n"},
        {{".", "/h", "%#06x"}, "0x4fdf\n"},
        {{".", "/h", "%-6.5d|"}, "20447 |\n"},
        // The widest field there may be.
        {{".", "/h", "%64d|%.64X"}, std::string(59, ' ') + "20447|" + std::string(60, '0') + "BE77\n"},
        {{".", "/h", "no conversion"}, "no conversion\n"},
        // Anything but plain integer conversions, or more than two of
        // them, is printed as plain text.
        {{".", "/h", "%s"}, "%s\n"},
        {{".", "/h", "%p %n"}, "%p %n\n"},
        {{".", "/h", "%x %x %x"}, "%x %x %x\n"},
        {{".", "/h", "%lx"}, "%lx\n"},
        {{".", "/h", "%*d"}, "%*d\n"},
        {{".", "/h", "50%"}, "50%\n"},
        // The last mode option read decides.
        {{".", "/H", "/I"}, kBanner},
        {{".", "/I", ".", "/h", "%X"}, "4FDF\n"},
    };
    // /h gets the two hash halves in order: %X of 0x4FDF prints 4FDF, %5u of 0xBE77 prints 48759,
    // and %64d pads 20447 with 59 spaces to width 64.
    for (const Case &c : cases) {
        SChildResult r = RunScrivel(dir, c.args);
        EXPECT_EQ(r.mOut, c.out) << c.args.back();
        EXPECT_EQ(r.mStatus, 0) << c.args.back();
    }
}

TEST(ScrivelCli, OptionErrorsPrintUsage)
{
    TempFolder dir;
    WriteWholeFile(dir.File("a.qrl"), "DIM a\n");
    // Printed ahead of the usage when a /h width or precision exceeds 64, however large the
    // number.
    const std::string kTooWide = "\nScrivel: A /h field may be at most 64 characters wide\n";
    // 300 characters, over the 259 that the folder and first-argument checks allow.
    std::string longName(300, 'a');
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string before; // printed ahead of the usage text
    } cases[] = {
        {{"/v"}, 232, ""},                      // 1000: options match with case
        {{".", "/list", "/bogus"}, 232, ""},    // 1000
        {{"missing.qrl", "/I"}, 232, ""},      // a missing file is read as an option
        {{".", "/llbytes"}, 233, ""},           // 1001
        {{".", "/h"}, 233, ""},                 // 1001 although the mode was set
        {{".", "/f"}, 235, ""},                 // 1003
        {{".", "/ll"}, 236, ""},                // 1004
        {{".", "/O"}, 236, ""},                 // 1004
        {{".", "/Y", "factory.zuc"}, 26, ""},   // 1050
        // 1000 also when the name built from /O and /X is too long.
        {{"a.qrl", "/O", std::string(250, 'o'), "/X"}, 232, "\nScrivel: Output file name is longer than 259 characters\n"},
        // 1002: a /h field beyond the documented width, however large.
        {{".", "/h", "%65d"}, 234, kTooWide},
        {{".", "/h", "%.65x"}, 234, kTooWide},
        {{".", "/h", "%x %100000d"}, 234, kTooWide},
        {{".", "/h", "%2147483648d"}, 234, kTooWide},
        {{".", "/f", longName}, 232, "\nScrivel: The /f folder is longer than 259 characters\n"},
        {{longName, "/I"}, 232, "\nScrivel: The first argument is longer than 259 characters\n"},
    };
    // Each failure prints its message, if any, then the usage, and exits with the low byte of its
    // code; 1000, for example, gives 232.
    for (const Case &c : cases) {
        SChildResult r = RunScrivel(dir, c.args);
        EXPECT_EQ(r.mOut, c.before + kUsage) << c.args.back();
        EXPECT_EQ(r.mStatus, c.status) << c.args.back();
    }
}

// With no usable source these modes end in code 500, status 244; a lone /loadlist is itself taken
// as the source name.
TEST(ScrivelCli, ModesNeedingAFileReport500WithoutUsage)
{
    TempFolder dir;
    for (std::vector<std::string> args : {std::vector<std::string>{"."}, {".", "/list"}, {"/loadlist"}, {".", "/V"}}) {
        SChildResult r = RunScrivel(dir, args);
        EXPECT_EQ(r.mOut, "\nScrivel: Source file <" + args[0] + "> does not exist\n") << args.back();
        EXPECT_EQ(r.mStatus, 244) << args.back(); // 500
    }
}

TEST(ScrivelCli, AFolderIsNoSourceFile)
{
    TempFolder dir;
    mkdir(dir.File("sub").c_str(), 0755);
    SChildResult r = RunScrivel(dir, {"sub", "/I"});
    EXPECT_EQ(r.mOut, kUsage); // "sub" is then read as an option
    EXPECT_EQ(r.mStatus, 232);
}

TEST(ScrivelCli, WaitOnFailureReadsOneKey)
{
    TempFolder dir;
    const std::string missing = "\nScrivel: Source file <.> does not exist\n";
    // A key, then an input that is already closed: neither hangs.
    for (const std::string &input : {std::string("x"), std::string()}) {
        SChildResult r = RunScrivel(dir, {".", "/W"}, input);
        EXPECT_EQ(r.mOut, missing + "\nHit any key to exit\n");
        EXPECT_EQ(r.mStatus, 244);
    }
    // A run that succeeds prints no prompt and needs no input.
    SChildResult ok = RunScrivel(dir, {".", "/W", "/I"});
    EXPECT_EQ(ok.mOut, kBanner);
    EXPECT_EQ(ok.mStatus, 0);
}

// The copy lands in the working folder as ./Scriv_VN744_AU_4FDF_BE77, with mode 0755 and the same
// bytes as the executable.
TEST(ScrivelCli, CopyMakesAnExecutableTwin)
{
    TempFolder dir;
    SChildResult r = RunScrivel(dir, {".", "/list", "/copy"});
    EXPECT_EQ(r.mOut, kBanner + "\nFile <./" + kCopyName + "> has been created\n");
    EXPECT_EQ(r.mStatus, 0);
    struct stat sInfo;
    ASSERT_EQ(stat(dir.File(kCopyName).c_str(), &sInfo), 0);
    EXPECT_EQ(sInfo.st_mode & 0777, 0755u);
    EXPECT_EQ(ReadWholeFile(dir.File(kCopyName)), ReadWholeFile(SCRIVEL_EXE));

    // The copy is a working program.
    SChildResult twin = RunProgram(dir.File(kCopyName), dir.Path(), {".", "/H"});
    EXPECT_EQ(twin.mStatus, 0);
}

TEST(ScrivelCli, CopyFolderIsRelativeToTheSource)
{
    TempFolder dir;
    mkdir(dir.File("src").c_str(), 0755);
    mkdir(dir.File("src/out").c_str(), 0755);
    WriteWholeFile(dir.File("src/a.qrl"), "\n");
    // /f is joined to the source's folder, so out resolves to src/out while the message shows only
    // out/.
    SChildResult r = RunScrivel(dir, {"src/a.qrl", "/f", "out", "/copy"});
    EXPECT_EQ(r.mOut, kBanner + "\nFile <out/" + kCopyName + "> has been created\n");
    EXPECT_EQ(r.mStatus, 0);
    EXPECT_EQ(ReadWholeFile(dir.File("src/out/" + kCopyName)), ReadWholeFile(SCRIVEL_EXE));

    // An empty folder is the source's own, never the root.
    r = RunScrivel(dir, {"src/a.qrl", "/f", "", "/copy"});
    EXPECT_EQ(r.mOut, kBanner + "\nFile <" + kCopyName + "> has been created\n");
    EXPECT_EQ(r.mStatus, 0);
    EXPECT_EQ(ReadWholeFile(dir.File("src/" + kCopyName)), ReadWholeFile(SCRIVEL_EXE));
}

TEST(ScrivelCli, CopyIntoAMissingFolderFails)
{
    TempFolder dir;
    // Creating the copy fails with code 2000, exit status 208, and no usage.
    SChildResult r = RunScrivel(dir, {".", "/f", "nowhere", "/copy"});
    EXPECT_EQ(r.mOut, "\nCopy file <nowhere/" + kCopyName + "> could not be created\n");
    EXPECT_EQ(r.mStatus, 208); // 2000
}

// The output always lands in the source's folder, whatever folder /O names.
TEST(ScrivelCli, OutputFileNames)
{
    struct Case {
        std::vector<std::string> options;
        std::string output;
    } cases[] = {
        {{}, "a.zuc"},
        {{"/O", "elsewhere/x.zuc"}, "x.zuc"},
        {{"/O", "out"}, "out"},
        {{"/O", "a.bin", "/X"}, "a_VN744_AU_4FDF_BE77.bin"},
        {{"/X"}, "a_VN744_AU_4FDF_BE77.zuc"},
        {{"/O", "/V"}, "/V"}, // a value is taken whatever it looks like
    };
    for (const Case &c : cases) {
        // Each row gets a fresh folder, so no earlier output file can satisfy the check.
        TempFolder dir;
        mkdir(dir.File("sub").c_str(), 0755);
        WriteWholeFile(dir.File("sub/a.qrl"), "DIM a\na = 1\n");
        std::vector<std::string> args = {"sub/a.qrl"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        SChildResult r = RunScrivel(dir, args);
        EXPECT_EQ(r.mStatus, 0) << c.output;
        // /O takes /V as its file name, and only the last part, V, is kept under sub.
        if (c.output == "/V") {
            EXPECT_TRUE(std::filesystem::exists(dir.File("sub/V"))) << "/O /V";
            continue;
        }
        EXPECT_TRUE(std::filesystem::exists(dir.File("sub/" + c.output))) << c.output;
        // A folder named in /O is not created.
        EXPECT_FALSE(std::filesystem::exists(dir.File("sub/elsewhere"))) << c.output;
    }
}

TEST(ScrivelCli, WaitAfterAFailedCompileOnly)
{
    TempFolder dir;
    WriteWholeFile(dir.File("bad.qrl"), "bogus bogus\n");
    WriteWholeFile(dir.File("good.qrl"), "DIM a\n");
    SChildResult bad = RunScrivel(dir, {"bad.qrl", "/W"});
    EXPECT_EQ(bad.mStatus, 1);
    // 21 is the length of the prompt with its two newlines, which ends the output after the
    // compile errors.
    EXPECT_EQ(bad.mOut.substr(bad.mOut.size() - 21), "\nHit any key to exit\n");
    SChildResult good = RunScrivel(dir, {"good.qrl", "/W"});
    EXPECT_EQ(good.mStatus, 0);
    // A successful compile prints nothing.
    EXPECT_EQ(good.mOut, "");
}

TEST(ScrivelCli, ExitStatusKeepsFailuresNonZero)
{
    // The exit status is the low byte of the code: 1000 = 0x3E8 gives 0xE8 = 232. A non-zero code
    // with a zero low byte, such as 0x0100 or 0x0400, gives 255, so it never reads as success.
    struct Case {
        UI16 code;
        int status;
    } cases[] = {
        {0, 0}, {1, 1}, {20, 20}, {500, 244}, {1000, 232}, {1001, 233}, {1003, 235},
        {1002, 234}, {1004, 236}, {1050, 26}, {2000, 208}, {3000, 184}, {0x0100, 255}, {0x0400, 255}, {0x047A, 0x7A},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ScrivelExitStatus(c.code), c.status) << c.code;
    }
}

} // namespace

namespace {

// Whatever a mode prints, output that did not reach its file is a failure
// (3000) and never a success.
TEST(ScrivelCli, UnwrittenStandardOutputFails)
{
    // The test needs /dev/full, where every write fails, and is skipped without it.
    if (access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    TempFolder dir;
    WriteWholeFile(dir.File("p.qrl"), "DIM a\na = 1\n");
    // Compiling first makes p.zuc for the /loadlist and /list rows.
    ASSERT_EQ(RunScrivel(dir, {"p.qrl"}).mStatus, 0);
    const std::string kMessage = "Scrivel: Standard output could not be written whole\n";
    const std::vector<std::vector<std::string>> cases = {
        {"p.zuc", "/loadlist", "/ll", "app"},
        {"p.zuc", "/list"},
        {".", "/I"},
        {".", "/H"},
        {".", "/h", "%X"},
        {"p.qrl", "/V"},
    };
    for (const std::vector<std::string> &args : cases) {
        SCOPED_TRACE(args[1]);
        // Standard output goes to /dev/full while standard error still reaches the test, so the
        // message is all that comes back.
        SChildResult r = RunScrivelShell(dir, "", args, "> /dev/full");
        EXPECT_EQ(r.mStatus, 184); // 3000
        EXPECT_EQ(r.mOut, kMessage);
    }
    // A failure keeps its own code.
    SChildResult r = RunScrivelShell(dir, "", {"missing.zuc", "/list"}, "> /dev/full");
    EXPECT_EQ(r.mStatus, 232);
    EXPECT_EQ(r.mOut, kMessage);
}

// A load list cut short by a file-size limit is no load list.
TEST(ScrivelCli, LoadListCutByAFileLimitFails)
{
    TempFolder dir;
    std::string data;
    // 3000 bytes of varying values, so the load list is longer than the limit below.
    for (int i = 0; i < 3000; i++) {
        data += (char)(i * 7);
    }
    WriteWholeFile(dir.File("b.zuc"), data);
    // bash counts ulimit -f in 1024-byte blocks, so the list file stops at 2048 bytes, before the
    // closing AT+FCL line.
    SChildResult r = RunScrivelShell(dir, "ulimit -f 2 &&", {"b.zuc", "/loadlist", "/ll", "app"}, "> ll.txt");
    EXPECT_EQ(r.mStatus, 184);
    EXPECT_EQ(r.mOut, "Scrivel: Standard output could not be written whole\n");
    const std::string list = ReadWholeFile(dir.File("ll.txt"));
    EXPECT_EQ(list.size(), 2048u);
    EXPECT_EQ(list.find("AT+FCL"), std::string::npos);
}

// A failed self-copy removes only a file that it made itself.
TEST(ScrivelCli, FailedCopyRemovesOnlyWhatItCreated)
{
    if (access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    TempFolder dir;
    ASSERT_EQ(mkdir(dir.File("full").c_str(), 0755), 0);
    const std::string copy = dir.File("full/" + kCopyName);
    // The copy's name is a link to /dev/full, so opening it succeeds and writing fails.
    ASSERT_EQ(symlink("/dev/full", copy.c_str()), 0);
    SChildResult r = RunScrivel(dir, {".", "/f", "full", "/copy"});
    EXPECT_EQ(r.mStatus, 208);
    EXPECT_EQ(r.mOut, "\nCopy file <full/" + kCopyName + "> could not be written\n");
    // The file was not made by this run, so the link survives.
    EXPECT_TRUE(IsLink(copy));

    // Cut short by a file-size limit: a new copy goes, an old file stays.
    TempFolder limited;
    // 64 blocks of 1024 bytes, which must be smaller than the executable for these expectations to
    // hold.
    const std::string setup = "ulimit -f 64 &&";
    r = RunScrivelShell(limited, setup, {".", "/copy"}, "");
    EXPECT_EQ(r.mStatus, 208);
    EXPECT_EQ(r.mOut, "\nCopy file <./" + kCopyName + "> could not be written\n");
    // The copy this run created is removed after the cut-short write.
    EXPECT_FALSE(std::filesystem::exists(limited.File(kCopyName)));
    WriteWholeFile(limited.File(kCopyName), "old");
    r = RunScrivelShell(limited, setup, {".", "/copy"}, "");
    EXPECT_EQ(r.mStatus, 208);
    // A file that was there before the run is left in place even though the copy failed.
    EXPECT_TRUE(std::filesystem::exists(limited.File(kCopyName)));
}

// The one rule for removing a file after a failure.
TEST(ScrivelFiles, OnlyTheKnownRegularFileIsRemoved)
{
    TempFolder dir;
    const std::string made = dir.File("made");
    WriteWholeFile(made, "x");
    // Identity of made, taken while it is a regular file; a later removal must match it.
    const SFileId sMade = FileIdOfName(made.c_str());
    ASSERT_TRUE(sMade.mfValid);

    const std::string link = dir.File("link");
    ASSERT_EQ(symlink("made", link.c_str()), 0);
    EXPECT_FALSE(RemoveRegularFileIfSame(link.c_str(), sMade)); // the link leads to it, but is none
    EXPECT_TRUE(IsLink(link));

    // Another regular file, an invalid identity and a folder, even with its own identity, are all
    // refused.
    const std::string other = dir.File("other");
    WriteWholeFile(other, "y");
    EXPECT_FALSE(RemoveRegularFileIfSame(other.c_str(), sMade));
    EXPECT_FALSE(RemoveRegularFileIfSame(made.c_str(), SFileId{false, 0, 0}));
    ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0755), 0);
    EXPECT_FALSE(RemoveRegularFileIfSame(dir.File("folder").c_str(), FileIdOfName(dir.File("folder").c_str())));
    EXPECT_TRUE(std::filesystem::exists(other));
    EXPECT_TRUE(std::filesystem::exists(dir.File("folder")));

    // Only the regular file whose identity matches is removed, and the call reports true.
    EXPECT_TRUE(RemoveRegularFileIfSame(made.c_str(), sMade));
    EXPECT_FALSE(std::filesystem::exists(made));
}

TEST(ScrivelFiles, PathsSplitIntoFolderBaseAndExtension)
{
    struct Case {
        const char *path;
        std::string folder, base, ext;
    } cases[] = {
        {"a.qrl", "", "a", ".qrl"},
        {"sub/dir/a.b.zuc", "sub/dir/", "a.b", ".zuc"},
        {"dir.d/out", "dir.d/", "out", ""},
        {"/abs/", "/abs/", "", ""},
        {".hidden", "", "", ".hidden"},
    };
    for (const Case &c : cases) {
        // The folder keeps its trailing slash, and the extension starts at the base's last dot
        // with the dot included; a name starting with a dot is all extension, as .hidden shows.
        SPathParts p = SplitPath(c.path);
        EXPECT_EQ(std::string(p.mpFolder, p.mnFolderLen), c.folder) << c.path;
        EXPECT_EQ(std::string(p.mpBase, p.mnBaseLen), c.base) << c.path;
        EXPECT_EQ(std::string(p.mpExt, p.mnExtLen), c.ext) << c.path;
    }
}

} // namespace
