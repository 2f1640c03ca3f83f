#ifndef UIMESSAGES_H
#define UIMESSAGES_H

// Glimmet's numbered user messages: colour class and text (texts with a
// conversion are formats for the print operations of AtUpgradeUI).

#include "zufresult.h"

struct SUiMessage
{
    UI32 mnClass;      // colour class, only the low byte counts
    const char *mpText;
};

constexpr int UIMSG_NUMOF = 88;   // entries, the last one marks the end
constexpr int UIMSG_LAST_SHOWN = 86;

extern const SUiMessage gUiMessageTable[UIMSG_NUMOF];

// Colour classes.
constexpr UI32 UICLASS_RED = 0;
constexpr UI32 UICLASS_BLUE = 1;
constexpr UI32 UICLASS_BLACK = 2;
constexpr UI32 UICLASS_MAROON = 3;

// 0xRRGGBB of a colour class; any other class is blue.
UI32 ColourOfClass(UI32 nClass);

// Text of a shown message (ids 0..86), or "GetText" for any other id.
const char *UiMessageText(int nMsgId);
// True for the ids 0..86 that print.
bool UiMessageShown(int nMsgId);
// True for a message that tells of a failure: a red line, other than the
// notices of a retry that may still succeed. Where no one reads the window,
// these lines are what says why a run failed.
bool UiMessageIsFailure(int nMsgId);

// Message ids.
enum EUiMessageId
{
    UIMSG_QUIT = 0,
    UIMSG_INTRO = 1,
    UIMSG_PROCEED = 2,
    UIMSG_UPGRADE_FILE_IS = 3,
    UIMSG_INVALID_BAUDRATE = 4,
    UIMSG_INVALID_DATABITS = 5,
    UIMSG_INVALID_PARITY = 6,
    UIMSG_INVALID_STOPBITS = 7,
    UIMSG_COMPORT_INVALID = 8,
    UIMSG_FILE_NOT_EXIST = 9,
    UIMSG_COMPORT_NOT_EXIST = 10,
    UIMSG_COMPORT_ALREADY_OPEN = 11,
    UIMSG_COMPORT_CANNOT_OPEN = 12,
    UIMSG_RUNNING_ON_OS = 13,
    UIMSG_CANNOT_UPGRADE_OS = 14,
    UIMSG_TEST_PASS = 15,
    UIMSG_TEST_FAIL = 16,
    UIMSG_TEST_INFO = 17,
    UIMSG_START_UPGRADE = 18,
    UIMSG_CLICK_TO_CONTINUE = 19,
    UIMSG_POWER_CYCLE = 20,
    UIMSG_SYNCHRONISED = 21,
    UIMSG_SYNC_RETRY = 22,
    UIMSG_ENTER_RETRY = 23,
    UIMSG_FLASH_MODE_FAIL = 24,
    UIMSG_UPGRADE_FAILED = 25,
    UIMSG_PLEASE_WAIT = 26,
    UIMSG_REGISTER = 27,
    UIMSG_SET_BANK = 28,
    UIMSG_WRITE = 29,
    UIMSG_ERASE = 30,
    UIMSG_WRITE2 = 31,
    UIMSG_SECTORMAP = 32,
    UIMSG_RX = 33,
    UIMSG_TX = 34,
    UIMSG_AUTOBANK_FROM_DEVICE = 35,
    UIMSG_AUTOBANK_IS = 36,
    UIMSG_UNREGISTER = 37,
    UIMSG_BOOTLOADER_ERROR = 38,
    UIMSG_UNEXPECTED_ACK = 39,
    UIMSG_UNEXPECTED_NACK = 40,
    UIMSG_UNEXPECTED_ATS = 41,
    UIMSG_UNEXPECTED_DATA = 42,
    UIMSG_UPGRADE_SUCCESS = 43,
    UIMSG_UPGRADE_SUCCESS_DONGLE = 48,
    UIMSG_WRITING = 49,
    UIMSG_ERASING = 50,
    UIMSG_FAIL = 51,
    UIMSG_ENTER_FAIL_QA100 = 56,
    UIMSG_ENTER_FAIL_QA120 = 57,
    UIMSG_ENTER_FAIL_QT300 = 58,
    UIMSG_ENTER_FAIL_VN7XX = 59,
    UIMSG_ENTER_FAIL_VN7XX_PE = 60,
    UIMSG_ATTACHED_TO_COMPORT = 66,
    UIMSG_DEBUG = 67,
    UIMSG_ATTEMPT_FLASH_MODE = 68,
    UIMSG_QUERY = 73,
    UIMSG_QUERY_RESP = 74,
    UIMSG_DOWNLOAD_TIME = 75,
    UIMSG_TEST_TIME = 76,
    UIMSG_TEXT = 86,
    UIMSG_LAST_ID = 87,
};

#endif
