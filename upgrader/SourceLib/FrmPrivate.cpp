/*
 * Parses a stream of records and applies each one to the target loader through the FrmTgt calls.
 * Each record has a header (type byte, a skipped byte, a 32-bit little-endian payload length)
 * followed by its payload. FrmParse drives a state machine held in SFrmCONTEXT: the first header
 * leads to FIRST, which accepts only the platform record, and after each record the state returns
 * to BETWEEN, from which later headers go to IN_RECORD and are looked up in the record table. A
 * handler short of bytes returns NEED_MORE without consuming. FrmProcessStream keeps the
 * unconsumed tail at the buffer start, has its callback add more after it, and parses again until
 * end of input or an error.
 */
#include "FrmPrivate.h"

#include <cstdlib>
#include <cstring>

#include "loaderops.h"

namespace {

const char kDevFailFormat[] = "\nDEVFAIL>\"%s\"\nFile: %s, Line: %d\n";

// Reports the text with this file's name and the given line, then exits; it never returns, so
// callers need nothing after it.
[[noreturn]] void FrmFailState(const char *pText, int nLine)
{
    DevReportBox(kDevFailFormat, pText, __FILE__, nLine, 1);
    DevFailExit(1);
}

// Checks shared by the fixed-length records: the payload is buffered and the
// record has its fixed length.
UI16 FrmCheckFixed(const SFrmCONTEXT *pContext, UI32 nAvail, UI32 nFixed)
{
    // Availability is tested before size, so a record that declares the wrong length is rejected
    // only once nFixed bytes are buffered.
    if (nAvail < nFixed)
        return FRM_STATUS_NEED_MORE;
    if (pContext->mnLength != nFixed)
        return FRM_PACKET_SIZE_ERROR;
    return FRM_STATUS_DONE;
}

// Pairs a record type with its handler; a type absent from the table gives FRM_UNKNOWN_COMMAND in
// FrmParse.
struct SFrmRecEntry
{
    UI8 mnType;
    FrmRecHandler mpfHandler;
};

// Records after the first; 'T' there is a redefinition.
const SFrmRecEntry gaFrmRecords[] = {
    {FRM_REC_ERASE, FrmRecErase},
    {FRM_REC_BANK, FrmRecBank},
    {FRM_REC_SECTORMAP, FrmRecSectorMap},
    {FRM_REC_QUERY, FrmRecQuery},
    {FRM_REC_SETBANK, FrmRecSetBank},
    {FRM_REC_UNREGISTER, FrmRecUnregister},
    {FRM_REC_WRITE, FrmRecWrite},
};

} // namespace

UI32 FrmReadU32(const UI8 *p)
{
    return (UI32)p[0] | ((UI32)p[1] << 8) | ((UI32)p[2] << 16) | ((UI32)p[3] << 24);
}

UI16 FrmReadU16(const UI8 *p)
{
    // The bytes are combined as int and then narrowed to 16 bits.
    return (UI16)(p[0] | (p[1] << 8));
}

namespace {
FrmAllocFunc gpfFrmAlloc = nullptr;
}

// Returns the previous allocator so the caller can put it back; null selects malloc.
FrmAllocFunc FrmSetAllocator(FrmAllocFunc pfAlloc)
{
    FrmAllocFunc pfOld = gpfFrmAlloc;
    gpfFrmAlloc = pfAlloc;
    return pfOld;
}

void *FrmMalloc(size_t nSize)
{
    // Zero is raised to one, so malloc is never asked for zero bytes, where it may return null.
    if (nSize == 0)
        nSize = 1;
    return gpfFrmAlloc ? gpfFrmAlloc(nSize) : malloc(nSize);
}

void FrmFree(void **ppBlock)
{
    // Clears the caller's pointer, so a second call on the same pointer does nothing.
    if (!ppBlock || !*ppBlock)
        return;
    free(*ppBlock);
    *ppBlock = nullptr;
}

UI16 FrmStub()
{
    return 0;
}

// Adds the first 16-bit field of each sector-map item, stepping by the item size, in 32 bits and
// saturates; e.g. 0xFFF0 and 0x20 give 0xFFFF.
UI16 FrmSumU16(const UI8 *pItems, UI16 nCount)
{
    if (!pItems)
        return 0;
    UI32 nSum = 0;
    for (UI16 i = 0; i < nCount; i++)
        nSum += FrmReadU16(pItems + (size_t)i * FRM_SECTORMAP_ITEM_SIZE);
    return nSum > 0xFFFF ? 0xFFFF : (UI16)nSum;
}

