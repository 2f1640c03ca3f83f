// Flash side of the boot-loader protocol: banks, sector maps, erase, write
// with verification, query.

#include <cstdio>
#include <cstring>
#include <new>

#include "atconfig.h"
#include "atupgradeui.h"
#include "bootldratmel91.h"
#include "uimessages.h"
#include "zufupgrade.h"

namespace {

// Upper end of the module's 32-bit address space, 2^32; Erase refuses any range whose end lies
// beyond it.
constexpr uint64_t kAddressSpace = (uint64_t)1 << 32;

// Adds nUnits to the shared overall count in gZufUpgrade and shows the new total on the second
// bar; Erase adds weighted sector sizes and WriteData adds byte counts, so both feed the same
// total.
void AddProgress2(UI32 nUnits)
{
    gZufUpgrade.Progress2Done += nUnits;
    UpgradeUI().Progress2Set((int)gZufUpgrade.Progress2Done);
}

} // namespace

// ---------------------------------------------------------------- banks

UI16 TBootLdrAtmel91::RegisterBank(UI8 nBank, UI32 nBase, UI8 nSubBankCount, UI32 nSubBankSize, UI8 nFlag)
{
    // Only the bank number is checked; base, counts and sizes are stored as given, and the bank
    // becomes current with sub-bank 0, so a following SetSectorMap applies to it.
    if (nBank >= BOOTLDR_BANK_COUNT)
        return ZUF_INVALID_FLASH;
    TBankInfo &bank = Banks[nBank];
    bank.Base = nBase;
    bank.SubBankCount = nSubBankCount;
    bank.SubBankSize = nSubBankSize;
    bank.Flag = nFlag;
    CurrentBank = nBank;
    CurrentSubBank = 0;
    return 0;
}

// Only the number is checked; the bank's fields and sector map stay as they were.
UI16 TBootLdrAtmel91::UnregisterBank(UI8 nBank)
{
    return nBank >= BOOTLDR_BANK_COUNT ? ZUF_INVALID_FLASH : 0;
}

UI16 TBootLdrAtmel91::SetBank(UI8 nBank, UI8 nSubBank)
{
    // Banks[nBank] is read only after the bank number has passed, through the short-circuit of ||;
    // a bank whose SubBankCount is 0 accepts no sub-bank.
    if (nBank >= BOOTLDR_BANK_COUNT || nSubBank >= Banks[nBank].SubBankCount)
        return ZUF_INVALID_FLASH;
    CurrentBank = nBank;
    CurrentSubBank = nSubBank;
    return 0;
}

UI16 TBootLdrAtmel91::AutoSelectBank(UI8 nBank, UI8 &nSubBankOut)
{
    if (nBank >= BOOTLDR_BANK_COUNT)
        return ZUF_INVALID_FLASH;
    // This loader cannot choose a sub-bank by itself.
    nSubBankOut = 0xFF;
    return CODE_TOBE_WRITTEN;
}

// ---------------------------------------------------------------- sector map

UI16 TBootLdrAtmel91::SetSectorMap(const TSectorMapItem *pItems, UI32 nCount)
{
    // The map goes to the current bank, the one last registered or set, and a bank that already
    // has a non-empty map refuses a second one.
    TBankInfo &bank = Banks[CurrentBank];
    if (bank.SectorMap && bank.SectorMapCount)
        return ZUF_SECTOR_MAP_EXISTS;
    // 64-bit sums: 32-bit ones let a wrapped map pass for the bank's size.
    uint64_t nTotal = 0;
    for (UI32 i = 0; i < nCount; i++)
    {
        // A zero-size run is refused here, which also keeps FindSector from dividing by zero.
        if (pItems[i].Size == 0)
            return ZUF_SECTOR_MAP_MISMATCH;
        nTotal += (uint64_t)pItems[i].Count * pItems[i].Size;
    }
    // The runs must add up exactly to all sub-banks together; e.g. 8 sectors of 8192 plus 63 of
    // 65536 give 4194304, matching 4 sub-banks of 1048576. An empty map passes only for a bank of
    // size 0.
    if (nTotal != (uint64_t)bank.SubBankCount * bank.SubBankSize)
        return ZUF_SECTOR_MAP_MISMATCH;
    // At least one element is allocated, so an empty map still gets a non-null pointer while its
    // count stays 0, which Erase treats as no map.
    TSectorMapItem *pCopy = new (std::nothrow) TSectorMapItem[nCount ? nCount : 1];
    if (!pCopy)
        return MALLOC_FAIL;
    if (nCount)
        memcpy(pCopy, pItems, sizeof(TSectorMapItem) * nCount);
    // Any old array is freed only after the copy is ready; the bank owns the copy from here on.
    delete[] bank.SectorMap;
    bank.SectorMap = pCopy;
    bank.SectorMapCount = nCount;
    return 0;
}

