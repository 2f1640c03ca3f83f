// Model classes: command letters, entry into the boot loader, platform ids.

#include "bootldrmodels.h"

#include "atconfig.h"
#include "atupgradeui.h"
#include "uimessages.h"

// Sent by both entry sequences to a module that is still running, to ask it into its boot loader.
const char kLoaderRequest[] = "AT+FUP\r";

namespace {

// A CTS wait of 1000 ms polls at most 10 times, so the wait ends within one step after the line
// changes.
constexpr UI32 kCtsStepMs = 100;

// Reads the port name from the configuration afresh on each reopen.
char *ComText()
{
    char *pCom = nullptr;
    gAtConfig.GetComText(&pCom);
    return pCom;
}

} // namespace

// The sync command is the byte 0x80 and the others are lower-case letters.
TBootLdrProtV3::TBootLdrProtV3()
{
    SetCommand(BLCMD_SYNC, 0x80);
    SetCommand(BLCMD_ACK, 'a');
    SetCommand(BLCMD_NACK, 'n');
    SetCommand(BLCMD_ERASE, 'e');
    SetCommand(BLCMD_WRITE, 'w');
    SetCommand(BLCMD_READ, 'r');
    SetCommand(BLCMD_DATA, 'd');
    SetCommand(BLCMD_FAIL, 'f');
    SetCommand(BLCMD_ATS, 'b');
    SetCommand(BLCMD_VERIFY, 'v');
    SetCommand(BLCMD_PLATFORM, 'p');
    SetCommand(BLCMD_UNUSED, 'z');
    SetCommand(BLCMD_QUERY, 'q');
}

// DTR drops only when the model asks for it and the configuration enables it; break is held 1000
// ms, the request goes out at nFupBaud, then the port reopens at LOADER_BAUD. Each reopen retries
// for up to PORT_REOPEN_TIMEOUT_MS, and a failed one returns ZUF_COMPORT_OPENFAIL.
UI16 TBootLdrProtV3::EnterLoaderPlain(int nFupBaud, bool fDropsDtr)
{
    const TCommSettings &s = gAtConfig.Settings;
    UpgradeUI().Print(UIMSG_ATTEMPT_FLASH_MODE);
    if (fDropsDtr && gAtConfig.Dtr)
        PortDTROff();
    WaitMs(500);
    PortSetBreak();
    WaitMs(1000);
    PortClearBreak();

    ClosePort();
    if (!OpenPortRetry(ComText(), nFupBaud, s.Parity, s.StopBits, s.DataBits, PORT_REOPEN_TIMEOUT_MS))
        return ZUF_COMPORT_OPENFAIL;
    FlushAll();
    PortPutString(kLoaderRequest);
    WaitMs(250);
    ClosePort();
    WaitMs(250);

    if (!OpenPortRetry(ComText(), LOADER_BAUD, s.Parity, s.StopBits, s.DataBits, PORT_REOPEN_TIMEOUT_MS))
        return ZUF_COMPORT_OPENFAIL;
    // Bytes that arrive in the 100 ms after reopening are dropped before the protocol starts.
    WaitMs(100);
    FlushAll();
    return 0;
}

// Holds only when the module answers the platform frame with result 0.
bool TBootLdrProtV3::CheckPlatformId(UI32 nPlatformId, UI32 nOwnId)
{
    // Another model's id is refused without asking the module.
    return nPlatformId == nOwnId && SendPlatform(nPlatformId) == 0;
}

bool TBootLdrCtsTimed::GetCTS()
{
    return PortGetCTS();
}

// Without a port object it sleeps the full time, and with a closed port it returns at once;
// otherwise it polls every 100 ms until CTS equals fWanted or the time runs out.
void TBootLdrCtsTimed::WaitCTS(UI32 nMs, bool fWanted)
{
    if (!Port)
    {
        WaitMs(nMs);
        return;
    }
    if (!IsPortOpen())
        return;
    for (UI32 t = 0; t < nMs; t += kCtsStepMs)
    {
        if (PortGetCTS() == fWanted)
            return;
        WaitMs(kCtsStepMs);
    }
}

