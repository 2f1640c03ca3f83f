/*
 * Holds the settings of a run and fills them from the command line or the program's own file name,
 * then checks them before a port is used. ParseArgument upper-cases each argument and picks a case
 * by the key before the first '='. Most values go into gAtConfig; the upgrade file path and the
 * trace flag stay in gAtConfigTarget. gaModelRows ties model names and program names to platform
 * numbers for both TGT= and PlatformFromProgramName. ValidateSettings checks the port range, can
 * probe the port, then checks the line settings and the file, and returns the first failure.
 */
#include "atconfig.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform.h"

AtConfig gAtConfig;
AtConfigTarget gAtConfigTarget;

// A row's position is not its platform number (QA1XX is row 2 but number 3), so every lookup
// searches by mnPlatform instead of indexing the table.
const SModelRow gaModelRows[PLATFORM_NUMOF] = {
    {"QA100", "QA100UartFwUpgrade", PLATFORM_QA100},
    {"QA120", "QA120UartFwUpgrade", PLATFORM_QA120},
    {"QA1XX", "QA1xxUartFwUpgrade", PLATFORM_QA1XX},
    {"QA15X", "QA15xUartFwUpgrade", PLATFORM_QA15X},
    {"QT300", "QT300UartFwUpgrade", PLATFORM_QT300},
    {"VN7XX", "VN7xxUartFwUpgrade", PLATFORM_VN7XX},
    {"VN7XX_PE", "VN7xxPeUartFwUpgrade", PLATFORM_VN7XX_PE},
};

namespace {

// TestData has 129 bytes, and TDATA copies with a limit of TESTDATA_MAX + 1, so at most 127
// characters and the terminator are stored.
constexpr size_t TESTDATA_MAX = 127;

void UpperCopy(std::string &rOut, const char *pText)
{
    rOut.clear();
    // The cast to unsigned char keeps bytes above 0x7F out of toupper's negative range. Each input
    // character gives exactly one output character, so indexes into the copy are valid in the
    // original too.
    for (const char *p = pText; *p; p++)
        rOut += (char)toupper((unsigned char)*p);
}

} // namespace

const char *PlatformModelName(TTargetPlatform nPlatform)
{
    for (const SModelRow &rRow : gaModelRows)
    {
        if (rRow.mnPlatform == nPlatform)
            return rRow.mpName;
    }
    // A number with PLATFORM_DRYRUN_FLAG set, such as 0x8000, matches no row and gives null as
    // well.
    return nullptr;
}

// ---------------------------------------------------------------------------

AtConfig::AtConfig()
{
    Reset();
}

AtConfig::~AtConfig() {}

void AtConfig::Reset()
{
    // The defaults are 115200 baud, 8 data bits, 1 stop bit and no parity. The empty ComPort makes
    // GetComPort report -1 until a port is set.
    memset(ComPort, 0, sizeof ComPort);
    Settings.Baudrate = 115200;
    Settings.DataBits = 8;
    Settings.StopBits = 1;
    Settings.Parity = 0;
    Force = 0;
    AutoMode = 0;
    InLoader = 0;
    Virtual = 1;
    Multi = 0;
    AutoExit = 0;
    Dtr = 0;
    Platform = PLATFORM_QA100;
    EraseEstimate = 0;
    WriteTotal = 0;
    EraseWeight = 0;
    EraseWeightDivisor = 0;
    TestNumber = -1;
    memset(TestData, 0, sizeof TestData);
}

void AtConfig::GetComPort(int *pnOut) const
{
    // strtol's end is not checked, so "12x" gives 12 and "x" gives 0.
    if (ComPort[0] == 0)
        *pnOut = -1;
    else
        *pnOut = (int)strtol(ComPort, nullptr, 10);
}

void AtConfig::GetComText(char **ppOut)
{
    if (ppOut)
        *ppOut = ComPort;
}

void AtConfig::SetComPort(int n)
{
    // Any int needs at most 11 characters, which the 36-byte ComPort always holds.
    snprintf(ComPort, sizeof ComPort, "%d", n);
}

// ---------------------------------------------------------------------------

AtConfigTarget::AtConfigTarget()
{
    Reset();
}

AtConfigTarget::~AtConfigTarget() {}

