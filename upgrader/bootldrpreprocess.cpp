#include "bootldrpreprocess.h"

#include "atconfig.h"

TBootLdrPreProcess::TBootLdrPreProcess() : maBanks(), mnBank(0), mnSubBank(0), mfBankKnown(false)
{
    // Before any bank record the real loader holds an empty bank 0 and
    // refuses every write itself. Every dry run sums afresh.
    gAtConfig.WriteTotal = 0;
    gAtConfig.EraseEstimate = 0;
}

TBootLdrPreProcess::~TBootLdrPreProcess() {}

uint16_t TBootLdrPreProcess::Init() { return 0; }
uint16_t TBootLdrPreProcess::EnterLoader() { return 0; }
uint16_t TBootLdrPreProcess::Open() { return 0; }
void TBootLdrPreProcess::Close() {}
bool TBootLdrPreProcess::CheckPlatform(uint32_t) { return true; }
uint16_t TBootLdrPreProcess::RegisterBank(uint8_t nBank, uint32_t nBase, uint8_t nSubBankCount, uint32_t nSubBankSize,
                                          uint8_t)
{
    mfBankKnown = nBank < BOOTLDR_BANK_COUNT;
    if (mfBankKnown)
    {
        maBanks[nBank].Base = nBase;
        maBanks[nBank].SubBankCount = nSubBankCount;
        maBanks[nBank].SubBankSize = nSubBankSize;
        mnBank = nBank;
        mnSubBank = 0;
    }
    return 0;
}

uint16_t TBootLdrPreProcess::UnregisterBank(uint8_t) { return 0; }

uint16_t TBootLdrPreProcess::SetBank(uint8_t nBank, uint8_t nSubBank)
{
    // The real loader's rule; a selection it refuses ends its pass there.
    // Sub-bank 0xFF is left by the loader's own choice, which the real
    // loader cannot make.
    mfBankKnown = nBank < BOOTLDR_BANK_COUNT && nSubBank != 0xFF && nSubBank < maBanks[nBank].SubBankCount;
    if (mfBankKnown)
    {
        mnBank = nBank;
        mnSubBank = nSubBank;
    }
    return 0;
}

uint16_t TBootLdrPreProcess::WriteStart(uint32_t nOffset, uint32_t nLength, uint32_t)
{
    return mfBankKnown && !BankHoldsRange(maBanks[mnBank], mnSubBank, nOffset, nLength) ? ZUF_ADDR_OUTOF_RANGE : 0;
}
uint16_t TBootLdrPreProcess::WriteEnd() { return 0; }

// Its pieces lie inside the record that WriteStart let through.
uint16_t TBootLdrPreProcess::WriteData(const uint8_t *, uint32_t, uint32_t nLength)
{
    gAtConfig.WriteTotal += nLength;
    return 0;
}

uint16_t TBootLdrPreProcess::Erase(uint32_t, uint32_t nLength)
{
    gAtConfig.EraseWeight = DRYRUN_ERASE_WEIGHT;
    gAtConfig.EraseWeightDivisor = DRYRUN_ERASE_DIVISOR;
    // One unit per started 64 KiB plus one; the sum in 64 bits so that a
    // length near 4 GiB does not wrap to a small count.
    UI64 nUnits = ((UI64)nLength + DRYRUN_ERASE_DIVISOR) / DRYRUN_ERASE_DIVISOR;
    gAtConfig.EraseEstimate += (UI32)(nUnits * DRYRUN_ERASE_WEIGHT);
    return 0;
}

uint16_t TBootLdrPreProcess::SetSectorMap(const TSectorMapItem *, uint32_t) { return 0; }

// The sub-bank out-value is left as it is: the reader goes on with 0xFF.
uint16_t TBootLdrPreProcess::AutoSelectBank(uint8_t, uint8_t &) { return 0; }

uint16_t TBootLdrPreProcess::Query(uint32_t, const uint32_t *, uint16_t) { return 0; }
