#ifndef ATCONFIG_H
#define ATCONFIG_H

// Every setting of a run lives in gAtConfig; the command line, the port
// probe and the settings check belong to gAtConfigTarget.

#include <string>

#include "zufresult.h"

// Module model number. Bit 15 is set only while the dry-run pass runs.
typedef UI16 TTargetPlatform;

constexpr TTargetPlatform PLATFORM_QA100 = 0;
constexpr TTargetPlatform PLATFORM_QA120 = 1;
constexpr TTargetPlatform PLATFORM_QT300 = 2;
constexpr TTargetPlatform PLATFORM_QA1XX = 3;
constexpr TTargetPlatform PLATFORM_VN7XX = 4;
constexpr TTargetPlatform PLATFORM_QA15X = 5;
constexpr TTargetPlatform PLATFORM_VN7XX_PE = 6;
constexpr TTargetPlatform PLATFORM_NUMOF = 7;
constexpr TTargetPlatform PLATFORM_DRYRUN_FLAG = 0x8000;

// One row of each model: its name as typed after TGT= and shown in the
// settings dialog, and the program file name that selects it.
struct SModelRow
{
    const char *mpName;
    const char *mpProgramName;
    TTargetPlatform mnPlatform;
};

// Every model, in the order in which names are compared.
extern const SModelRow gaModelRows[PLATFORM_NUMOF];

// Model name ("QA100" ...), or null for a number that names no model.
const char *PlatformModelName(TTargetPlatform nPlatform);

struct TCommSettings
{
    I32 Baudrate;   // 115200
    I32 DataBits;   // 8
    I32 StopBits;   // 1
    I32 Parity;     // 0 none, 1 odd, 2 even
};

class AtConfig
{
public:
    AtConfig();
    virtual ~AtConfig();

    // Back to the state right after construction, with the dry run's sums
    // cleared as well (for tests and a fresh start).
    void Reset();

    // Leading decimal value of ComPort (after blanks and a sign), or -1 when
    // ComPort is empty.
    void GetComPort(int *pnOut) const;
    // The ComPort text itself, not a copy.
    void GetComText(char **ppOut);
    void SetComPort(int n);

    char ComPort[36];
    TCommSettings Settings;
    UI8 Force;
    UI8 AutoMode;
    UI8 InLoader;
    UI8 Virtual;    // settling sleeps around port opens and closes
    UI8 Multi;
    UI8 AutoExit;
    UI8 Dtr;
    TTargetPlatform Platform;
    UI32 EraseEstimate;       // erase progress units, summed by the dry run
    UI32 WriteTotal;          // bytes written, summed by the dry run
    UI32 EraseWeight;         // units per EraseWeightDivisor erased bytes
    UI32 EraseWeightDivisor;  // 0 until a dry-run erase set it
    I32 TestNumber;           // negative: no post-upgrade test
    char TestData[129];       // at most 127 characters
};

// Settings check codes.
constexpr int SETTINGS_OK = 0;
constexpr int SETTINGS_BAD_BAUDRATE = 1;
constexpr int SETTINGS_BAD_DATABITS = 2;
constexpr int SETTINGS_BAD_PARITY = 3;
constexpr int SETTINGS_BAD_STOPBITS = 4;
constexpr int SETTINGS_NO_FILE = 5;
constexpr int SETTINGS_BAD_PORT = 256;   // plus the probe code 1..4

class AtConfigTarget
{
public:
    AtConfigTarget();
    virtual ~AtConfigTarget();

    void Reset();

    // Signed decimal text (leading blanks allowed, nothing after the
    // digits, 32-bit range); on failure *pnOut = 0 and false.
    static bool TextToInt(const char *pText, int *pnOut);

    // One command-line argument; true when accepted.
    bool ParseArgument(const char *pArgument);
    // Every argument after argv[0], in order, also after a rejected one;
    // true only when there is at least one and every one was accepted.
    bool ParseCommandLine(int argc, const char *const *argv);
    // Model from the program's path: its base name without extension,
    // compared ignoring case with the model's program name. A match sets
    // gAtConfig.Platform and gives true.
    static bool PlatformFromProgramName(const char *pProgramPath);

    // Probe code of a port (see TPlatformOps::ProbePort).
    int PortExists(int nPortNo);
    // The trace lines of a probe, for a probe run elsewhere too.
    static void TraceProbeOpen(int nPortNo);
    static void TraceProbeClose(int nPortNo);
    // 0 when valid, else the first failure: port 256 (+ probe code when
    // asked to probe), baud 1, data bits 2, parity 3, stop bits 4, file 5.
    int ValidateSettings(int nPortNo, bool fProbe, const TCommSettings *pSettings, const char *pUpgradeFile);

    std::string UpgradeFile;  // kept as typed
    UI8 Trace;
};

extern AtConfig gAtConfig;
extern AtConfigTarget gAtConfigTarget;

#endif