void FrmSetState(SFrmCONTEXT *pContext, UI8 nState)
{
    // The sub-state goes back to 0 only on a real change of state; setting the same state again
    // keeps it.
    if (pContext->mnState != nState)
        pContext->mnSubState = 0;
    pContext->mnState = nState;
}

void FrmSetSubState(SFrmCONTEXT *pContext, UI8 nSubState)
{
    pContext->mnSubState = nSubState;
}

SFrmCONTEXT *FrmCreate(UI16 *pnStatus)
{
    // The context is allocated raw and zeroed with memset rather than constructed; bank and
    // sub-bank then start at 0xFF.
    SFrmCONTEXT *pContext = static_cast<SFrmCONTEXT *>(FrmMalloc(sizeof(SFrmCONTEXT)));
    if (!pContext)
    {
        // No context is a failure of its own, never a success.
        *pnStatus = MALLOC_FAIL;
        return nullptr;
    }
    memset(pContext, 0, sizeof *pContext);
    pContext->mnState = FRM_STATE_START;
    pContext->mnBank = 0xFF;
    pContext->mnSubBank = 0xFF;
    *pnStatus = 0;
    pContext->mpLoader = FrmTgtCreate(pnStatus);
    if (!pContext->mpLoader)
    {
        // A null loader reported with a non-failing status still becomes GENERIC_FAIL.
        if (!RESULT_IS_FAIL(*pnStatus))
            *pnStatus = GENERIC_FAIL;
        void *pBlock = pContext;
        FrmFree(&pBlock);
        return nullptr;
    }
    return pContext;
}

void FrmDestroy(SFrmCONTEXT **ppContext)
{
    if (!ppContext || !*ppContext)
        return;
    // The loader is destroyed first because its pointer lives in the context being freed.
    FrmTgtDestroy((*ppContext)->mpLoader);
    void *pBlock = *ppContext;
    FrmFree(&pBlock);
    *ppContext = nullptr;
}

bool FrmIsComplete(const SFrmCONTEXT *pContext)
{
    // Complete means between records, or before any record at all.
    return pContext->mnState == FRM_STATE_START || pContext->mnState == FRM_STATE_BETWEEN;
}

UI16 FrmRecPlatform(SFrmCONTEXT *pContext, const UI8 *pData, UI32 nAvail, UI32 *pnConsumed)
{
    UI16 nStatus = FrmCheckFixed(pContext, nAvail, FRM_LEN_PLATFORM);
    if (nStatus != FRM_STATUS_DONE)
        return nStatus;
    UI32 nId = FrmReadU32(pData);
    *pnConsumed += FRM_LEN_PLATFORM;
    FrmSetState(pContext, FRM_STATE_BETWEEN);
    // Consumed and moved to BETWEEN before the check, so a mismatch is returned with the record
    // already used.
    return FrmTgtCheckPlatform(pContext->mpLoader, nId) ? FRM_STATUS_DONE : FRM_PLATFORM_MISMATCH;
}

UI16 FrmRecSetBank(SFrmCONTEXT *pContext, const UI8 *pData, UI32 nAvail, UI32 *pnConsumed)
{
    UI16 nStatus = FrmCheckFixed(pContext, nAvail, FRM_LEN_SETBANK);
    if (nStatus != FRM_STATUS_DONE)
        return nStatus;
    pContext->mnBank = pData[0];
    pContext->mnSubBank = pData[1];
    *pnConsumed += FRM_LEN_SETBANK;
    if (pContext->mnSubBank == FRM_SUBBANK_AUTO)
    {
        nStatus = FrmTgtAutoSelectBank(pContext->mpLoader, pContext->mnBank, &pContext->mnSubBank);
        // BLR_SAME_BUILDS from auto-selection is not an error; sub-bank 0 is used instead.
        if (nStatus == BLR_SAME_BUILDS)
            pContext->mnSubBank = 0;
        else if (RESULT_IS_FAIL(nStatus))
            return nStatus;
    }
    FrmSetState(pContext, FRM_STATE_BETWEEN);
    return FrmTgtSetBank(pContext->mpLoader, pContext->mnBank, pContext->mnSubBank);
}

