#ifndef ZUFRESULT_H
#define ZUFRESULT_H

// Glimmet's result codes and their names. The fixed-width names and the
// generic block come from the core headers, which need no library.

#include "coretypes.h"
#include "resultcodes.h"

// Upgrade-file reader.
constexpr UI16 FRM_PACKET_INCOMPLETE = 0x3700;
constexpr UI16 FRM_UNKNOWN_COMMAND = 0x3701;
constexpr UI16 FRM_WRITE_INCOMPLETE = 0x3702;
constexpr UI16 FRM_PLATFORM_MISMATCH = 0x3703;
constexpr UI16 FRM_PLATFORM_REDEFINE = 0x3704;
constexpr UI16 FRM_PLATFORM_UNDEFINED = 0x3705;
constexpr UI16 FRM_PACKET_SIZE_ERROR = 0x3706;
constexpr UI16 FRM_INVALID_PARAMETER = 0x3707;
constexpr UI16 FRM_SECTORMAP_SIZEERR = 0x3708;
constexpr UI16 FRM_SECTORMAP_EMPTY = 0x3709;
constexpr UI16 FRM_SECTORMAP_ITEMERR = 0x370A;
constexpr UI16 FRM_SECTORMAP_INCOMPLETE = 0x370B;
constexpr UI16 FRM_PACKET_TOO_LARGE = 0x370C;
constexpr UI16 FRM_NO_CONSUME = 0x370D;

// Bank selection.
constexpr UI16 BLR_SAME_BUILDS = 0x3800;

// Loader, upgrade run and post-upgrade test.
constexpr UI16 ZUF_EOF_DONOTUSE = 0xC200;
constexpr UI16 ZUF_UNKNOWN_PLATFORM = 0xC201;
constexpr UI16 ZUF_COMPORT_OPENFAIL = 0xC202;
constexpr UI16 ZUF_RESP_TIMEOUT = 0xC203;
constexpr UI16 ZUF_NOT_ATS = 0xC204;
constexpr UI16 ZUF_INVALID_FLASH = 0xC205;
constexpr UI16 ZUF_INVALID_BANK = 0xC206;
constexpr UI16 ZUF_NO_SECTOR_MAP = 0xC207;
constexpr UI16 ZUF_SECTOR_MAP_EXISTS = 0xC208;
constexpr UI16 ZUF_SECTOR_MAP_MISMATCH = 0xC209;
constexpr UI16 ZUF_USER_CLOSE = 0xC20A;
constexpr UI16 ZUF_NOT_ACK = 0xC20B;
constexpr UI16 ZUF_ADDR_OUTOF_RANGE = 0xC20C;
constexpr UI16 ZUF_WRITE_TOO_LARGE = 0xC20D;
constexpr UI16 ZUF_VERIFY_FAIL = 0xC20E;
constexpr UI16 ZUF_NOT_DATA = 0xC20F;
constexpr UI16 ZUF_CHECKSUM_ERROR = 0xC210;
constexpr UI16 ZUF_USER_ABORT = 0xC211;
constexpr UI16 ZUF_NOT_QUERY_RESPONSE = 0xC212;
constexpr UI16 ZUF_TEST_UNKNOWN = 0xC213;
constexpr UI16 ZUF_MODULE_NOT_READY = 0xC214;
constexpr UI16 ZUF_MODULE_RESP_FAIL = 0xC215;

// Name of a code; an unnamed code gives "UNKNOWN RESULT CODE 0x%04X" in a
// shared buffer that the next unnamed lookup overwrites.
const char *ResultCodeName(UI16 nResultCode);

// Formats text, path and line with the format, shows it in the failure box
// (AssertBox) and ends the process with the exit code when it is not 0.
void DevReportBox(const char *pFormat, const char *pText, const char *pPath, int nLine, int nExitCode);

// Ends the process with the exit code.
[[noreturn]] void DevFailExit(int nExitCode);

// Formats a line and traces it as a user-interface line.
void TraceUiPrintf(const char *pFormat, ...) __attribute__((format(printf, 1, 2)));

#endif