// Walks the runs in order, tracking where each begins; the first run ending past nOffset holds it,
// and nStart is rounded down to a whole sector of that run. E.g. runs 8x8192 then 63x65536 with
// offset 100000: the second run starts at 65536, so nStart = 65536 + 34464/65536*65536 = 65536 and
// nSize = 65536. An offset past the map leaves the outputs untouched and returns
// ZUF_ADDR_OUTOF_RANGE.
UI16 TBootLdrAtmel91::FindSector(const TBankInfo &bank, uint64_t nOffset, uint64_t &nStart, UI32 &nSize)
{
    uint64_t nPosition = 0;
    for (UI32 i = 0; i < bank.SectorMapCount; i++)
    {
        const TSectorMapItem &run = bank.SectorMap[i];
        if (run.Size == 0)
            continue;
        uint64_t nRunBytes = (uint64_t)run.Count * run.Size;
        if (nOffset < nPosition + nRunBytes)
        {
            nStart = nPosition + (nOffset - nPosition) / run.Size * run.Size;
            nSize = run.Size;
            return 0;
        }
        nPosition += nRunBytes;
    }
    return ZUF_ADDR_OUTOF_RANGE;
}

// ---------------------------------------------------------------- erase

UI16 TBootLdrAtmel91::Erase(UI32 nOffset, UI32 nLength)
{
    AtUpgradeUI &ui = UpgradeUI();
    ui.Print(UIMSG_ERASING);
    TBankInfo &bank = Banks[CurrentBank];
    if (!bank.SectorMap || bank.SectorMapCount == 0)
        return ZUF_NO_SECTOR_MAP;

    ui.Progress1Start(0, (int)nLength);
    // The file offset becomes bank-relative by adding the start of the current sub-bank; e.g.
    // offset 0x1000 in sub-bank 2 of 0x100000-byte sub-banks gives 0x201000.
    uint64_t nFrom = (uint64_t)nOffset + (uint64_t)CurrentSubBank * bank.SubBankSize;
    uint64_t nEnd = nFrom + nLength;
    uint64_t nStart = 0;
    UI32 nSize = 0;
    // A range that runs past the 32-bit address space would wrap and look
    // empty: refuse it rather than erase nothing and report success.
    UI16 r = nEnd > kAddressSpace ? ZUF_ADDR_OUTOF_RANGE : FindSector(bank, nFrom, nStart, nSize);
    if (RESULT_IS_FAIL(r))
    {
        ui.Progress1Hide();
        return r;
    }

    uint64_t nErased = 0;
    // Whole sectors are erased, from the one holding nFrom until one reaches nEnd, so a range that
    // starts or ends mid-sector erases the full sectors around it and nErased may exceed nLength.
    while (nStart < nEnd)
    {
        r = SendErase(bank, (UI32)nStart);
        if (RESULT_IS_FAIL(r))
            break;
        nErased += nSize;
        nStart += nSize;
        // No dry-run erase ran when the divisor is 0: nothing to weigh by.
        if (gAtConfig.EraseWeightDivisor != 0)
            AddProgress2((UI32)((uint64_t)nSize * gAtConfig.EraseWeight / gAtConfig.EraseWeightDivisor));
        if (nStart < nEnd)
        {
            // The next sector may belong to a following run with another size; past the map's end
            // the lookup fails and the loop stops with that result.
            r = FindSector(bank, nStart, nStart, nSize);
            if (RESULT_IS_FAIL(r))
                break;
        }
        ui.Progress1Set((int)nErased);
    }
    // The bar is hidden on every exit after it started; the result is 0 after a full erase,
    // otherwise the first failure.
    ui.Progress1Hide();
    return r;
}