void AtConfigTarget::Reset()
{
    UpgradeFile.clear();
    Trace = 0;
}

bool AtConfigTarget::TextToInt(const char *pText, int *pnOut)
{
    *pnOut = 0;
    if (!pText)
        return false;
    const char *p = pText;
    // Checking for a digit after the optional blanks and sign rejects "", "-" and "+x", which
    // strtol would quietly read as 0. strtol then parses again from pText itself.
    while (*p == ' ' || *p == '\t')
        p++;
    if (*p == '+' || *p == '-')
        p++;
    if (!isdigit((unsigned char)*p))
        return false;
    errno = 0;
    char *pEnd = nullptr;
    long n = strtol(pText, &pEnd, 10);
    // Anything after the digits, a trailing blank too, is rejected. The INT_MIN/INT_MAX test
    // matters where long is wider than int, so " -42" gives -42 but "3000000000" fails.
    if (errno != 0 || *pEnd != 0 || n < INT_MIN || n > INT_MAX)
        return false;
    *pnOut = (int)n;
    return true;
}

bool AtConfigTarget::ParseArgument(const char *pArgument)
{
    std::string sUpper;
    UpperCopy(sUpper, pArgument);
    // Keys and values compare without regard to case because the whole argument was upper-cased.
    // The same index nEq finds the value in pArgument for ZUF and TDATA, which keep the case as
    // typed.
    size_t nEq = sUpper.find('=');
    AtConfig &rCfg = gAtConfig;

    if (nEq != std::string::npos)
    {
        std::string sKey = sUpper.substr(0, nEq);
        std::string sValue = sUpper.substr(nEq + 1);
        const char *pValue = sValue.c_str();
        int n = 0;
        bool fOk;

        // Every numeric key stores n even when the text fails, in which case n is 0. So "BAUD=x"
        // sets the baud rate to 0 and returns false.
        if (sKey == "COM")
        {
            fOk = TextToInt(pValue, &n);
            rCfg.SetComPort(n);
            return fOk;
        }
        if (sKey == "BAUD")
        {
            fOk = TextToInt(pValue, &n);
            rCfg.Settings.Baudrate = n;
            return fOk;
        }
        if (sKey == "PAR")
        {
            fOk = TextToInt(pValue, &n);
            rCfg.Settings.Parity = n;
            return fOk;
        }
        if (sKey == "STOP")
        {
            fOk = TextToInt(pValue, &n);
            rCfg.Settings.StopBits = n;
            return fOk;
        }
        if (sKey == "DATA")
        {
            fOk = TextToInt(pValue, &n);
            rCfg.Settings.DataBits = n;
            return fOk;
        }
        if (sKey == "TGT")
        {
            // Model names are tried first, ignoring case. Only text that names no model is read as
            // a number, which is kept to 16 bits: "TGT=qa120" gives PLATFORM_QA120, and
            // "TGT=70000" gives 70000 & 0xFFFF = 4464.
            for (const SModelRow &rRow : gaModelRows)
            {
                if (strcasecmp(pValue, rRow.mpName) == 0)
                {
                    rCfg.Platform = rRow.mnPlatform;
                    return true;
                }
            }
            fOk = TextToInt(pValue, &n);
            rCfg.Platform = (TTargetPlatform)(n & 0xFFFF);
            return fOk;
        }
        if (sKey == "ZUF")
        {
            // A path names its file with the letter case as typed.
            UpgradeFile = pArgument + nEq + 1;
            return true;
        }
        if (sKey == "TEST")
        {
            fOk = TextToInt(pValue, &n);
            rCfg.TestNumber = n;
            return fOk;
        }
        if (sKey == "TDATA")
        {
            snprintf(rCfg.TestData, TESTDATA_MAX + 1, "%s", pArgument + nEq + 1);
            return true;
        }
        // An unknown key rejects the argument.
        return false;
    }

    // Arguments without '=' are bare flags. ACCEPT is taken but changes nothing, and DTR toggles,
    // so giving it twice leaves Dtr as it was.
    if (sUpper == "TRACE")
        Trace = 1;
    else if (sUpper == "TRACEV")
    {
        Trace = 1;
        Platform().EnableTraceWindow();
    }
    else if (sUpper == "ACCEPT")
    {
    }
    else if (sUpper == "FORCE")
        rCfg.Force = 1;
    else if (sUpper == "AUTOMODE")
        rCfg.AutoMode = 1;
    else if (sUpper == "INLOADER")
        rCfg.InLoader = 1;
    else if (sUpper == "VIRTUAL")
        rCfg.Virtual = 1;
    else if (sUpper == "MULTI")
        rCfg.Multi = 1;
    else if (sUpper == "AUTOEXIT")
        rCfg.AutoExit = 1;
    else if (sUpper == "DTR")
        rCfg.Dtr ^= 1;
    else
        return false;
    return true;
}