UI16 FrmRecBank(SFrmCONTEXT *pContext, const UI8 *pData, UI32 nAvail, UI32 *pnConsumed)
{
    UI16 nStatus = FrmCheckFixed(pContext, nAvail, FRM_LEN_BANK);
    if (nStatus != FRM_STATUS_DONE)
        return nStatus;
    // Layout: bank at 0, base at 1 to 4, sub-bank count at 5, sub-bank size at 6 to 9, flag at 10.
    UI8 nBank = pData[0];
    UI32 nBase = FrmReadU32(pData + 1);
    UI8 nSubBankCount = pData[5];
    UI32 nSubBankSize = FrmReadU32(pData + 6);
    UI8 nFlag = pData[10];
    *pnConsumed += FRM_LEN_BANK;
    FrmSetState(pContext, FRM_STATE_BETWEEN);
    nStatus = FrmTgtRegisterBank(pContext->mpLoader, nBank, nBase, nSubBankCount, nSubBankSize, nFlag);
    if (RESULT_IS_FAIL(nStatus))
        return nStatus;
    // A bank that registers becomes the current one at sub-bank 0; on failure the current bank is
    // left unchanged.
    pContext->mnBank = nBank;
    pContext->mnSubBank = 0;
    return FrmTgtSetBank(pContext->mpLoader, nBank, 0);
}

UI16 FrmRecUnregister(SFrmCONTEXT *pContext, const UI8 *pData, UI32 nAvail, UI32 *pnConsumed)
{
    UI16 nStatus = FrmCheckFixed(pContext, nAvail, FRM_LEN_UNREGISTER);
    if (nStatus != FRM_STATUS_DONE)
        return nStatus;
    UI8 nBank = pData[0];
    *pnConsumed += FRM_LEN_UNREGISTER;
    FrmSetState(pContext, FRM_STATE_BETWEEN);
    return FrmTgtUnregisterBank(pContext->mpLoader, nBank);
}

UI16 FrmRecErase(SFrmCONTEXT *pContext, const UI8 *pData, UI32 nAvail, UI32 *pnConsumed)
{
    UI16 nStatus = FrmCheckFixed(pContext, nAvail, FRM_LEN_ERASE);
    if (nStatus != FRM_STATUS_DONE)
        return nStatus;
    UI32 nOffset = FrmReadU32(pData);
    UI32 nLength = FrmReadU32(pData + 4);
    *pnConsumed += FRM_LEN_ERASE;
    // A zero length is refused after the record is consumed, and the state stays IN_RECORD.
    if (nLength == 0)
        return FRM_INVALID_PARAMETER;
    FrmSetState(pContext, FRM_STATE_BETWEEN);
    return FrmTgtErase(pContext->mpLoader, nOffset, nLength);
}

UI16 FrmRecQuery(SFrmCONTEXT *pContext, const UI8 *pData, UI32 nAvail, UI32 *pnConsumed)
{
    UI16 nStatus = FrmCheckFixed(pContext, nAvail, FRM_LEN_QUERY);
    if (nStatus != FRM_STATUS_DONE)
        return nStatus;
    UI32 nId = FrmReadU32(pData);
    UI32 anValues[2] = {FrmReadU32(pData + 4), FrmReadU32(pData + 8)};
    *pnConsumed += FRM_LEN_QUERY;
    FrmSetState(pContext, FRM_STATE_BETWEEN);
    return FrmTgtQuery(pContext->mpLoader, nId, anValues, 2);
}

UI16 FrmRecSectorMap(SFrmCONTEXT *pContext, const UI8 *pData, UI32 nAvail, UI32 *pnConsumed)
{
    // Unlike the fixed records, these checks use only the declared length, so they fail before any
    // payload is buffered.
    UI32 nLength = pContext->mnLength;
    if (nLength == 0)
        return FRM_SECTORMAP_EMPTY;
    if (nLength < FRM_SECTORMAP_ITEM_SIZE)
        return FRM_SECTORMAP_INCOMPLETE;
    if (nLength % FRM_SECTORMAP_ITEM_SIZE != 0)
        return FRM_SECTORMAP_SIZEERR;
    // The whole map is applied at once, so it must all be buffered.
    if (nAvail < nLength)
        return FRM_STATUS_NEED_MORE;

    UI32 nCount = nLength / FRM_SECTORMAP_ITEM_SIZE;
    // Items go into a temporary array that is freed after FrmTgtSetSectorMap returns, whatever its
    // status.
    TSectorMapItem *pItems = static_cast<TSectorMapItem *>(FrmMalloc(sizeof(TSectorMapItem) * nCount));
    if (!pItems)
        return MALLOC_FAIL;
    for (UI32 i = 0; i < nCount; i++)
    {
        pItems[i].Count = FrmReadU32(pData + i * FRM_SECTORMAP_ITEM_SIZE);
        pItems[i].Size = FrmReadU32(pData + i * FRM_SECTORMAP_ITEM_SIZE + 4);
    }
    *pnConsumed += nLength;
    FrmSetState(pContext, FRM_STATE_BETWEEN);
    UI16 nStatus = FrmTgtSetSectorMap(pContext->mpLoader, pItems, nCount);
    void *pBlock = pItems;
    FrmFree(&pBlock);
    return nStatus;
}