// ---------------------------------------------------------------- write

UI16 TBootLdrAtmel91::WriteStart(UI32 nOffset, UI32 nLength, UI32 nParam)
{
    // Refused whole, so that no piece of it is sent.
    if (!BankHoldsRange(Banks[CurrentBank], CurrentSubBank, nOffset, nLength))
        return ZUF_ADDR_OUTOF_RANGE;
    // The check uses the current bank and sub-bank, so SetBank must come first; BytesWritten
    // restarts at 0 and WritePackets raises it for the first bar.
    AtUpgradeUI &ui = UpgradeUI();
    ui.Print(UIMSG_WRITING);
    WriteAddress = nOffset;
    WriteLength = nLength;
    WriteParam = nParam;
    BytesWritten = 0;
    ui.Progress1Start(0, (int)nLength);
    ui.Progress1Set(0);
    return 0;
}

UI16 TBootLdrAtmel91::WriteEnd()
{
    UpgradeUI().Progress1Hide();
    return 0;
}

// Each block is written and then verified as a whole; the overall count grows by nLength only
// after both succeed.
UI16 TBootLdrAtmel91::WriteData(const UI8 *pData, UI32 nOffset, UI32 nLength)
{
    TBankInfo &bank = Banks[CurrentBank];
    // A write outside the bank would land in whatever lies beyond it.
    if (!BankHoldsRange(bank, CurrentSubBank, nOffset, nLength))
        return ZUF_ADDR_OUTOF_RANGE;
    UI16 r = WritePackets(bank, pData, nOffset, nLength);
    if (RESULT_IS_FAIL(r))
        return r;
    r = VerifyBlock(bank, pData, nOffset, nLength);
    if (RESULT_IS_FAIL(r))
        return r;
    AddProgress2(nLength);
    return 0;
}

