/*
 * Holds the table of messages a user sees, each a class and a text indexed by message id, and the
 * base user interface that formats entries and routes them. Print, PrintInt, PrintArgs and
 * PrintStr look up an entry and check its conversions with FormatTakes. They then format into
 * TextBuffer and hand the line to PrintLine. PrintLine records the entry's class and id around
 * AppendLine, which a derived window overrides, and then traces the line. UpgradeUI gives
 * gUpgradeUI or a built-in base object whose display methods do nothing, so the engine can print
 * with no window while the trace still receives every line. Wait times out on the tick counter and
 * pumps events, stopping early on a close request.
 */
#include "uimessages.h"

#include <cstdio>
#include <cstring>

#include "atupgradeui.h"
#include "platform.h"

namespace {
// Shared texts: several ids below show the same words, so callers choose by id, not by text.
const char kSuccess[] = "UPGRADE SUCCESS. Please power cycle the module once for normal use.";
const char kEnterFail[] = "Module failed to enter program flash mode";
} // namespace

// The index is the message id. The first field is the class, whose low byte is compared with the
// UICLASS_ constants. Ids above UIMSG_LAST_SHOWN are never looked up through the checks below.
const SUiMessage gUiMessageTable[UIMSG_NUMOF] = {
    /*  0 */ {0, "Quit"},
    /*  1 */ {2, "\nThis application upgrades firmware in the device from Corvane.\n"
                 "After the upgrade, it's configuration may be reset to default values\n"
                 "and compiled scripts may have to be recompiled to be compatible with the new firmware.\n"
                 "After the upgrade please reset/power cycle the device and then set the Baudrate to an\n"
                 "appropriate value to enable your app to work.\n\n"
                 "Please click on the appropriate button to continue.\n"},
    /*  2 */ {0, "Proceed"},
    /*  3 */ {1, "Upgrade file is: %s"},
    /*  4 */ {1, "Invalid Baudrate, should be in range 1200 to 921600"},
    /*  5 */ {1, "Invalid Data Bits, should be either 7 or 8"},
    /*  6 */ {1, "Invalid Parity, should be None,Odd or Even"},
    /*  7 */ {1, "Invalid Stop Bits, should be 1 or 2"},
    /*  8 */ {1, "COM port is invalid, should be between 1 and 255"},
    /*  9 */ {1, "Upgrade File of type specified does not exist"},
    /* 10 */ {1, "COM port does not exist: there is no %s on this system.\nGLIMMET_COM%d=<device> in the environment maps the number to another device."},
    /* 11 */ {1, "COM port is already open: another program holds %s.\nClose that program (usually a modem manager or a terminal program) and try again."},
    /* 12 */ {1, "COM port cannot be opened: %s: %s.\nIt may be no serial port, or one with no hardware behind it; GLIMMET_COM%d=<device> maps the number to the module's device."},
    /* 13 */ {1, "Running on OS: %s"},
    /* 14 */ {0, "Cannot upgrade on this OS. Require Win 98/SE/ME, Win NT/2K/Sp or above"},
    /* 15 */ {1, "Post Upgrade Test : PASS"},
    /* 16 */ {0, "Post Upgrade Test : FAIL %s"},
    /* 17 */ {1, "Post Upgrade Test : %s"},
    /* 18 */ {1, "Start Upgrade"},
    /* 19 */ {1, "Click to continue upgrade"},
    /* 20 */ {0, "\nThe module needs to be power cycled to get it into a firmware upgrade mode\n"},
    /* 21 */ {1, "Synchonised with device (Bootloader Version %s or newer)"},
    /* 22 */ {0, "Failed to synchronise with the device, retrying..."},
    /* 23 */ {0, "Failed to enter device into programming mode, retrying..."},
    /* 24 */ {0, "Failed to initiate flash program mode"},
    /* 25 */ {0, "ERROR: Failed to upgrade with resultcode %s"},
    /* 26 */ {1, "Please wait ..."},
    /* 27 */ {1, "Register: %s"},
    /* 28 */ {1, "Set Bank: %s"},
    /* 29 */ {1, "Write: %s"},
    /* 30 */ {1, "Erase: %s"},
    /* 31 */ {1, "Write: %s"},
    /* 32 */ {1, "SectorMap: %s"},
    /* 33 */ {0, "<<RX: %s"},
    /* 34 */ {0, ">>TX: %s"},
    /* 35 */ {1, "Auto Selected Bank from Device %s"},
    /* 36 */ {1, "Auto Selected Bank is %s"},
    /* 37 */ {1, "Unregister: %s"},
    /* 38 */ {0, "BOOT LOADER ERROR: %s"},
    /* 39 */ {0, "Unexpected ACK"},
    /* 40 */ {0, "Unexpected NACK"},
    /* 41 */ {0, "Unexpected ATS"},
    /* 42 */ {0, "Unexpected DATA"},
    /* 43 */ {1, kSuccess},
    /* 44 */ {1, kSuccess},
    /* 45 */ {1, kSuccess},
    /* 46 */ {1, kSuccess},
    /* 47 */ {1, kSuccess},
    /* 48 */ {1, "UPGRADE SUCCESS. For normal use, remove programming dongle, then power cycle."},
    /* 49 */ {1, "Writing..."},
    /* 50 */ {1, "Erasing..."},
    /* 51 */ {0, "FAIL: %s"},
    /* 52 */ {1, "Please select ComPort and the upgrade file by clicking the '...' button"},
    /* 53 */ {1, "Please switch OFF the module"},
    /* 54 */ {1, "Now please switch ON the module"},
    /* 55 */ {1, "Glimmet: Module Config"},
    /* 56 */ {0, kEnterFail},
    /* 57 */ {0, kEnterFail},
    /* 58 */ {0, kEnterFail},
    /* 59 */ {0, kEnterFail},
    /* 60 */ {0, kEnterFail},
    /* 61 */ {0, "Unit failed to enter program flash mode. Please check if programming dongle is attached"},
    /* 62 */ {1, "Please reset the unit by gently pressing a thin stiff wire through the hole labelled RESET"},
    /* 63 */ {1, "Please reset the module by pressing the switch on the motherboard"},
    /* 64 */ {1, "Glimmet: Module Test"},
    /* 65 */ {1, "Please wait for virtual comport..."},
    /* 66 */ {1, "Attached to comport %u"},
    /* 67 */ {3, "DEBUG: %s"},
    /* 68 */ {1, "\nAttempting to convert module to flash upload mode"},
    /* 69 */ {1, "\nPlease check that programming dongle is attached to the device"},
    /* 70 */ {1, "WritePacket: %s"},
    /* 71 */ {1, "SendData: %s"},
    /* 72 */ {1, "ErasePacket: %s"},
    /* 73 */ {1, "Query: %s"},
    /* 74 */ {1, "QueryResp:= %s"},
    /* 75 */ {1, "Download time:= %s"},
    /* 76 */ {1, "Test time:= %s"},
    /* 77 */ {1, "Wait for modules' RTS line to be asserted"},
    /* 78 */ {0, "Waited too long for module to assert RTS line"},
    /* 79 */ {1, "Wait for modules' DTR line to be asserted"},
    /* 80 */ {0, "Waited too long for module to assert DTR line"},
    /* 81 */ {1, "Module has asserted DTR"},
    /* 82 */ {1, "Module has asserted RTS"},
    /* 83 */ {1, "Module Test : PASS"},
    /* 84 */ {0, "Module Test : FAIL"},
    /* 85 */ {1, "Getting module firmware version ..."},
    /* 86 */ {1, "%s"},
    /* 87 */ {1, "Last ID"},
};