UI16 FrmRecWrite(SFrmCONTEXT *pContext, const UI8 *pData, UI32 nAvail, UI32 *pnConsumed)
{
    switch (pContext->mnSubState)
    {
    case FRM_SUBSTATE_WRITE_HEAD:
        // A write record must carry at least one data byte after its head.
        if (pContext->mnLength <= FRM_WRITE_HEAD_SIZE)
            return FRM_PACKET_SIZE_ERROR;
        // The head is read at the buffer start only, so that the first data
        // piece can fill the rest of the buffer.
        if (nAvail < FRM_WRITE_HEAD_SIZE || *pnConsumed != 0)
            return FRM_STATUS_NEED_MORE;
        pContext->mnAddress = FrmReadU32(pData);
        pContext->mnParam = FrmReadU32(pData + 4);
        // E.g. a declared length of the head size plus 256 leaves 256 data bytes.
        pContext->mnLeft = pContext->mnLength - FRM_WRITE_HEAD_SIZE;
        *pnConsumed += FRM_WRITE_HEAD_SIZE;
        // Moved to the data phase before FrmTgtWriteStart, so a failed start still leaves the
        // record in its data phase.
        FrmSetSubState(pContext, FRM_SUBSTATE_WRITE_DATA);
        return FrmTgtWriteStart(pContext->mpLoader, pContext->mnAddress, pContext->mnLeft, pContext->mnParam);

    case FRM_SUBSTATE_WRITE_DATA:
    {
        // Data goes on in pieces as it arrives, each as much as is buffered up to what remains, so
        // a write larger than the buffer streams through; e.g. 600 left with 256 buffered writes
        // 256 and leaves 344.
        UI32 nPiece = nAvail < pContext->mnLeft ? nAvail : pContext->mnLeft;
        if (nPiece == 0)
            return FRM_STATUS_NEED_MORE;
        // Bytes are consumed and the address advanced even when a piece fails; FrmTgtWriteEnd runs
        // only if the last piece succeeded, and the record ends in BETWEEN either way.
        UI16 nStatus = FrmTgtWriteData(pContext->mpLoader, pData, pContext->mnAddress, nPiece);
        *pnConsumed += nPiece;
        pContext->mnAddress += nPiece;
        pContext->mnLeft -= nPiece;
        if (pContext->mnLeft == 0)
        {
            if (nStatus == 0)
                nStatus = FrmTgtWriteEnd(pContext->mpLoader);
            FrmSetState(pContext, FRM_STATE_BETWEEN);
        }
        return nStatus;
    }

    default:
        FrmFailState("Unexpected sub state", __LINE__);
    }
}

UI16 FrmParse(SFrmCONTEXT *pContext, const UI8 *pData, UI32 nLength, UI32 *pnConsumed)
{
    *pnConsumed = 0;
    for (;;)
    {
        UI32 nRest = nLength - *pnConsumed;
        const UI8 *pHere = pData + *pnConsumed;
        bool fHeaderRead = false;
        UI16 nStatus = FRM_STATUS_DONE;

        switch (pContext->mnState)
        {
        case FRM_STATE_START:
        case FRM_STATE_BETWEEN:
            if (nRest < FRM_HEADER_SIZE)
            {
                nStatus = FRM_STATUS_NEED_MORE;
                break;
            }
            // Byte 1 is reserved and skipped.
            pContext->mnType = pHere[0];
            // The length sits at bytes 2 to 5 of the header.
            pContext->mnLength = FrmReadU32(pHere + 2);
            *pnConsumed += FRM_HEADER_SIZE;
            // The first header leads to FIRST and every later one to IN_RECORD; both are real
            // changes of state, so the sub-state goes back to 0.
            FrmSetState(pContext, pContext->mnState == FRM_STATE_START ? FRM_STATE_FIRST : FRM_STATE_IN_RECORD);
            fHeaderRead = true;
            break;

        case FRM_STATE_FIRST:
            // A first record that is not the platform record stops parsing with only its header
            // consumed.
            if (pContext->mnType != FRM_REC_PLATFORM)
                return FRM_PLATFORM_UNDEFINED;
            nStatus = FrmRecPlatform(pContext, pHere, nRest, pnConsumed);
            break;

        case FRM_STATE_IN_RECORD:
        {
            if (pContext->mnType == FRM_REC_PLATFORM)
                return FRM_PLATFORM_REDEFINE;
            nStatus = FRM_UNKNOWN_COMMAND;
            for (const SFrmRecEntry &rEntry : gaFrmRecords)
            {
                if (rEntry.mnType == pContext->mnType)
                {
                    nStatus = rEntry.mpfHandler(pContext, pHere, nRest, pnConsumed);
                    break;
                }
            }
            break;
        }

        default:
            FrmFailState("Unexpected FRM state", __LINE__);
        }

        // The loop goes on after a header, or after a record that finished with input left.
        // NEED_MORE, any error, or DONE with all input used returns to the caller.
        if (fHeaderRead || (nStatus == FRM_STATUS_DONE && *pnConsumed < nLength))
            continue;
        return nStatus;
    }
}

