#ifndef LOADEROPS_H
#define LOADEROPS_H

// The seam between the upgrade-file reader (plain functions) and the loader
// objects: the one current loader, chosen by the configured platform word,
// and one plain function per loader operation.

#include "atconfig.h"
#include "bootldrbase.h"
#include "hookscope.h"
#include "zufresult.h"

// The current loader, or null. At most one exists at a time.
extern TBootLdrBase *gBootLdr;

// Makes the loader of the platform word (the dry-run loader while bit 15 is
// set) and opens it. Null with the status when the word names no model
// (ZUF_UNKNOWN_PLATFORM) or the open fails; a failed loader is closed and
// deleted first.
TBootLdrBase *CreateBootLoader(UI16 *pnStatus);
// Makes the loader of a model's platform word in place of the built-in
// classes, for as long as the scope lives (null: the built-in ones), so that
// the reader can be driven with a loader of the caller's own. The dry run
// keeps its own loader whatever is installed.
typedef TBootLdrBase *(*BootLdrFactory)(TTargetPlatform nPlatform);
BootLdrFactory BootLdrSetFactory(BootLdrFactory pfFactory);   // gives the one replaced
using TBootLdrFactoryScope = THookScope<BootLdrFactory, BootLdrSetFactory>;

// Closes and deletes the current loader.
void DestroyBootLoader();

// Loader wrappers: forward to the operation of the given loader.
bool BootLdrCheckPlatform(TBootLdrBase *pLoader, UI32 nPlatformId);
UI16 BootLdrRegisterBank(TBootLdrBase *pLoader, UI8 nBank, UI32 nBase, UI8 nSubBankCount, UI32 nSubBankSize, UI8 nFlag);
UI16 BootLdrUnregisterBank(TBootLdrBase *pLoader, UI8 nBank);
UI16 BootLdrSetBank(TBootLdrBase *pLoader, UI8 nBank, UI8 nSubBank);
UI16 BootLdrWriteStart(TBootLdrBase *pLoader, UI32 nOffset, UI32 nLength, UI32 nParam);
UI16 BootLdrWriteEnd(TBootLdrBase *pLoader);
UI16 BootLdrWriteData(TBootLdrBase *pLoader, const UI8 *pData, UI32 nOffset, UI32 nLength);
UI16 BootLdrErase(TBootLdrBase *pLoader, UI32 nOffset, UI32 nLength);
UI16 BootLdrSetSectorMap(TBootLdrBase *pLoader, const TSectorMapItem *pItems, UI32 nCount);
UI16 BootLdrAutoSelectBank(TBootLdrBase *pLoader, UI8 nBank, UI8 *pnSubBank);
UI16 BootLdrQuery(TBootLdrBase *pLoader, UI32 nId, const UI32 *pValues, UI16 nCount);
// Destroys the current loader whatever pointer it is given.
void BootLdrDestroy(TBootLdrBase *pLoader);
// Lets pending events run; true when the main window is being closed.
bool BootLdrPumpMessages(UI32 nWaitMs = 0);

// The reader's target calls.
TBootLdrBase *FrmTgtCreate(UI16 *pnStatus);
void FrmTgtDestroy(TBootLdrBase *pLoader);
bool FrmTgtCheckPlatform(TBootLdrBase *pLoader, UI32 nPlatformId);
UI16 FrmTgtRegisterBank(TBootLdrBase *pLoader, UI8 nBank, UI32 nBase, UI8 nSubBankCount, UI32 nSubBankSize, UI8 nFlag);
UI16 FrmTgtUnregisterBank(TBootLdrBase *pLoader, UI8 nBank);
UI16 FrmTgtSetBank(TBootLdrBase *pLoader, UI8 nBank, UI8 nSubBank);
UI16 FrmTgtWriteStart(TBootLdrBase *pLoader, UI32 nOffset, UI32 nLength, UI32 nParam);
UI16 FrmTgtWriteEnd(TBootLdrBase *pLoader);
UI16 FrmTgtWriteData(TBootLdrBase *pLoader, const UI8 *pData, UI32 nOffset, UI32 nLength);
UI16 FrmTgtErase(TBootLdrBase *pLoader, UI32 nOffset, UI32 nLength);
UI16 FrmTgtSetSectorMap(TBootLdrBase *pLoader, const TSectorMapItem *pItems, UI32 nCount);
UI16 FrmTgtAutoSelectBank(TBootLdrBase *pLoader, UI8 nBank, UI8 *pnSubBank);
UI16 FrmTgtQuery(TBootLdrBase *pLoader, UI32 nId, const UI32 *pValues, UI16 nCount);

#endif
