#ifndef BOOTLDRPREPROCESS_H
#define BOOTLDRPREPROCESS_H

// The dry-run loader: no device behind it. It sums, in gAtConfig, the bytes
// written (WriteTotal) and the erase progress units (EraseEstimate) that
// size progress bar 2 of the real pass. It accepts every operation except a
// write that falls outside the bank the real loader would be in: that fails
// with ZUF_ADDR_OUTOF_RANGE before the module is touched. Where the real
// loader would refuse the bank itself, the write is left to the real pass.

#include "bootldrbase.h"
#include "zufresult.h"

constexpr UI32 DRYRUN_ERASE_WEIGHT = 4285;
constexpr UI32 DRYRUN_ERASE_DIVISOR = 65536;

class TBootLdrPreProcess : public TBootLdrBase
{
public:
    TBootLdrPreProcess();
    ~TBootLdrPreProcess() override;

    uint16_t Init() override;
    uint16_t EnterLoader() override;
    uint16_t Open() override;
    void Close() override;
    bool CheckPlatform(uint32_t nPlatformId) override;
    uint16_t RegisterBank(uint8_t nBank, uint32_t nBase, uint8_t nSubBankCount, uint32_t nSubBankSize, uint8_t nFlag) override;
    uint16_t UnregisterBank(uint8_t nBank) override;
    uint16_t SetBank(uint8_t nBank, uint8_t nSubBank) override;
    uint16_t WriteStart(uint32_t nOffset, uint32_t nLength, uint32_t nParam) override;
    uint16_t WriteEnd() override;
    uint16_t WriteData(const uint8_t *pData, uint32_t nOffset, uint32_t nLength) override;
    uint16_t Erase(uint32_t nOffset, uint32_t nLength) override;
    uint16_t SetSectorMap(const TSectorMapItem *pItems, uint32_t nCount) override;
    uint16_t AutoSelectBank(uint8_t nBank, uint8_t &nSubBankOut) override;
    uint16_t Query(uint32_t nId, const uint32_t *pValues, uint16_t nCount) override;

private:
    // The banks' sizes as the real loader would hold them (no maps).
    TBankInfo maBanks[BOOTLDR_BANK_COUNT];
    uint8_t mnBank;
    uint8_t mnSubBank;
    // False where the real loader would already have failed on the bank.
    bool mfBankKnown;
};

#endif
