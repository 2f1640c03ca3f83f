#ifndef FRMPRIVATE_H
#define FRMPRIVATE_H

// Inside of the upgrade-file reader: the record state machine over the
// bytes the caller has buffered, and one handler per record type.

#include <cstddef>

#include "FrmPublic.h"
#include "bootldrbase.h"
#include "hookscope.h"

// Statuses besides 0 (done) and the failures.
constexpr UI16 FRM_STATUS_DONE = 0;
constexpr UI16 FRM_STATUS_NEED_MORE = 1;

// Reader states.
constexpr UI8 FRM_STATE_START = 0;        // start of file
constexpr UI8 FRM_STATE_FIRST = 1;        // first header read, must be 'T'
constexpr UI8 FRM_STATE_BETWEEN = 2;      // between records
constexpr UI8 FRM_STATE_IN_RECORD = 3;    // inside a record

// Sub-states of a 'W' record.
constexpr UI8 FRM_SUBSTATE_WRITE_HEAD = 0;
constexpr UI8 FRM_SUBSTATE_WRITE_DATA = 1;

constexpr UI32 FRM_HEADER_SIZE = 6;
constexpr UI32 FRM_WRITE_HEAD_SIZE = 8;
constexpr UI32 FRM_SECTORMAP_ITEM_SIZE = 8;

// Record types.
constexpr UI8 FRM_REC_PLATFORM = 'T';
constexpr UI8 FRM_REC_BANK = 'G';
constexpr UI8 FRM_REC_SETBANK = 'S';
constexpr UI8 FRM_REC_UNREGISTER = 'U';
constexpr UI8 FRM_REC_ERASE = 'E';
constexpr UI8 FRM_REC_SECTORMAP = 'M';
constexpr UI8 FRM_REC_QUERY = 'Q';
constexpr UI8 FRM_REC_WRITE = 'W';

// Fixed payload lengths.
constexpr UI32 FRM_LEN_PLATFORM = 4;
constexpr UI32 FRM_LEN_BANK = 11;
constexpr UI32 FRM_LEN_SETBANK = 2;
constexpr UI32 FRM_LEN_UNREGISTER = 1;
constexpr UI32 FRM_LEN_ERASE = 8;
constexpr UI32 FRM_LEN_QUERY = 12;

constexpr UI8 FRM_SUBBANK_AUTO = 0xFF;

struct SFrmCONTEXT
{
    UI8 mnState;
    UI8 mnSubState;
    UI8 mnBank;        // last named by 'G' or 'S'; 0xFF at start
    UI8 mnSubBank;     // last selected; 0xFF at start
    UI8 mnType;        // type byte of the current record
    UI32 mnLength;     // payload length of the current record
    UI32 mnAddress;    // 'W': offset of the next data piece
    UI32 mnLeft;       // 'W': data bytes not yet passed on
    UI32 mnParam;      // 'W': the record's parameter word
    TBootLdrBase *mpLoader;
};

// Record handler: data at the current position, nAvail bytes from there,
// *pnConsumed the position in the caller's buffer (the handler adds to it).
typedef UI16 (*FrmRecHandler)(SFrmCONTEXT *pContext, const UI8 *pData, UI32 nAvail, UI32 *pnConsumed);

SFrmCONTEXT *FrmCreate(UI16 *pnStatus);
void FrmDestroy(SFrmCONTEXT **ppContext);
bool FrmIsComplete(const SFrmCONTEXT *pContext);
UI16 FrmParse(SFrmCONTEXT *pContext, const UI8 *pData, UI32 nLength, UI32 *pnConsumed);

void FrmSetState(SFrmCONTEXT *pContext, UI8 nState);
void FrmSetSubState(SFrmCONTEXT *pContext, UI8 nSubState);

UI16 FrmRecPlatform(SFrmCONTEXT *pContext, const UI8 *pData, UI32 nAvail, UI32 *pnConsumed);
UI16 FrmRecBank(SFrmCONTEXT *pContext, const UI8 *pData, UI32 nAvail, UI32 *pnConsumed);
UI16 FrmRecSetBank(SFrmCONTEXT *pContext, const UI8 *pData, UI32 nAvail, UI32 *pnConsumed);
UI16 FrmRecUnregister(SFrmCONTEXT *pContext, const UI8 *pData, UI32 nAvail, UI32 *pnConsumed);
UI16 FrmRecErase(SFrmCONTEXT *pContext, const UI8 *pData, UI32 nAvail, UI32 *pnConsumed);
UI16 FrmRecSectorMap(SFrmCONTEXT *pContext, const UI8 *pData, UI32 nAvail, UI32 *pnConsumed);
UI16 FrmRecQuery(SFrmCONTEXT *pContext, const UI8 *pData, UI32 nAvail, UI32 *pnConsumed);
UI16 FrmRecWrite(SFrmCONTEXT *pContext, const UI8 *pData, UI32 nAvail, UI32 *pnConsumed);

UI32 FrmReadU32(const UI8 *p);
UI16 FrmReadU16(const UI8 *p);

void *FrmMalloc(size_t nSize);
// Puts another allocator behind FrmMalloc for as long as the scope lives
// (null: malloc), so that a failed allocation can be shown.
typedef void *(*FrmAllocFunc)(size_t nSize);
FrmAllocFunc FrmSetAllocator(FrmAllocFunc pfAlloc);   // gives the one replaced
using TFrmAllocatorScope = THookScope<FrmAllocFunc, FrmSetAllocator>;
void FrmFree(void **ppBlock);

// A stub of the module's surface that nothing calls; always 0.
UI16 FrmStub();

// Sum of the first little-endian 16-bit word of each of nCount 8-byte items;
// 0xFFFF when the sum exceeds 0xFFFF, 0 for null items.
UI16 FrmSumU16(const UI8 *pItems, UI16 nCount);

#endif
