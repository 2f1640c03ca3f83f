/*
 * Keeps the one current loader in gBootLdr and builds it from the configured platform word. The
 * dry-run loader is used when PLATFORM_DRYRUN_FLAG is set, otherwise the installed factory,
 * otherwise NewModelBootLoader. CreateBootLoader must succeed before any operation;
 * DestroyBootLoader closes, deletes and forgets it. Each BootLdr function passes its call to the
 * loader it is given, and each FrmTgt function passes to its BootLdr twin, so both layers reach
 * the same object.
 */
#include "loaderops.h"

#include "bootldrmodels.h"
#include "bootldrpreprocess.h"
#include "platform.h"

TBootLdrBase *gBootLdr = nullptr;

namespace {
// Null selects the built-in classes. It changes only through BootLdrSetFactory.
BootLdrFactory gpfFactory = nullptr;
}

BootLdrFactory BootLdrSetFactory(BootLdrFactory pfFactory)
{
    // Handing back the old factory is what lets THookScope put it back when the scope ends; nested
    // scopes unwind in reverse order.
    BootLdrFactory pfOld = gpfFactory;
    gpfFactory = pfFactory;
    return pfOld;
}

TBootLdrBase *CreateBootLoader(UI16 *pnStatus)
{
    // Lets a caller pass a null status pointer while every later status write still has a target.
    UI16 nDummy;
    if (!pnStatus)
        pnStatus = &nDummy;
    *pnStatus = 0;

    // A loader left over from an earlier pass goes without its Close.
    delete gBootLdr;
    gBootLdr = nullptr;

    // The dry-run bit is tested before the factory, so an installed factory never receives a
    // dry-run word.
    TTargetPlatform nPlatform = gAtConfig.Platform;
    if (nPlatform & PLATFORM_DRYRUN_FLAG)
        gBootLdr = new TBootLdrPreProcess();
    else if (gpfFactory)
        gBootLdr = gpfFactory(nPlatform);
    else
        gBootLdr = NewModelBootLoader(nPlatform);
    // The factory and NewModelBootLoader may both yield null for a word they do not know; gBootLdr
    // then stays null.
    if (!gBootLdr)
    {
        *pnStatus = ZUF_UNKNOWN_PLATFORM;
        return nullptr;
    }

    *pnStatus = gBootLdr->Open();
    // DestroyBootLoader acts on gBootLdr, which at this point is the loader that just failed, and
    // leaves it null for the next CreateBootLoader.
    if (RESULT_IS_FAIL(*pnStatus))
    {
        // The module still sees the closing line break after a failed open.
        DestroyBootLoader();
        return nullptr;
    }
    return gBootLdr;
}

void DestroyBootLoader()
{
    // With no loader this does nothing, so calling it twice is harmless.
    if (!gBootLdr)
        return;
    gBootLdr->Close();
    delete gBootLdr;
    // Cleared so that the next CreateBootLoader does not delete the object a second time.
    gBootLdr = nullptr;
}

bool BootLdrCheckPlatform(TBootLdrBase *pLoader, UI32 nPlatformId)
{
    // The wrappers do not test pLoader, so the caller passes the loader that CreateBootLoader
    // returned.
    return pLoader->CheckPlatform(nPlatformId);
}

UI16 BootLdrRegisterBank(TBootLdrBase *pLoader, UI8 nBank, UI32 nBase, UI8 nSubBankCount, UI32 nSubBankSize, UI8 nFlag)
{
    return pLoader->RegisterBank(nBank, nBase, nSubBankCount, nSubBankSize, nFlag);
}

UI16 BootLdrUnregisterBank(TBootLdrBase *pLoader, UI8 nBank)
{
    return pLoader->UnregisterBank(nBank);
}

UI16 BootLdrSetBank(TBootLdrBase *pLoader, UI8 nBank, UI8 nSubBank)
{
    return pLoader->SetBank(nBank, nSubBank);
}

UI16 BootLdrWriteStart(TBootLdrBase *pLoader, UI32 nOffset, UI32 nLength, UI32 nParam)
{
    return pLoader->WriteStart(nOffset, nLength, nParam);
}