// Like EnterLoaderPlain, but the pauses follow CTS: up to 1 s for it to drop and 5 s for it to
// rise, after the break and again after the request. The request goes at LOADER_BAUD, and DTR
// drops whenever the configuration enables it.
UI16 TBootLdrCtsTimed::EnterLoaderCts()
{
    const TCommSettings &s = gAtConfig.Settings;
    UpgradeUI().Print(UIMSG_ATTEMPT_FLASH_MODE);
    if (gAtConfig.Dtr)
        PortDTROff();
    WaitMs(500);
    PortSetBreak();
    WaitCTS(1000, false);
    PortClearBreak();
    WaitCTS(5000, true);

    ClosePort();
    if (!OpenPortRetry(ComText(), LOADER_BAUD, s.Parity, s.StopBits, s.DataBits, PORT_REOPEN_TIMEOUT_MS))
        return ZUF_COMPORT_OPENFAIL;
    FlushAll();
    PortPutString(kLoaderRequest);
    WaitCTS(1000, false);
    WaitCTS(5000, true);
    ClosePort();
    WaitMs(250);

    if (!OpenPortRetry(ComText(), LOADER_BAUD, s.Parity, s.StopBits, s.DataBits, PORT_REOPEN_TIMEOUT_MS))
        return ZUF_COMPORT_OPENFAIL;
    WaitMs(100);
    FlushAll();
    return 0;
}

// ---------------------------------------------------------------- models

UI16 TBootLdrQA100::EnterLoader() { return EnterLoaderPlain(9600, false); }
bool TBootLdrQA100::CheckPlatform(UI32 nId) { return CheckPlatformId(nId, PLATFORMID_QA100); }
void TBootLdrQA100::ReportEnterFailure() { UpgradeUI().Print(UIMSG_ENTER_FAIL_QA100); }

UI16 TBootLdrQA120::EnterLoader() { return EnterLoaderPlain(9600, false); }
bool TBootLdrQA120::CheckPlatform(UI32 nId) { return CheckPlatformId(nId, PLATFORMID_QA120); }
void TBootLdrQA120::ReportEnterFailure() { UpgradeUI().Print(UIMSG_ENTER_FAIL_QA120); }

UI16 TBootLdrQT300::EnterLoader() { return EnterLoaderCts(); }
bool TBootLdrQT300::CheckPlatform(UI32 nId) { return CheckPlatformId(nId, PLATFORMID_QT300); }
void TBootLdrQT300::ReportEnterFailure() { UpgradeUI().Print(UIMSG_ENTER_FAIL_QT300); }

// QA1XX and QA15X show the QA100 failure message, and unlike QA100 and QA120 they drop DTR; QA15X
// sends its request at 115200.
UI16 TBootLdrQA1XX::EnterLoader() { return EnterLoaderPlain(9600, true); }
bool TBootLdrQA1XX::CheckPlatform(UI32 nId) { return CheckPlatformId(nId, PLATFORMID_QA1XX); }
void TBootLdrQA1XX::ReportEnterFailure() { UpgradeUI().Print(UIMSG_ENTER_FAIL_QA100); }

UI16 TBootLdrVN7XX::EnterLoader() { return EnterLoaderCts(); }
bool TBootLdrVN7XX::CheckPlatform(UI32 nId) { return CheckPlatformId(nId, PLATFORMID_VN7XX); }
void TBootLdrVN7XX::ReportEnterFailure() { UpgradeUI().Print(UIMSG_ENTER_FAIL_VN7XX); }

UI16 TBootLdrQA15X::EnterLoader() { return EnterLoaderPlain(115200, true); }
bool TBootLdrQA15X::CheckPlatform(UI32 nId) { return CheckPlatformId(nId, PLATFORMID_QA15X); }
void TBootLdrQA15X::ReportEnterFailure() { UpgradeUI().Print(UIMSG_ENTER_FAIL_QA100); }

UI16 TBootLdrVN7XX_PE::EnterLoader() { return EnterLoaderCts(); }
bool TBootLdrVN7XX_PE::CheckPlatform(UI32 nId) { return CheckPlatformId(nId, PLATFORMID_VN7XX_PE); }
void TBootLdrVN7XX_PE::ReportEnterFailure() { UpgradeUI().Print(UIMSG_ENTER_FAIL_VN7XX_PE); }

// The caller owns the new loader; an unknown platform number gives null.
TBootLdrAtmel91 *NewModelBootLoader(UI16 nPlatform)
{
    switch (nPlatform)
    {
    case PLATFORM_QA100: return new TBootLdrQA100;
    case PLATFORM_QA120: return new TBootLdrQA120;
    case PLATFORM_QT300: return new TBootLdrQT300;
    case PLATFORM_QA1XX: return new TBootLdrQA1XX;
    case PLATFORM_VN7XX: return new TBootLdrVN7XX;
    case PLATFORM_QA15X: return new TBootLdrQA15X;
    case PLATFORM_VN7XX_PE: return new TBootLdrVN7XX_PE;
    default: return nullptr;
    }
}
