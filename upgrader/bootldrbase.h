#ifndef BOOTLDRBASE_H
#define BOOTLDRBASE_H

#include <cstdint>

// Banks a loader holds, numbered from 0.
constexpr int BOOTLDR_BANK_COUNT = 8;

// One run of equal sectors in a bank's sector map.
struct TSectorMapItem
{
    uint32_t Count;   // sectors in the run
    uint32_t Size;    // bytes per sector
};

// One flash bank of the module: equal sub-banks, laid out by its sector map.
struct TBankInfo
{
    uint32_t Base;               // module address of the bank
    uint8_t SubBankCount;
    uint32_t SubBankSize;        // bytes per sub-bank
    uint8_t Flag;                // stored, never read
    TSectorMapItem* SectorMap;   // owned, or nullptr
    uint32_t SectorMapCount;
};

// Whether nLength bytes at nOffset of sub-bank nSubBank lie inside the bank
// (all its sub-banks together, as the sector map covers it). Offsets are
// those of the upgrade file; sums are taken without wrapping.
inline bool BankHoldsRange(const TBankInfo& bank, uint8_t nSubBank, uint32_t nOffset, uint32_t nLength)
{
    uint64_t nEnd = (uint64_t)nSubBank * bank.SubBankSize + nOffset + nLength;
    return nEnd <= (uint64_t)bank.SubBankCount * bank.SubBankSize;
}

// What the upgrade-file reader drives, through the loader layer's wrappers.
// Every status is a 16-bit result code: 0 success, 0x100 and above failure.
class TBootLdrBase
{
public:
    virtual ~TBootLdrBase() {}

    virtual uint16_t Init() = 0;
    virtual uint16_t EnterLoader() = 0;
    virtual uint16_t Open() = 0;
    virtual void Close() = 0;
    virtual bool CheckPlatform(uint32_t nPlatformId) = 0;
    virtual uint16_t RegisterBank(uint8_t nBank, uint32_t nBase, uint8_t nSubBankCount,
                                  uint32_t nSubBankSize, uint8_t nFlag) = 0;
    virtual uint16_t UnregisterBank(uint8_t nBank) = 0;
    virtual uint16_t SetBank(uint8_t nBank, uint8_t nSubBank) = 0;
    virtual uint16_t WriteStart(uint32_t nOffset, uint32_t nLength, uint32_t nParam) = 0;
    virtual uint16_t WriteEnd() = 0;
    virtual uint16_t WriteData(const uint8_t* pData, uint32_t nOffset, uint32_t nLength) = 0;
    virtual uint16_t Erase(uint32_t nOffset, uint32_t nLength) = 0;
    virtual uint16_t SetSectorMap(const TSectorMapItem* pItems, uint32_t nCount) = 0;
    virtual uint16_t AutoSelectBank(uint8_t nBank, uint8_t& nSubBankOut) = 0;
    virtual uint16_t Query(uint32_t nId, const uint32_t* pValues, uint16_t nCount) = 0;
};

#endif