UI32 ColourOfClass(UI32 nClass)
{
    // Only the low byte chooses the colour, so higher bits of the class are ignored. Any class
    // other than the three named gives 0x0000FF.
    switch (nClass & 0xFF)
    {
    case UICLASS_RED:
        return 0xFF0000;
    case UICLASS_BLACK:
        return 0x000000;
    case UICLASS_MAROON:
        return 0x800000;
    default:
        return 0x0000FF;
    }
}

bool UiMessageShown(int nMsgId)
{
    // This bound is checked before any table lookup below; negative ids and ids past
    // UIMSG_LAST_SHOWN are rejected.
    return nMsgId >= 0 && nMsgId <= UIMSG_LAST_SHOWN;
}

bool UiMessageIsFailure(int nMsgId)
{
    // The two retry messages are excluded even when their class is red, so they never count as
    // failures.
    return UiMessageShown(nMsgId) && (gUiMessageTable[nMsgId].mnClass & 0xFF) == UICLASS_RED
        && nMsgId != UIMSG_SYNC_RETRY && nMsgId != UIMSG_ENTER_RETRY;
}

const char *UiMessageText(int nMsgId)
{
    // An unknown id gives the literal "GetText" rather than null.
    return UiMessageShown(nMsgId) ? gUiMessageTable[nMsgId].mpText : "GetText";
}