bool AtConfigTarget::ParseCommandLine(int argc, const char *const *argv)
{
    if (argc < 2 || !argv)
        return false;
    bool fAll = true;
    // argv[0] is skipped, and a null entry counts as rejected.
    for (int i = 1; i < argc; i++)
    {
        if (!argv[i] || !ParseArgument(argv[i]))
            fAll = false;
    }
    return fAll;
}

bool AtConfigTarget::PlatformFromProgramName(const char *pProgramPath)
{
    if (!pProgramPath)
        return false;
    // Only '/' separates directories, and only the text after the last '.' is dropped. So
    // "/opt/qa120uartfwupgrade.exe" compares "qa120uartfwupgrade" and selects PLATFORM_QA120. The
    // length test keeps a name that only starts with a program name from matching.
    const char *pName = strrchr(pProgramPath, '/');
    pName = pName ? pName + 1 : pProgramPath;
    const char *pDot = strrchr(pName, '.');
    size_t nLen = pDot ? (size_t)(pDot - pName) : strlen(pName);
    for (const SModelRow &rRow : gaModelRows)
    {
        if (strlen(rRow.mpProgramName) == nLen && strncasecmp(pName, rRow.mpProgramName, nLen) == 0)
        {
            gAtConfig.Platform = rRow.mnPlatform;
            return true;
        }
    }
    return false;
}

void AtConfigTarget::TraceProbeOpen(int nPortNo)
{
    TracePrintf("Enter AtMyHost::PortExists(PortNo = %d)", nPortNo);
    TracePrintf("Opening ComPort %d", nPortNo);
}

void AtConfigTarget::TraceProbeClose(int nPortNo)
{
    TracePrintf("Closing ComPort %d", nPortNo);
}

int AtConfigTarget::PortExists(int nPortNo)
{
    TraceProbeOpen(nPortNo);
    int nCode = Platform().ProbePort(nPortNo);
    // A nonzero probe code returns at once, without the close trace or the settling sleeps.
    if (nCode != 0)
        return nCode;
    // With Virtual set, the successful probe takes about one extra second: 500 ms before the close
    // trace and 500 ms after it.
    if (gAtConfig.Virtual)
        SleepMs(500);
    TraceProbeClose(nPortNo);
    if (gAtConfig.Virtual)
        SleepMs(500);
    return 0;
}

int AtConfigTarget::ValidateSettings(int nPortNo, bool fProbe, const TCommSettings *pSettings, const char *pUpgradeFile)
{
    // The port is checked first, so a bad port hides every other fault. A probe code of 2 gives
    // 256 + 2 = 258.
    if (nPortNo < 1 || nPortNo > 255)
        return SETTINGS_BAD_PORT;
    if (fProbe)
    {
        int nCode = PortExists(nPortNo);
        if (nCode != 0)
            return SETTINGS_BAD_PORT + nCode;
    }
    if (pSettings->Baudrate < 1200 || pSettings->Baudrate > 921600)
        return SETTINGS_BAD_BAUDRATE;
    if (pSettings->DataBits != 7 && pSettings->DataBits != 8)
        return SETTINGS_BAD_DATABITS;
    if (pSettings->Parity < 0 || pSettings->Parity > 2)
        return SETTINGS_BAD_PARITY;
    if (pSettings->StopBits != 1 && pSettings->StopBits != 2)
        return SETTINGS_BAD_STOPBITS;
    if (!FileExists(pUpgradeFile))
        return SETTINGS_NO_FILE;
    return SETTINGS_OK;
}
