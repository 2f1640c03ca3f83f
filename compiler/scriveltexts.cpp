/*
 * Prints the fixed texts and the language hash words, including a /h format given on the command
 * line. HashFormatIsSafe scans that format before PrintHashFormatted hands it to printf with
 * exactly two unsigned values. A rejected format is echoed as text, and one with a too-wide field
 * is refused with an error code.
 */
#include <cstdio>
#include <cstring>

#include "scrivel.h"
#include "scrivelsettings.h"
#include "zulpublic.h"

namespace {

const char *const gaUsageLines[] = {
    "Usage::\n",
    "   Scrivel scriptfilename <MoreOptions>\n",
    "   where <MoreOptions> are:\n",
    "      .            : just a place holder - ignored\n",
    "      /f foldername: Foldername for copy file via /copy argument\n",
    "      /copy        : Copy exe to a descriptive suffixed name file\n",
    "                       Where suffix = mmmm_hhhh_hhhh and mmmm is module name\n",
    "                       and hhhh hhhh is a crc using hex digits\n",
    "      /h formatstring : Print hash info using formatstring in printf\n",
    "      /H           : Simulate 'AT i 13' output for lang hash value\n",
    "      /I           : Print Info (1st argument must be .)\n",
    "      /list        : Disassemble and list the file\n",
    "      /loadlist    : list the file as AT+FWRH lines\n",
    "      /llbytes nn  : loadlist will print nn bytes per AT+FWRH\n",
    "      /ll filename : for loadlist AT+DEL,AT+FOW prepended and AT+FCL postpended\n",
    "      /N           : Do not delete output file on error\n",
    "      /O filename  : Filename for output file, otherwise .zuc extension\n",
    "      /X           : Add suffix (see /copy) to compiled output filename \n",
    "      /V           : List while compiling\n",
    "      /W           : On exit wait for user ack if failed to compile\n",
    "      /Y filename  : Compiled Factory Default Script filename\n",
};

bool IsIntegerConversion(char c)
{
    return c == 'd' || c == 'i' || c == 'u' || c == 'o' || c == 'x' || c == 'X';
}

bool IsFlag(char c)
{
    return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Skips a decimal field; *pfTooWide is set when its value is above the limit.
const char *SkipField(const char *p, bool *pfTooWide)
{
    unsigned nValue = 0;
    for (; IsDigit(*p); ++p) {
        // Digits stop adding once the value passes the limit, so a huge field cannot wrap around
        // and pass. "65" already marks a field too wide.
        if (nValue <= SCRIVEL_HASH_FIELD_MAX) {
            nValue = nValue * 10 + (unsigned)(*p - '0');
        }
    }
    if (nValue > SCRIVEL_HASH_FIELD_MAX) {
        *pfTooWide = true;
    }
    return p;
}

} // namespace

void PrintUsage()
{
    printf("\n");
    for (const char *pLine : gaUsageLines) {
        printf("%s", pLine);
    }
    printf("\n");
}

void PrintBanner()
{
    printf("Pellark Cross Compiler\n");
    printf("PLATFORM       : %s\n", ZUL_PLATFORM_NAME);
    printf("VERSION_ATI3   : %d.%d.%d.%d", 102, 6, 1, 0);
    printf("\n");
    printf("VERSION_SCRIPT : %d.%d\n", 2, 0);
    printf("LANGUAGE_HASH  :");
    // Every hash word is printed here, while /H and /h use only the first two.
    for (UI16 i = 0; i < gnLangHashWordsLen; ++i) {
        printf(" %04X", gaLangHashWords[i]);
    }
    printf("\n");
    printf("\n");
}

void PrintAtI13Hash()
{
    printf("\nat i 13\n10\t13\t%04X %04X \r\n00\r", gaLangHashWords[0], gaLangHashWords[1]);
}

// Only "%%" and plain integer conversions may reach printf, and no more
// than the two values there are: anything else would read arguments that
// do not exist.
bool HashFormatIsSafe(const char *pFormat, bool *pfTooWide)
{
    *pfTooWide = false;
    int nConversions = 0;
    for (const char *p = pFormat; *p != '\0'; ++p) {
        if (*p != '%') {
            continue;
        }
        // "%%" is literal. A "%" at the very end meets the NUL, which fails the conversion test
        // below.
        ++p;
        if (*p == '%') {
            continue;
        }
        // Flags, width and precision pass, but "*", a length modifier such as "l", "%s" or "%n"
        // all fail the conversion test.
        while (IsFlag(*p)) {
            ++p;
        }
        p = SkipField(p, pfTooWide);
        if (*p == '.') {
            p = SkipField(p + 1, pfTooWide);
        }
        if (!IsIntegerConversion(*p)) {
            return false;
        }
        // A third conversion would read an argument printf was never given.
        if (++nConversions > 2) {
            return false;
        }
    }
    return true;
}

UI16 PrintHashFormatted(const char *pFormat)
{
    bool fTooWide = false;
    if (!HashFormatIsSafe(pFormat, &fTooWide)) {
        // A rejected format is shown as plain text with result 0, not treated as an error.
        printf("%s\n", pFormat);
        return 0;
    }
    if (fTooWide) {
        printf("\nScrivel: A /h field may be at most %u characters wide\n", SCRIVEL_HASH_FIELD_MAX);
        return SCRIVEL_RESULT_BAD_FORMAT;
    }
    // The words are widened to unsigned to match the integer conversions the scan allowed.
    if (printf(pFormat, (unsigned)gaLangHashWords[0], (unsigned)gaLangHashWords[1]) < 0) {
        printf("\nScrivel: The /h format could not be printed\n");
        return SCRIVEL_RESULT_BAD_FORMAT;
    }
    printf("\n");
    return 0;
}