// ---------------------------------------------------------------------------

AtUpgradeUI *gUpgradeUI = nullptr;

AtUpgradeUI &UpgradeUI()
{
    // The fallback when no window is registered: its display methods do nothing, but PrintLine
    // still traces each line.
    static AtUpgradeUIBase sQuiet;
    return gUpgradeUI ? *gUpgradeUI : sQuiet;
}

// -1 in mnCurrentMessage means no line is being appended at the moment.
AtUpgradeUIBase::AtUpgradeUIBase() : TextBuffer(), mnCurrentClass(UICLASS_BLUE), mnCurrentMessage(-1)
{
}

void AtUpgradeUIBase::Init()
{
    // Clears first, then writes the OS line. It then shows either the unsupported-system message
    // or the start button, depending on whether OsVersionCode is below 2, and finally hides the
    // button with SetButtonVisible(false).
    Clear();
    PrintStr(UIMSG_RUNNING_ON_OS, OsName());
    if (OsVersionCode() < 2)
        Print(UIMSG_CANNOT_UPGRADE_OS);
    else
        ShowButton(UIMSG_START_UPGRADE, true);
    SetButtonVisible(false);
}

// The base display methods do nothing; a window derives from this class and overrides them.
void AtUpgradeUIBase::ShowButton(int, bool) {}
void AtUpgradeUIBase::SetButtonVisible(bool) {}
void AtUpgradeUIBase::Clear() {}
void AtUpgradeUIBase::AppendLine(const char *) {}
void AtUpgradeUIBase::Progress1Start(int, int) {}
void AtUpgradeUIBase::Progress1Set(int) {}
void AtUpgradeUIBase::Progress1Hide() {}
void AtUpgradeUIBase::Progress2Start(int, int) {}
void AtUpgradeUIBase::Progress2Set(int) {}
void AtUpgradeUIBase::Progress2Hide() {}
void AtUpgradeUIBase::Shutdown() {}

void AtUpgradeUIBase::PrintLine(int nMsgId, const char *pText)
{
    // The class and id are set only while AppendLine runs, so an override can read them to colour
    // the line. Afterwards the id goes back to -1, and the line is traced after it is shown.
    mnCurrentClass = gUiMessageTable[nMsgId].mnClass & 0xFF;
    mnCurrentMessage = nMsgId;
    AppendLine(pText);
    mnCurrentMessage = -1;
    TraceUiLine(pText);
}

void AtUpgradeUIBase::Print(int nMsgId)
{
    // The text is used unformatted, so a conversion such as the one in id 3 appears literally as
    // "%s".
    if (UiMessageShown(nMsgId))
        PrintLine(nMsgId, gUiMessageTable[nMsgId].mpText);
}