UI16 FrmProcessStream(FrmReadFunc pfRead, void *pUser, UI8 *pBuffer, UI32 nBufferSize)
{
    UI16 nStatus = 0;
    SFrmCONTEXT *pContext = FrmCreate(&nStatus);
    if (!pContext)
        return RESULT_IS_FAIL(nStatus) ? nStatus : MALLOC_FAIL;
    if (RESULT_IS_FAIL(nStatus))
    {
        FrmDestroy(&pContext);
        return nStatus;
    }

    nStatus = 0;
    UI32 nKept = 0;
    while (nStatus == FRM_STATUS_DONE || nStatus == FRM_STATUS_NEED_MORE)
    {
        UI32 nGot = 0;
        // The callback gets only pUser and the kept count, so it must reach the buffer through
        // pUser and append after the kept bytes; it reports how many it added.
        nStatus = pfRead(pUser, nKept, &nGot);
        // A callback that reports bytes beyond the buffer cannot be trusted.
        if (nGot > nBufferSize - nKept)
        {
            nStatus = GENERIC_FAIL;
            break;
        }
        // Nothing read is the end of the file, whatever the callback said.
        if (nStatus == 0 && nGot == 0)
            nStatus = RESULT_EOF;
        bool fEof = nStatus == RESULT_EOF;
        nGot += nKept;
        // Stops on a read error, or at end of input with nothing buffered; kept bytes at end of
        // input are parsed once more.
        if (nStatus != 0 && (!fEof || nGot == 0))
            break;

        UI32 nUsed = 0;
        nStatus = FrmParse(pContext, pBuffer, nGot, &nUsed);
        if (nStatus != FRM_STATUS_DONE && nStatus != FRM_STATUS_NEED_MORE)
            break;
        // At end of input, a parse that uses nothing cannot make progress, so the loop ends with
        // FRM_NO_CONSUME.
        if (fEof && nUsed == 0)
            nStatus = FRM_NO_CONSUME;
        nKept = nGot - nUsed;
        // The unconsumed tail moves to the buffer start so the next read appends after it.
        if (nKept != 0 && nUsed != 0)
            memmove(pBuffer, pBuffer + nUsed, nKept);
        // A tail that fills the whole buffer leaves no room to read, so a record too large for the
        // buffer ends the loop.
        if (nKept >= nBufferSize)
            nStatus = FRM_PACKET_TOO_LARGE;
    }

    if (nStatus == RESULT_EOF)
        nStatus = FrmIsComplete(pContext) ? 0 : FRM_PACKET_INCOMPLETE;
    FrmDestroy(&pContext);
    return nStatus;
}

SFrmCONTEXT *FrmPubCreate(UI16 *pnStatus) { return FrmCreate(pnStatus); }
void FrmPubDestroy(SFrmCONTEXT **ppContext) { FrmDestroy(ppContext); }
bool FrmPubIsComplete(const SFrmCONTEXT *pContext) { return FrmIsComplete(pContext); }

// The extra UI32 argument is ignored.
UI16 FrmPubParse(SFrmCONTEXT *pContext, const UI8 *pData, UI32 nLength, UI32, UI32 *pnConsumed)
{
    return FrmParse(pContext, pData, nLength, pnConsumed);
}
