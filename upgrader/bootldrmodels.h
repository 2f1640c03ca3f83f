#ifndef BOOTLDRMODELS_H
#define BOOTLDRMODELS_H

// One loader class per module model. TBootLdrProtV3 puts the lower-case
// command letters on the wire; each model fixes how a running module is
// brought into its boot loader, its platform id and its entry-failure
// message.

#include "bootldratmel91.h"

// Platform ids as the 'T' record and the platform frame carry them.
constexpr UI32 PLATFORMID_QA100 = 0x9A100;
constexpr UI32 PLATFORMID_QA120 = 0x9A120;
constexpr UI32 PLATFORMID_QT300 = 0x97300;
constexpr UI32 PLATFORMID_QA1XX = 0x9A1FF;
constexpr UI32 PLATFORMID_VN7XX = 0x58374E56;     // "VN7X" little-endian
constexpr UI32 PLATFORMID_QA15X = 0x9A15F;
constexpr UI32 PLATFORMID_VN7XX_PE = 0x50374E56;  // "VN7P" little-endian

constexpr int LOADER_BAUD = 115200;
constexpr UI32 PORT_REOPEN_TIMEOUT_MS = 5000;
extern const char kLoaderRequest[];   // "AT+FUP\r"

class TBootLdrProtV3 : public TBootLdrAtmel91
{
public:
    TBootLdrProtV3();

protected:
    // Shared by the models: break, "AT+FUP\r" at nFupBaud, loader at
    // 115200. Models without CTS timing.
    UI16 EnterLoaderPlain(int nFupBaud, bool fDropsDtr);
    bool CheckPlatformId(UI32 nPlatformId, UI32 nOwnId);
};

// Models that watch the module's CTS line to time the entry.
class TBootLdrCtsTimed : public TBootLdrProtV3
{
public:
    virtual bool GetCTS();
    // Until CTS has the wanted state, at most nMs; the outcome is not
    // reported.
    virtual void WaitCTS(UI32 nMs, bool fWanted);

protected:
    UI16 EnterLoaderCts();
};

#define BOOTLDR_MODEL_CLASS(Name, Base)                    \
    class Name : public Base                               \
    {                                                      \
    public:                                                \
        UI16 Init() override { return 0; }                 \
        UI16 EnterLoader() override;                       \
        bool CheckPlatform(UI32 nPlatformId) override;     \
        void ReportEnterFailure() override;                \
    };

BOOTLDR_MODEL_CLASS(TBootLdrQA100, TBootLdrProtV3)
BOOTLDR_MODEL_CLASS(TBootLdrQA120, TBootLdrProtV3)
BOOTLDR_MODEL_CLASS(TBootLdrQT300, TBootLdrCtsTimed)
BOOTLDR_MODEL_CLASS(TBootLdrQA1XX, TBootLdrProtV3)
BOOTLDR_MODEL_CLASS(TBootLdrVN7XX, TBootLdrCtsTimed)
BOOTLDR_MODEL_CLASS(TBootLdrQA15X, TBootLdrProtV3)
BOOTLDR_MODEL_CLASS(TBootLdrVN7XX_PE, TBootLdrCtsTimed)

#undef BOOTLDR_MODEL_CLASS

// The loader of a platform number (bit 15 clear), or null when the number
// names no model.
TBootLdrAtmel91 *NewModelBootLoader(UI16 nPlatform);

#endif