// Packets have an even length and start at an even address; a piece that
// begins or ends on an odd address takes its neighbour byte from the module.
UI16 TBootLdrAtmel91::WritePackets(TBankInfo &bank, const UI8 *pData, UI32 nOffset, UI32 nLength)
{
    // Packets are even and non-empty, so a limit below 2 cannot hold one and is refused.
    const UI32 M = MaxPacket;
    if (M < 2)
        return MALLOC_FAIL;
    // Nothing to send; an odd offset would otherwise copy length - 1 bytes.
    if (nLength == 0)
        return 0;
    UI32 nLeft = nLength;
    UI32 nLast = 0;
    UI32 p = 0;
    UI16 r = 0;

    UI32 n = nLeft < M ? nLeft : M;
    // For an odd offset the packet starts one byte earlier, its first byte read back from the
    // module. E.g. offset 5, length 10, M 128: p = 11 & ~1 = 10, so 9 file bytes follow the read
    // byte at address 4 and one byte is left for the tail.
    if (nOffset & 1)
    {
        p = (n < M ? n + 1 : M) & ~(UI32)1;
        nOffset -= 1;
        r = SendRead(bank, nOffset, 1);
        if (RESULT_IS_FAIL(r))
            return r;
        // Packet data starts at PacketBuffer[1]; the byte read comes from RxBuffer[1].
        PacketBuffer[1] = RxBuffer[1];
        memcpy(PacketBuffer + 2, pData, p - 1);
        pData += p - 1;
        nLeft -= p - 1;
    }
    else
    {
        // For an even offset with a single byte, p is 0; nothing is sent here and the tail handles
        // that byte.
        p = n & ~(UI32)1;
        memcpy(PacketBuffer + 1, pData, p);
        pData += p;
        nLeft -= p;
    }
    if (p > 0)
    {
        // nLast holds the length last announced: the loop below sends a new setup only when the
        // length changes, so consecutive packets of one length go out as data frames alone.
        r = SendWriteSetup(bank, nOffset, (UI8)p);
        if (!RESULT_IS_FAIL(r))
            r = SendData((UI8)p);
        if (RESULT_IS_FAIL(r))
            return r;
        nLast = p;
        nOffset += p;
    }

    while (nLeft > 1)
    {
        // Up to M bytes, rounded down to even; an odd remainder leaves one byte for the tail.
        p = (nLeft < M ? nLeft : M) & ~(UI32)1;
        if (p != nLast)
        {
            r = SendWriteSetup(bank, nOffset, (UI8)p);
            if (RESULT_IS_FAIL(r))
                return r;
            nLast = p;
        }
        memcpy(PacketBuffer + 1, pData, p);
        r = SendData((UI8)p);
        if (RESULT_IS_FAIL(r))
            return r;
        pData += p;
        nLeft -= p;
        nOffset += p;
    }

    // The last odd byte goes out as a 2-byte packet at its even address, with the module's
    // following byte (RxBuffer[2]) as the second byte; the setup is skipped when 2 was the length
    // last announced.
    if (nLeft == 1)
    {
        if (nLast != 2)
        {
            r = SendWriteSetup(bank, nOffset, 2);
            if (RESULT_IS_FAIL(r))
                return r;
        }
        r = SendRead(bank, nOffset, 2);
        if (RESULT_IS_FAIL(r))
            return r;
        PacketBuffer[1] = pData[0];
        PacketBuffer[2] = RxBuffer[2];
        r = SendData(2);
        if (RESULT_IS_FAIL(r))
            return r;
    }

    // Counts file bytes only, not the neighbour bytes sent, so the bar ends at the block lengths
    // written.
    BytesWritten += nLength;
    UpgradeUI().Progress1Set((int)BytesWritten);
    return 0;
}

UI16 TBootLdrAtmel91::VerifyBlock(TBankInfo &bank, const UI8 *pData, UI32 nOffset, UI32 nLength)
{
    return SendVerify(bank, pData, nOffset, nLength);
}

// ---------------------------------------------------------------- query

UI16 TBootLdrAtmel91::Query(UI32 nId, const UI32 *pValues, UI16 nCount)
{
    AtUpgradeUI &ui = UpgradeUI();
    // Builds "id=0x.. [0]=0x.. ..." for display; once an entry is cut short by the buffer's end,
    // nUsed passes the limit and the loop stops.
    size_t nUsed = (size_t)snprintf(MessageText, sizeof MessageText, "id=0x%x ", nId);
    for (UI16 i = 0; i < nCount && nUsed < sizeof MessageText - 1; i++)
    {
        int n = snprintf(MessageText + nUsed, sizeof MessageText - nUsed, "[%u]=0x%x ", (unsigned)i, pValues[i]);
        if (n < 0)
            break;
        nUsed += (size_t)n;
    }
    ui.PrintStr(UIMSG_QUERY, MessageText);

    // The frame carries the id and the first two values.
    UI16 r = SendQuery(Banks[CurrentBank], nId, pValues, nCount < 2 ? nCount : 2);
    if (r == 0)
    {
        // The reply holds its text length at RxBuffer[1] and the text from RxBuffer[2]; it is
        // clipped to the buffer and terminated.
        UI32 nLen = RxBuffer[1];
        if (nLen > sizeof MessageText - 1)
            nLen = sizeof MessageText - 1;
        memcpy(MessageText, RxBuffer + 2, nLen);
        MessageText[nLen] = 0;
        ui.PrintStr(UIMSG_QUERY_RESP, MessageText);
    }
    // A failed query only lacks its answer; the upgrade goes on.
    return 0;
}