namespace {

// True when every conversion of the format takes an argument of the kind
// given ('i' integer, 's' text) and there are at most nMaxArgs of them, so
// that a message never reads an argument of the wrong type.
bool FormatTakes(const char *pFormat, char cKind, int nMaxArgs)
{
    int nArgs = 0;
    for (const char *p = pFormat; *p; p++)
    {
        if (*p != '%')
            continue;
        p++;
        // "%%" is a literal percent sign and takes no argument.
        if (*p == '%')
            continue;
        // Skips flags, width and precision. A length modifier such as the 'l' of "%lu", or a '*'
        // width, is then taken as the conversion character and fails the kind test.
        while (*p && strchr("-+ #0123456789.", *p))
            p++;
        // A format ending in a lone '%' is rejected.
        if (!*p)
            return false;
        bool fInt = strchr("diuxXoc", *p) != nullptr;
        // For example, PrintStr on id 10 passes "%s" (one argument) but fails on "%d", so that
        // text is shown unformatted. PrintInt on id 66 ("%u") passes.
        if ((cKind == 'i' && !fInt) || (cKind == 's' && *p != 's') || ++nArgs > nMaxArgs)
            return false;
    }
    return true;
}

} // namespace

// Table texts are formats for the caller's arguments; a text whose
// conversions do not fit them is shown unformatted. The buffer bounds every
// result (a longer text is cut at 511 characters).
void AtUpgradeUIBase::PrintInt(int nMsgId, int nValue)
{
    if (!UiMessageShown(nMsgId))
        return;
    // On a mismatch the raw table text is shown instead of being formatted.
    if (!FormatTakes(gUiMessageTable[nMsgId].mpText, 'i', 1))
        return PrintLine(nMsgId, gUiMessageTable[nMsgId].mpText);
    snprintf(TextBuffer, sizeof TextBuffer, gUiMessageTable[nMsgId].mpText, nValue);
    PrintLine(nMsgId, TextBuffer);
}

void AtUpgradeUIBase::PrintArgs(int nMsgId, int n1, int n2, int n3, int n4, int n5)
{
    if (!UiMessageShown(nMsgId))
        return;
    // All five integers are passed even when the format uses fewer; snprintf ignores the extra
    // ones.
    if (!FormatTakes(gUiMessageTable[nMsgId].mpText, 'i', 5))
        return PrintLine(nMsgId, gUiMessageTable[nMsgId].mpText);
    snprintf(TextBuffer, sizeof TextBuffer, gUiMessageTable[nMsgId].mpText, n1, n2, n3, n4, n5);
    PrintLine(nMsgId, TextBuffer);
}

void AtUpgradeUIBase::PrintStr(int nMsgId, const char *pText)
{
    if (!UiMessageShown(nMsgId))
        return;
    if (!FormatTakes(gUiMessageTable[nMsgId].mpText, 's', 1))
        return PrintLine(nMsgId, gUiMessageTable[nMsgId].mpText);
    // A null text is formatted as an empty string.
    snprintf(TextBuffer, sizeof TextBuffer, gUiMessageTable[nMsgId].mpText, pText ? pText : "");
    PrintLine(nMsgId, TextBuffer);
}

const char *AtUpgradeUIBase::GetText(int nMsgId)
{
    return UiMessageText(nMsgId);
}

UI32 AtUpgradeUIBase::Elapsed(UI32 nStartTick)
{
    // Uses the wrap rule of ElapsedTicks, so a wait that spans the counter's wrap still ends.
    return ElapsedTicks(nStartTick, TickCount());
}

UI16 AtUpgradeUIBase::Wait(UI32 nMs, bool fWithBar)
{
    UI32 nStart = TickCount();
    if (fWithBar)
        Progress1Start(0, (int)nMs);
    // Elapsed time is read again on each pass. With nMs of 0 the loop does not run and Wait
    // returns 0 after one pump that does not block.
    for (UI32 nElapsed = Elapsed(nStart); nElapsed < nMs; nElapsed = Elapsed(nStart))
    {
        if (fWithBar)
            Progress1Set((int)nElapsed);
        // Blocks for at most 1 ms between events instead of spinning.
        if (PumpMessages(1))
        {
            if (fWithBar)
                Progress1Hide();
            // A close request hides the bar and returns ZUF_USER_CLOSE instead of 0.
            return ZUF_USER_CLOSE;
        }
    }
    if (fWithBar)
        Progress1Hide();
    // One last pump that does not block lets events queued at the end run. Its close result is not
    // checked here.
    PumpMessages(0);
    return 0;
}
