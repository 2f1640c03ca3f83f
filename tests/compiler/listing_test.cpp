/*
 * Runs the compiler with /list on compiled files and compares the printed listing with expected
 * text built here, word by word. Helpers write 16-bit words low byte first into a temporary
 * folder, run the program, and keep its output from the first star banner on, so each test sees
 * only the header, one line per word, and the footer. Expected lines share one layout: a
 * four-digit hex address, the word in hex and decimal, then either an instruction name or two
 * characters and an optional note. Other tests call ListCompiledFile in a child process to check
 * error text and result codes, and list every example script to check that its listing covers the
 * whole file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../core/childprocess.h"
#include "../testfiles.h"
#include "listing.h"
#include "resultcodes.h"

namespace {

// The banner line opens and closes both the header and the footer. List also looks for its first
// occurrence to find where the listing starts.
const std::string kStars = "**************************************************************\n";

std::string Header(const std::string &name)
{
    return kStars + "Compiled file <" + name + "> ...\n" + kStars;
}

// Callers pass a byte count, which is twice the number of words listed. For example, the 25 words
// of the DIM file give 50.
std::string Footer(size_t bytes)
{
    return kStars + "File size <" + std::to_string(bytes) + "> bytes\n" + kStars + "\n";
}

// Each word is written low byte first, so 0x50fb becomes the bytes fb 50. The expected character
// columns rely on this order.
void WriteWords(const std::string &path, const std::vector<UI16> &words)
{
    std::string bytes;
    for (UI16 w : words) {
        bytes += (char)(w & 0xFF);
        bytes += (char)(w >> 8);
    }
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the program reads it.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Pairs bytes back into little-endian words. A trailing odd byte is dropped because the loop needs
// both i and i+1 inside the string.
std::vector<UI16> Words(const std::string &bytes)
{
    std::vector<UI16> words;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        words.push_back((UI16)((UI8)bytes[i] | ((UI8)bytes[i + 1] << 8)));
    }
    return words;
}

SChildResult RunScrivel(const TempFolder &dir, const std::vector<std::string> &args)
{
    return RunProgram(SCRIVEL_EXE, dir.Path(), args);
}

// The listing of a file in dir, from its banner on (the program's own
// banner before it is left out).
struct SListed {
    // Output from the first banner on. If no banner was printed, this holds the whole output, so
    // the comparison fails visibly instead of cutting an empty string.
    std::string mText;
    // Process exit status, which keeps only the low byte of a result code.
    int mStatus;
};

SListed List(const TempFolder &dir, const std::string &name)
{
    SChildResult r = RunScrivel(dir, {name, "/list"});
    // With no banner, npos selects the whole output rather than passing npos to substr.
    size_t nStart = r.mOut.find(kStars);
    return {nStart == std::string::npos ? r.mOut : r.mOut.substr(nStart), r.mStatus};
}

// Always writes x.zuc, so each call replaces the file left by the previous case in the same
// folder.
SListed ListWords(const TempFolder &dir, const std::vector<UI16> &words)
{
    WriteWords(dir.File("x.zuc"), words);
    return List(dir, "x.zuc");
}

// The program's language hash words, as its banner shows them.
std::vector<UI16> ProgramHash()
{
    // A fresh folder is used because /I needs no input file.
    TempFolder dir;
    std::string out = RunScrivel(dir, {"/I"}).mOut;
    unsigned a = 0, b = 0;
    size_t n = out.find("LANGUAGE_HASH  : ");
    // On a missing or malformed hash line the test is marked failed but zeros are still returned,
    // so callers keep running and show their own mismatches.
    if (n == std::string::npos || sscanf(out.c_str() + n, "LANGUAGE_HASH  : %4x %4x", &a, &b) != 2) {
        ADD_FAILURE() << out;
    }
    return {(UI16)a, (UI16)b};
}

// The listing of the one-line script "DIM a" compiled as t.zuc.
std::string DimListing()
{
    // The hash words come from the program's banner at run time, so the expected listing matches
    // whatever build is under test.
    std::vector<UI16> hash = ProgramHash();
    char aHash[2][64];
    for (int i = 0; i < 2; ++i) {
        UI16 w = hash[i];
        // Bytes outside printable ASCII 32..126 show as spaces. The high byte is printed before
        // the low byte, the same order as the listing's two character columns.
        auto ch = [](int c) { return (c >= 32 && c <= 126) ? (char)c : ' '; };
        // i is 0 or 1, so the addresses come out as 0007 and 0008, the two hash words of the
        // header.
        snprintf(aHash[i], sizeof(aHash[i]), "000%d:   0x%04x (%5d) %c%c", 7 + i, w, w, ch(w >> 8), ch(w & 0xFF));
    }
    // The header's size word 0x0019 is 25, the word count, and the footer's 50 is its byte count.
    // The bracketed text shows every byte of the string constant, including the length word, low
    // byte first, with dots for unprintable bytes.
    return Header("t.zuc") +
           "0000: 0x90fe          [HEADER] (254)\n"
           "0001:   0x0200 (  512)         ;Version\n"
           "0002:   0x0019 (   25)         ;Pcode File Size\n"
           "0003:   0x0002 (    2)         ;Simple Global Block\n"
           "0004:   0x0000 (    0)         ;Complex Global Block\n"
           "0005:   0x0010 (   16)         ;First Var DECLARE offset\n"
           "0006:   0xffff (65535)         ;First Label offset\n" +
           aHash[0] + "      ;Language Hash word[0]\n" + aHash[1] + "      ;Language Hash word[1]\n" +
           "0009: 0x10fc          [SCRIPTNAME] (252)\n"
           "000a: 0x50fb          [STRCONST] (251)\n"
           "000b:   0x0005 (    5)   \n"
           "000c:   0x2e54 (11860) .T\n"
           "000d:   0x555a (21850) UZ\n"
           "000e:   0x0043 (   67)  C      [..T.ZUC.]\n"
           "\n"
           "000f: 0x1001          [STATEMENT] (  1)\n"
           "0010: 0x6080          [DIM] (128)\n"
           "0011:   0xffff (65535)         ;Offset To Next Var\n"
           "0012:   0xf5a3 (62883)         ;Search Hash\n"
           "0013:   0x0000 (    0)         ;Address Offset into memory block\n"
           "0014:   0x0004 (    4)         ;Variable type : SLONG\n"
           "0015:   0x0001 (    1)         ;Array Length\n"
           "\n"
           "0016: 0x1001          [STATEMENT] (  1)\n"
           "0017: 0x10fd          [END] (253)\n"
           "0018: 0x10f5          [ENDIMM] (245)\n" +
           Footer(50);
}

TEST(Listing, CompiledFileListsEveryWordWithItsFields)
{
    TempFolder dir;
    std::ofstream(dir.File("t.qrl")) << "DIM a\n";
    // ASSERT stops the test here, because listing needs the t.zuc that this compile writes.
    ASSERT_EQ(RunScrivel(dir, {"t.qrl"}).mStatus, 0);
    SListed l = List(dir, "t.zuc");
    EXPECT_EQ(l.mText, DimListing());
    EXPECT_EQ(l.mStatus, 0);
}

// A file made for another language version stops at the header word that
// differs; the footer counts only the words listed.
TEST(Listing, HashMismatchStopsAtTheDifferingWord)
{
    TempFolder dir;
    std::ofstream(dir.File("t.qrl")) << "DIM a\n";
    ASSERT_EQ(RunScrivel(dir, {"t.qrl"}).mStatus, 0);
    // The compiled bytes are read back as words so that a single header word can be altered.
    std::vector<UI16> good = Words(ReadWholeFile(dir.File("t.zuc")));
    // There are 25 words, matching the last address 0x18 in DimListing plus one.
    ASSERT_EQ(good.size(), 25u);
    std::string full = DimListing();
    struct Case {
        size_t word;
        std::string label;
        std::string message;
    } cases[] = {
        {7, ";Language Hash word[0]", "\nERROR: First Hash Word Mismatch\n"},
        {8, ";Language Hash word[1]", "\nERROR: Second Hash Word Mismatch\n"},
    };
    for (const Case &c : cases) {
        std::vector<UI16> words = good;
        // Toggling one bit of the high byte makes this word differ from the program's own hash
        // word.
        words[c.word] ^= 0x0100;
        WriteWords(dir.File("t.zuc"), words);
        SListed l = List(dir, "t.zuc");
        // Everything before the changed word's line is as in the good file.
        std::string before = full.substr(0, full.find(c.word == 7 ? "0007:" : "0008:"));
        char aLine[80];
        UI16 w = words[c.word];
        // Built with the same format as DimListing's hash lines, but from the altered value.
        snprintf(aLine, sizeof(aLine), "000%zu:   0x%04x (%5d) ", c.word, w, w);
        std::string line = aLine;
        line += (char)(((w >> 8) >= 32 && (w >> 8) <= 126) ? (w >> 8) : ' ');
        line += (char)(((w & 0xFF) >= 32 && (w & 0xFF) <= 126) ? (w & 0xFF) : ' ');
        // The footer counts only the words listed up to and including the changed one. For word 7
        // that is 8 words, or 16 bytes.
        std::string expected = before + line + "      " + c.label + c.message + Footer(2 * (c.word + 1));
        // Only a prefix of the expected length is compared, so output after the footer is not
        // checked.
        EXPECT_EQ(l.mText.substr(0, expected.size()), expected) << c.word;
        // The exit status holds only the low byte of the result code, hence the mask.
        EXPECT_EQ(l.mStatus, TOK_HASH_MISMATCH & 0xFF);
    }
}

TEST(Listing, ShortAndOddFiles)
{
    TempFolder dir;
    struct Case {
        std::string bytes;
        std::string body;
        size_t size;
    } cases[] = {
        {"", "", 0},
        {std::string("\x01\x10\x7f", 3), "\n0000: 0x1001          [STATEMENT] (  1)\n", 2},
        // Ends inside an instruction: what is there is listed, and no more.
        {std::string("\xfb\x50\x05\x00", 4), "0000: 0x50fb          [STRCONST] (251)\n0001:   0x0005 (    5)   \n", 4},
        {std::string("\xfb\x00", 2), "0000: 0x00fb          [STRCONST] (251)\n", 2},
    };
    for (const Case &c : cases) {
        // Binary mode writes the case bytes exactly as given, including zero bytes.
        std::ofstream(dir.File("x.zuc"), std::ios::binary) << c.bytes;
        SListed l = List(dir, "x.zuc");
        // The streamed byte count identifies the failing case.
        EXPECT_EQ(l.mText, Header("x.zuc") + c.body + Footer(c.size)) << c.bytes.size();
        EXPECT_EQ(l.mStatus, 0);
    }
}

TEST(Listing, StringConstantsShowTheirBytesAsText)
{
    TempFolder dir;
    // In the words used across these tests, the top four bits of an instruction word equal its
    // length in words (5 here). The bracketed text covers bytes from the length word on: 05 00 48
    // 45 4C 4C 4F 00 show as ..HELLO.
    SListed l = ListWords(dir, {0x50fb, 5, 'H' | ('E' << 8), 'L' | ('L' << 8), 'O'});
    EXPECT_EQ(l.mText, Header("x.zuc") +
                           "0000: 0x50fb          [STRCONST] (251)\n"
                           "0001:   0x0005 (    5)   \n"
                           "0002:   0x4548 (17736) EH\n"
                           "0003:   0x4c4c (19532) LL\n"
                           "0004:   0x004f (   79)  O      [..HELLO.]\n" +
                           Footer(10));

    // Long form: the length word counts itself; the character count shows
    // as text when it is printable (40 is '(').
    std::vector<UI16> words = {0x00fb, 22, 40};
    // The text starts with the two bytes of the count word 40 (0x28, 0x00), shown as '(' and a
    // dot.
    std::string text = "(.";
    for (int i = 0; i < 20; ++i) {
        words.push_back((UI16)(('a' + i) | (('A' + i) << 8)));
        text += (char)('a' + i);
        text += (char)('A' + i);
    }
    // The file holds 23 words, and the length 22 counts every word after the instruction word. The
    // length line uses its own layout with the decimal in parentheses.
    l = ListWords(dir, words);
    EXPECT_NE(l.mText.find("0001: 0x0016   (   22)\n0002:   0x0028 (   40)  (\n"), std::string::npos);
    // The last operand, at address 0x16 = 22, pairs 'a'+19 and 'A'+19, giving 0x5474. The footer
    // is 46 bytes.
    EXPECT_NE(l.mText.find("0016:   0x5474 (21620) Tt      [" + text + "]\n" + Footer(2 * words.size())),
              std::string::npos);
}

// One long-form instruction may span the whole file: its text holds every
// operand byte.
TEST(Listing, LongFormSpanningTheFileKeepsAllItsText)
{
    TempFolder dir;
    // The length 0xffff covers itself plus 0xfffe operands, so the file has 0x10000 words and the
    // footer reports 131072 bytes.
    std::vector<UI16> words = {0x00fb, 0xffff};
    std::string text;
    for (UI32 i = 0; i < 0xfffe; ++i) {
        UI8 lo = (UI8)(32 + i % 95);
        // Every seventh word gets an unprintable high byte, so the bracketed text mixes dots with
        // 'x' throughout.
        UI8 hi = (UI8)(i % 7 == 0 ? 0x01 : 'x');
        words.push_back((UI16)(lo | (hi << 8)));
        text += (char)lo;
        text += hi == 'x' ? 'x' : '.';
    }
    SListed l = ListWords(dir, words);
    EXPECT_EQ(l.mStatus, 0);
    std::string tail = "      [" + text + "]\n" + Footer(2 * words.size());
    ASSERT_GE(l.mText.size(), tail.size());
    // Only the tail is compared. It holds the full bracketed text of all 0xfffe operand words
    // followed by the footer.
    EXPECT_EQ(l.mText.substr(l.mText.size() - tail.size()), tail);
}

// A long-form length word of 0 or 1 leaves no operand: the next word is an
// instruction again.
TEST(Listing, LongFormLengthOfZeroOrOneHasNoOperands)
{
    TempFolder dir;
    for (UI16 n : {0, 1}) {
        // Three words, so the footer shows 6 bytes. END at word 2 must be read as an instruction,
        // not as an operand.
        SListed l = ListWords(dir, {0x00fb, n, 0x10fd});
        char aLen[40];
        snprintf(aLen, sizeof(aLen), "0001: 0x%04x   (%5d)\n", n, n);
        EXPECT_EQ(l.mText, Header("x.zuc") + "0000: 0x00fb          [STRCONST] (251)\n" + aLen +
                               "0002: 0x10fd          [END] (253)\n" + Footer(6))
            << n;
    }
}

TEST(Listing, InstructionLinesNameOpcodeAndContext)
{
    TempFolder dir;
    struct Case {
        UI16 word;
        std::string line;
    } cases[] = {
        {0x14c5, "[ADD] (197) type:slong"},
        {0x10c5, "[ADD] (197) type:empty"},
        {0x11b3, "[NEGATE] (179) type:uword (donotuse)"},
        {0x15bc, "[NOTEQ] (188) type:unknown ERROR"},
        {0x1fb2, "[POSITIVE] (178) type:unknown ERROR"},
        {0x13c4, "[SUBTRACT] (196)"},
        {0x1384, "[FUNCTION] (132)"},
        {0x12eb, "[PUSHVARCL] (235) mem:complex:local <2 units>"},
        {0x11ec, "[PUSHVARCG] (236) mem:complex:global <1 units>"},
        {0x10db, "[POPVARARRCS] (219) mem:complex:super <0 units>"},
        {0x1fe2, "[PUSHVARARRSL] (226) mem:simple:local <15 units>"},
        {0x12e9, "[POPVARSG] (233) mem:simple:global <2 units>"},
        {0x12f0, "[PUSHVARSS] (240) mem:simple:super <2 units>"},
        {0x12d3, "[IPOPVARCL] (211)"},
        {0x1003, "[UNKNOWN] (  3)"},
        {0x10ff, "[BP] (255)"},
    };
    // Thirty-two NOP words move the cases to addresses 0x20 and up.
    std::vector<UI16> words(32, 0x1002);
    std::string body;
    for (int i = 0; i < 32; ++i) {
        char a[64];
        snprintf(a, sizeof(a), "%04x: 0x1002          [NOP] (  2)\n", i);
        body += a;
    }
    int nAddress = 32;
    for (const Case &c : cases) {
        words.push_back(c.word);
        char a[48];
        // Instruction lines pad the value column with ten spaces before the bracketed name.
        snprintf(a, sizeof(a), "%04x: 0x%04x          ", nAddress++, c.word);
        body += a + c.line + "\n";
    }
    SListed l = ListWords(dir, words);
    EXPECT_EQ(l.mText, Header("x.zuc") + body + Footer(2 * words.size()));
    // Checks that the first case really lands at address 0x0020, after the 32 NOP lines.
    EXPECT_NE(l.mText.find("\n0020: 0x14c5          [ADD] (197) type:slong\n"), std::string::npos);
}

TEST(Listing, OperandFieldsOfRecordsAndBuiltins)
{
    TempFolder dir;
    struct Case {
        std::vector<UI16> words;
        // An empty string means the operand line has no note at all.
        std::vector<std::string> notes; // one per operand
    } cases[] = {
        {{0x6080, 0xffff, 0x1234, 2, 0x84, 3},
         {";Offset To Next Var", ";Search Hash", ";Address Offset into memory block",
          ";Variable type : POINTER to SLONG", ";Array Length"}},
        {{0x3080, 0x00, 0x20},  {";Offset To Next Var", ";Search Hash"}},
        {{0x5080, 0, 0, 0, 0x85}, {";Offset To Next Var", ";Search Hash", ";Address Offset into memory block",
                                   ";Variable type : VarType = POINTER to 85"}},
        {{0x7081, 0xffff, 1, 2, 3, 4, 5},
         {";Offset To Next Label", ";Search Hash", ";Num of Args", ";Code Start Offset", ";Simple Local Block",
          ";Complex Local Block"}},
        {{0x8084, 0xffff, 1, 2, 3, 4, 5, 4}, {"", "", "", "", "", "", ""}},
        {{0x34a3, 0, 1}, {";Width Field", ";Format 1=Dec,2=Hex,3=Oct,4=Bin"}},
        {{0x20a5, 0}, {";Width Field"}},
        {{0x30cf, 6, 0x0184}, {";Offset", ";Space=Global Type=SLONG"}},
        {{0x30cf, 6, 0x0090}, {";Offset", ";Space=Local Type=STRING"}},
        {{0x30cf, 6, 0x0520}, {";Offset", ";Space=Unknown_5 Type=VarType = 20"}},
        {{0x30d0, 1, 0}, {";RAND", ""}},
        {{0x30d0, 200, 0}, {";UNKNOWN", ""}},
        {{0x30d0, 63, 0}, {";UNKNOWN", ""}},
        {{0x30d1, 0, 0}, {";RANDSEED", ""}},
        {{0x30f9, 0x12, 0}, {";RESET", ""}},
        {{0x30f9, 40, 0}, {";UNKNOWN", ""}},
        {{0x30fa, 0, 0x0001}, {";STRLEN", ""}},
        {{0x30f8, 5, 6}, {"", ""}},
    };
    for (const Case &c : cases) {
        SListed l = ListWords(dir, c.words);
        std::istringstream lines(l.mText);
        std::string line;
        std::vector<std::string> notes;
        while (std::getline(lines, line)) {
            // Operand lines put three spaces after the colon before "0x", while instruction lines
            // put one. That difference is what picks out operand lines from the rest.
            if (line.size() >= 25 && line.compare(4, 5, ":   0") == 0) {
                // Address, value, decimal and the two characters take 25 columns.
                std::string tail = line.substr(25);
                EXPECT_TRUE(tail.empty() || tail.rfind("      ", 0) == 0) << line;
                // substr(6) drops the six-space gap, leaving the note starting with its semicolon.
                notes.push_back(tail.empty() ? "" : tail.substr(6));
            }
        }
        // A record cut short by its length word, such as 0x3080 with two operands, yields only the
        // notes for the operands it holds.
        EXPECT_EQ(notes, c.notes) << l.mText;
    }
}

// Both 0x1001 and 0x1101 list as STATEMENT, and each one is preceded by a blank line. Other
// instructions are not.
TEST(Listing, EveryStatementStartsABlock)
{
    TempFolder dir;
    SListed l = ListWords(dir, {0x1001, 0x1101, 0x14c5, 0x1001, 0x10fd});
    EXPECT_EQ(l.mText, Header("x.zuc") +
                           "\n0000: 0x1001          [STATEMENT] (  1)\n"
                           "\n0001: 0x1101          [STATEMENT] (  1)\n"
                           "0002: 0x14c5          [ADD] (197) type:slong\n"
                           "\n0003: 0x1001          [STATEMENT] (  1)\n"
                           "0004: 0x10fd          [END] (253)\n" +
                           Footer(10));
}

TEST(Listing, NameTables)
{
    struct Space {
        UI16 value;
        const char *text;
    } spaces[] = {{0, "Local"}, {1, "Global"}, {2, "Super"}, {3, "Unknown_3"}, {300, "Unknown_300"}};
    for (const Space &s : spaces) {
        // Values 0 to 2 have names. Any other value prints as Unknown_ followed by the number in
        // decimal, for example 300.
        EXPECT_STREQ(MemSpaceName(s.value), s.text);
    }
    struct Type {
        UI16 value;
        const char *text;
    } types[] = {
        {0, "EMPTY ?????"},
        {1, "UWORD_donotuse"},
        {2, "SWORD_donotuse"},
        {3, "ULONG"},
        {4, "SLONG"},
        {16, "STRING"},
        {129, "POINTER to UWORD_donotuse"},
        {130, "POINTER to SWORD_donotuse"},
        {131, "POINTER to ULONG"},
        {132, "POINTER to SLONG"},
        {144, "POINTER to STRING"},
        {128, "VarType = POINTER to 80"},
        {0xff, "VarType = POINTER to FF"},
        {5, "VarType = 05"},
        {0x100, "VarType = 100"},
        {0x1280, "VarType = POINTER to 1280"},
    };
    for (const Type &t : types) {
        // The 0x80 bit adds "POINTER to" before a known base name. An unknown value prints in hex
        // after "VarType = ", and the whole value is shown: 0x80 prints as 80, and 0x1280 as 1280.
        EXPECT_STREQ(VarTypeName(t.value), t.text);
    }
}

TEST(Listing, FailuresReturnTheirCodes)
{
    TempFolder dir;
    // The child exits 0 only when the returned code is the expected one, so a status of 0 checks
    // the code and mOut checks the message.
    SChildResult r = RunChild([] { FlushAndExit(ListCompiledFile(nullptr) == TOK_INVALID_FILENAME ? 0 : 1); });
    EXPECT_EQ(r.mOut, "\n[ERROR] Compiled Script file not specifid\n\n");
    EXPECT_EQ(r.mStatus, 0);
    std::string missing = dir.File("missing.zuc");
    r = RunChild([&] { FlushAndExit(ListCompiledFile(missing.c_str()) == TOK_FILE_OPEN_ERROR ? 0 : 1); });
    EXPECT_EQ(r.mOut, "\n[ERROR] Compiled Script file <" + missing + "> failed to open\n\n");
    EXPECT_EQ(r.mStatus, 0);

    // A folder opens but cannot be read: that is no empty listing.
    std::string folder = dir.Path();
    // A folder passes the open step, so the header and a zero-byte footer are printed before the
    // read error is reported.
    r = RunChild([&] { FlushAndExit(ListCompiledFile(folder.c_str()) == TKS_FILE_READ_ERROR ? 0 : 1); });
    EXPECT_EQ(r.mOut, Header(folder) + Footer(0) + "\n[ERROR] Compiled Script file <" + folder +
                          "> could not be read whole\n\n");
    EXPECT_EQ(r.mStatus, 0);
}

// Every sample compiles, and its listing walks every word of the file in
// order and ends with SUCCESS.
TEST(Listing, SamplesListToTheEnd)
{
    TempFolder dir;
    std::filesystem::path examples = std::filesystem::path(SOURCE_ROOT) / "examples";
    // Compiling inside the copy keeps the generated .zuc files out of the source tree.
    std::filesystem::copy(examples, dir.Path(), std::filesystem::copy_options::recursive);
    int nSamples = 0;
    // Iterates the source folder to find the scripts, while compiling and listing happen in the
    // copy.
    for (const auto &entry : std::filesystem::directory_iterator(examples)) {
        if (entry.path().extension() != ".qrl") {
            continue;
        }
        ++nSamples;
        std::string source = entry.path().filename().string();
        std::string compiled = entry.path().stem().string() + ".zuc";
        ASSERT_EQ(RunScrivel(dir, {source}).mStatus, 0) << source;
        size_t nBytes = ReadWholeFile(dir.File(compiled)).size();
        SListed l = List(dir, compiled);
        EXPECT_EQ(l.mStatus, 0) << compiled;
        EXPECT_EQ(l.mText.rfind(Header(compiled), 0), 0u) << compiled;
        EXPECT_NE(l.mText.find(Footer(nBytes)), std::string::npos) << compiled;
        // Keywords such as ONERROR may hold the word itself; only the
        // listing's own complaints count.
        for (const char *pComplaint : {"Hash Word Mismatch", "[ERROR]", "type:unknown ERROR"}) {
            EXPECT_EQ(l.mText.find(pComplaint), std::string::npos) << compiled << ": " << pComplaint;
        }
        std::istringstream lines(l.mText);
        std::string line;
        unsigned nNext = 0;
        while (std::getline(lines, line)) {
            unsigned nAddress = 0;
            // Only lines beginning with four hex digits and a colon count. Header, footer and
            // blank lines fail this test and are skipped.
            if (line.size() > 5 && line[4] == ':' && sscanf(line.c_str(), "%4x:", &nAddress) == 1) {
                // Addresses must run 0, 1, 2 and so on, with no gap or repeat.
                EXPECT_EQ(nAddress, nNext) << compiled << ": " << line;
                nNext = nAddress + 1;
            }
        }
        // nNext ends as the number of words listed, so twice it must equal the file's byte count
        // for every word to have been walked.
        EXPECT_EQ(2 * nNext, nBytes) << compiled;
    }
    // Fails if the examples folder holds no .qrl files, which would otherwise pass without
    // checking anything.
    EXPECT_GT(nSamples, 0);
}

} // namespace