UI16 BootLdrWriteEnd(TBootLdrBase *pLoader)
{
    return pLoader->WriteEnd();
}

UI16 BootLdrWriteData(TBootLdrBase *pLoader, const UI8 *pData, UI32 nOffset, UI32 nLength)
{
    return pLoader->WriteData(pData, nOffset, nLength);
}

UI16 BootLdrErase(TBootLdrBase *pLoader, UI32 nOffset, UI32 nLength)
{
    return pLoader->Erase(nOffset, nLength);
}

UI16 BootLdrSetSectorMap(TBootLdrBase *pLoader, const TSectorMapItem *pItems, UI32 nCount)
{
    return pLoader->SetSectorMap(pItems, nCount);
}

UI16 BootLdrAutoSelectBank(TBootLdrBase *pLoader, UI8 nBank, UI8 *pnSubBank)
{
    // The sub-bank byte is handed over as *pnSubBank, so pnSubBank must point at one.
    return pLoader->AutoSelectBank(nBank, *pnSubBank);
}

UI16 BootLdrQuery(TBootLdrBase *pLoader, UI32 nId, const UI32 *pValues, UI16 nCount)
{
    return pLoader->Query(nId, pValues, nCount);
}

void BootLdrDestroy(TBootLdrBase *)
{
    // The argument is ignored: whatever is passed, the current loader in gBootLdr is the one
    // closed and deleted.
    DestroyBootLoader();
}

bool BootLdrPumpMessages(UI32 nWaitMs)
{
    // The installed platform's pump; true means the main window is being closed.
    return PumpMessages(nWaitMs);
}

// The FrmTgt calls add nothing of their own: each passes straight to the BootLdr function of the
// same name.
TBootLdrBase *FrmTgtCreate(UI16 *pnStatus) { return CreateBootLoader(pnStatus); }
void FrmTgtDestroy(TBootLdrBase *pLoader) { BootLdrDestroy(pLoader); }
bool FrmTgtCheckPlatform(TBootLdrBase *pLoader, UI32 nPlatformId) { return BootLdrCheckPlatform(pLoader, nPlatformId); }

UI16 FrmTgtRegisterBank(TBootLdrBase *pLoader, UI8 nBank, UI32 nBase, UI8 nSubBankCount, UI32 nSubBankSize, UI8 nFlag)
{
    return BootLdrRegisterBank(pLoader, nBank, nBase, nSubBankCount, nSubBankSize, nFlag);
}

UI16 FrmTgtUnregisterBank(TBootLdrBase *pLoader, UI8 nBank) { return BootLdrUnregisterBank(pLoader, nBank); }
UI16 FrmTgtSetBank(TBootLdrBase *pLoader, UI8 nBank, UI8 nSubBank) { return BootLdrSetBank(pLoader, nBank, nSubBank); }

UI16 FrmTgtWriteStart(TBootLdrBase *pLoader, UI32 nOffset, UI32 nLength, UI32 nParam)
{
    return BootLdrWriteStart(pLoader, nOffset, nLength, nParam);
}

UI16 FrmTgtWriteEnd(TBootLdrBase *pLoader) { return BootLdrWriteEnd(pLoader); }

UI16 FrmTgtWriteData(TBootLdrBase *pLoader, const UI8 *pData, UI32 nOffset, UI32 nLength)
{
    return BootLdrWriteData(pLoader, pData, nOffset, nLength);
}

UI16 FrmTgtErase(TBootLdrBase *pLoader, UI32 nOffset, UI32 nLength) { return BootLdrErase(pLoader, nOffset, nLength); }

UI16 FrmTgtSetSectorMap(TBootLdrBase *pLoader, const TSectorMapItem *pItems, UI32 nCount)
{
    return BootLdrSetSectorMap(pLoader, pItems, nCount);
}

UI16 FrmTgtAutoSelectBank(TBootLdrBase *pLoader, UI8 nBank, UI8 *pnSubBank)
{
    return BootLdrAutoSelectBank(pLoader, nBank, pnSubBank);
}

UI16 FrmTgtQuery(TBootLdrBase *pLoader, UI32 nId, const UI32 *pValues, UI16 nCount)
{
    return BootLdrQuery(pLoader, nId, pValues, nCount);
}
